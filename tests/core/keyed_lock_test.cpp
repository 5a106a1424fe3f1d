#include "core/keyed_lock.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <future>

namespace zorvik::core {
namespace {

TEST(KeyedLocks, OneKeyWaitsForItsHolderOtherKeysDoNot) {
  testing::ScopedTempFolder folder;
  KeyedLocks locks;
  const auto source = folder.path() / "media" / "h1";
  auto held = locks.lock_path(source, CancelFlag());
  ASSERT_TRUE(held);

  // Another spelling of the same folder (which need not exist) is the same key.
  CancelSource cancel;
  auto waiter = std::async(std::launch::async, [&] {
    return locks.lock_path(folder.path() / "media" / "." / "h2" / ".." / "h1", cancel.flag());
  });
  EXPECT_TRUE(locks.lock_path(folder.path() / "media" / "h2", CancelFlag()));
  cancel.set();
  const auto given_up = waiter.get();
  ASSERT_FALSE(given_up);
  EXPECT_STREQ(given_up.error().code, "cancelled");

  // Once the holder lets go, the next one gets it.
  auto next = std::async(std::launch::async, [&] { return locks.lock_path(source, CancelFlag()); });
  { const auto released = std::move(*held); }
  EXPECT_TRUE(next.get());
}

}  // namespace
}  // namespace zorvik::core
