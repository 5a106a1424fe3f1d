/*
 * Tests that one permit of a RenderQueue goes round between holders: a free one is taken at once,
 * a held one makes the next caller wait, and a cancelled wait ends in an error. The waiting cases
 * run the second acquire on another thread, whose callback fulfils a promise, so the main thread
 * acts once the wait has been announced.
 */
#include "render/render_queue.hpp"

#include "core/jobs.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zorvik::render {
namespace {

TEST(RenderQueue, AFreePermitIsTakenWithoutWaiting) {
  RenderQueue queue;
  int waits = 0;
  auto permit = queue.acquire(core::CancelFlag(), [&] { ++waits; });
  ASSERT_TRUE(permit);
  EXPECT_TRUE(permit->held());
  permit->release();
  EXPECT_FALSE(permit->held());
  auto again = queue.acquire(core::CancelFlag(), [&] { ++waits; });
  ASSERT_TRUE(again);
  EXPECT_EQ(waits, 0);
}

TEST(RenderQueue, AWaiterSaysSoOnceAndGetsThePermitWhenItIsGivenBack) {
  RenderQueue queue;
  auto first = queue.acquire(core::CancelFlag(), [] {});
  ASSERT_TRUE(first);
  std::promise<void> waiting;
  int waits = 0;
  auto second = std::async(std::launch::async, [&] {
    return queue.acquire(core::CancelFlag(), [&] {
      ++waits;
      // Setting a promise twice throws, so a repeated callback would also break this acquire.
      waiting.set_value();
    });
  });
  // Without this, the release could come first and the second acquire would find the permit free,
  // leaving waits at 0.
  waiting.get_future().wait();
  first->release();
  auto permit = second.get();
  ASSERT_TRUE(permit);
  EXPECT_TRUE(permit->held());
  EXPECT_EQ(waits, 1);
}

TEST(RenderQueue, ACancelledWaiterLeavesWithoutThePermit) {
  RenderQueue queue;
  auto first = queue.acquire(core::CancelFlag(), [] {});
  ASSERT_TRUE(first);
  core::CancelSource source;
  std::promise<void> waiting;
  auto second = std::async(std::launch::async, [&] {
    return queue.acquire(source.flag(), [&] { waiting.set_value(); });
  });
  waiting.get_future().wait();
  source.set();
  const auto refused = second.get();
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "cancelled");
  EXPECT_EQ(refused.error().message, "ยกเลิกงานแล้ว");
  // The first still holds it; once given back, a third takes it at once.
  first->release();
  int waits = 0;
  EXPECT_TRUE(queue.acquire(core::CancelFlag(), [&] { ++waits; }));
  EXPECT_EQ(waits, 0);
}

}  // namespace
}  // namespace zorvik::render
