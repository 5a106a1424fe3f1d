/*
 * Checks how cancels find running calls by identifier. Registering returns a guard that holds the
 * call's cancel flag and removes the entry when it goes away, so the tests steer the order of
 * events through the guards' lifetimes. A cancel sets the flag but leaves the entry in place.
 */
#include "ai/stream_registry.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zorvik::ai {
namespace {

TEST(StreamRegistry, CancelReachesTheRunningCallAndTheEntryStaysUntilItEnds) {
  StreamRegistry registry;
  EXPECT_FALSE(registry.cancel_stream("never"));
  {
    auto guard = registry.register_stream("s-1");
    EXPECT_FALSE(guard.cancel()->is_cancelled());
    EXPECT_TRUE(registry.cancel_stream("s-1"));
    EXPECT_TRUE(guard.cancel()->is_cancelled());
    EXPECT_TRUE(registry.contains("s-1"));
    EXPECT_TRUE(registry.cancel_stream("s-1")) << "still registered until the call ends";
  }
  EXPECT_FALSE(registry.contains("s-1"));
  EXPECT_FALSE(registry.cancel_stream("s-1"));
}

TEST(StreamRegistry, ACancelWakesAWaiterAtOnce) {
  StreamRegistry registry;
  auto guard = registry.register_stream("wait");
  // The cancel may come before or after the wait begins, and both must end it. A missed wake would
  // show as a test that hangs for up to an hour.
  const auto flag = guard.cancel()->flag();
  std::thread canceller([&] { registry.cancel_stream("wait"); });
  EXPECT_TRUE(flag.wait_for(std::chrono::hours(1)));
  canceller.join();
}

TEST(StreamRegistry, OnlyTheRegistrationThatMadeAnEntryRemovesIt) {
  StreamRegistry registry;
  // Held by pointer so that the first guard can end before the second; plain locals would end in
  // the reverse order.
  auto first = std::make_unique<StreamGuard>(registry.register_stream("same"));
  auto second = registry.register_stream("same");
  // The first call ends after the second took over the identifier.
  first.reset();
  EXPECT_TRUE(registry.contains("same"));
  EXPECT_TRUE(registry.cancel_stream("same"));
  EXPECT_TRUE(second.cancel()->is_cancelled());
}

TEST(StreamRegistry, ASecondRegistrationTakesTheIdentifierOverForCancels) {
  StreamRegistry registry;
  auto first = registry.register_stream("dup");
  auto second = registry.register_stream("dup");
  EXPECT_TRUE(registry.cancel_stream("dup"));
  EXPECT_FALSE(first.cancel()->is_cancelled());
  EXPECT_TRUE(second.cancel()->is_cancelled());
}

TEST(StreamRegistry, ACancelBeforeRegistrationIsHonouredByIt) {
  StreamRegistry registry;
  // Returns false because nothing was running, yet the cancel is remembered for the next
  // registration of this identifier.
  EXPECT_FALSE(registry.cancel_stream("early"));
  auto guard = registry.register_stream("early");
  EXPECT_TRUE(guard.cancel()->is_cancelled());
  // The remembered cancel is used up by that registration.
  guard = StreamGuard();
  auto again = registry.register_stream("early");
  EXPECT_FALSE(again.cancel()->is_cancelled());
}

TEST(StreamRegistry, ALateCancelOfAnEndedCallDoesNotStopTheNextOne) {
  StreamRegistry registry;
  { auto ended = registry.register_stream("late"); }
  // Unlike a cancel before the first registration, one for a call that has already ended is not
  // kept.
  EXPECT_FALSE(registry.cancel_stream("late"));
  auto next = registry.register_stream("late");
  EXPECT_FALSE(next.cancel()->is_cancelled());
}

TEST(StreamRegistry, MovedGuardsUnregisterOnce) {
  StreamRegistry registry;
  StreamGuard outer;
  {
    auto inner = registry.register_stream("moved");
    // The moved-from guard ends with the block and must not remove the entry.
    outer = std::move(inner);
  }
  EXPECT_TRUE(registry.contains("moved"));
  // Replacing the held guard with an empty one ends the registration.
  outer = StreamGuard();
  EXPECT_FALSE(registry.contains("moved"));
}

}  // namespace
}  // namespace zorvik::ai
