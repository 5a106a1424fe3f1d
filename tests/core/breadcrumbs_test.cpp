// The crash session state is process-wide and set once, so these tests live in a binary of
// their own and the test of the time before it is set comes first.
#include "core/breadcrumbs.hpp"

#include "core/crash_session.hpp"
#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

// The app folder of this process's crash session, made on first use.
const std::filesystem::path& app_folder() {
  static const ScopedTempFolder folder;  // removed when the process ends
  return folder.path();
}

CrashSessionState& ensure_state() {
  set_crash_session_state({app_folder(), "com.example.test", true, 1234, std::nullopt});
  return *crash_session_state();
}

std::string thai(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "ข";
  }
  return text;
}

TEST(Breadcrumbs, NothingIsKeptBeforeTheCrashSessionStateIsSet) {
  if (crash_session_state() != nullptr) {
    GTEST_SKIP() << "the state was set by an earlier test in this process";
  }
  add_breadcrumb("too early");
  EXPECT_TRUE(crash_trail_lock().trail.empty());
  EXPECT_TRUE(crash_trail_snapshot().empty());
}

TEST(Breadcrumbs, TheStateIsSetOnce) {
  ensure_state();
  EXPECT_FALSE(set_crash_session_state({"/elsewhere", "other", false, 1, std::nullopt}));
  EXPECT_EQ(crash_session_state()->app_folder, app_folder());
  EXPECT_EQ(crash_session_state()->bundle_identifier, "com.example.test");
}

TEST(Breadcrumbs, KeepsTheLastTwentyAndRewritesTheMarker) {
  const auto& state = ensure_state();
  std::vector<std::string> expected;
  for (int i = 0; i < 25; ++i) {
    add_breadcrumb("step " + std::to_string(i));
    if (i >= 5) {
      expected.push_back("step " + std::to_string(i));
    }
  }
  EXPECT_EQ(crash_trail_snapshot(), expected);

  const auto session = parse_session(testing::read_file(app_folder() / "crash" / "session.json"));
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->trail, expected);
  EXPECT_EQ(session->started, state.started_millis);
  EXPECT_EQ(session->version, "0.1.45");
}

TEST(Breadcrumbs, LinesAreScrubbedAndCutInCharacters) {
  ensure_state();
  add_breadcrumb(thai(160));
  EXPECT_EQ(crash_trail_snapshot().back(), thai(160));
  add_breadcrumb(thai(161));
  EXPECT_EQ(crash_trail_snapshot().back(), thai(159) + "…");
  add_breadcrumb("token=abc for /home/somchai/a.mp4");
  EXPECT_EQ(crash_trail_snapshot().back(), "token=[key] for <path>.mp4");
}

TEST(Breadcrumbs, ForwarderSeesEachCleanedLineAndTheTrailOutlivesTheSwitch) {
  auto& state = ensure_state();
  std::vector<std::string> forwarded;
  set_breadcrumb_forwarder([&](std::string_view line, std::uint64_t micros) {
    EXPECT_GT(micros, 0u);
    forwarded.emplace_back(line);
  });
  add_breadcrumb("Bearer abc");
  set_breadcrumb_forwarder(nullptr);
  add_breadcrumb("after");
  EXPECT_EQ(forwarded, std::vector<std::string>{"Bearer [key]"});

  // Switched off, the trail is still kept for the local session marker.
  state.enabled = false;
  add_breadcrumb("while off");
  EXPECT_EQ(crash_trail_snapshot().back(), "while off");
  state.enabled = true;
}

}  // namespace
}  // namespace zorvik::core

namespace zorvik::core {
namespace {

// The panic hook reads the trail without waiting: a failing thread may hold the lock itself.
TEST(Breadcrumbs, TrySnapshotNeverWaitsForTheLock) {
  ensure_state();
  add_breadcrumb("one");
  const auto free = crash_trail_try_snapshot();
  ASSERT_TRUE(free.has_value());
  EXPECT_EQ(free->back(), "one");
  {
    auto held = crash_trail_lock();
    EXPECT_FALSE(crash_trail_try_snapshot().has_value());
  }
  EXPECT_TRUE(crash_trail_try_snapshot().has_value());
}

}  // namespace
}  // namespace zorvik::core
