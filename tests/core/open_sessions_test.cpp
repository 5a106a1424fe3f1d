/*
 * Follows one id through the process-wide session registry: added, refused a second time, then
 * cancelled through the function given with it. The registry is shared, so sizes are compared with
 * the one at the start.
 */
#include "core/open_sessions.hpp"

#include <gtest/gtest.h>

#include <atomic>

namespace zorvik::core {
namespace {

class FakeSession final : public OpenSession {
 public:
  std::optional<std::filesystem::path> running_output() const override { return "/tmp/out.mp4"; }
};

std::atomic<int> owner_cancels{0};

// Runs inside registry.cancel and takes the session out itself; the result is true only when there
// was one to remove.
bool owner_cancel(std::string_view id) {
  owner_cancels.fetch_add(1);
  return OpenSessionRegistry::instance().remove(id) != nullptr;
}

TEST(OpenSessions, CancelGoesThroughTheOwnerAndAnIdIsHeldOnce) {
  auto& registry = OpenSessionRegistry::instance();
  const auto before = registry.size();
  auto first = std::make_shared<FakeSession>();
  ASSERT_TRUE(registry.add("fake-1", first, &owner_cancel));
  auto second = std::make_shared<FakeSession>();
  EXPECT_FALSE(registry.add("fake-1", second, &owner_cancel));
  EXPECT_EQ(second.use_count(), 1) << "a refused session stays with its caller";
  EXPECT_EQ(registry.find("fake-1"), first);
  EXPECT_EQ(registry.size(), before + 1);

  EXPECT_TRUE(registry.cancel("fake-1"));
  EXPECT_EQ(owner_cancels.load(), 1);
  EXPECT_EQ(registry.find("fake-1"), nullptr);
  EXPECT_FALSE(registry.cancel("fake-1")) << "nothing left to cancel";
  // Still 1: an unknown id is refused without calling the owner.
  EXPECT_EQ(owner_cancels.load(), 1);
  EXPECT_EQ(registry.size(), before);
}

}  // namespace
}  // namespace zorvik::core
