/*
 * Checks that TRY and TRY_MAP hand on a success's value and make the enclosing function return on
 * a failure. Small helpers return a std::expected whose outcome a bool picks; callers pass them
 * through the macros, and the tests read the returned value or error text. Two counters shared by
 * the whole process show what else ran: the code after a TRY, and the map. Tests that read a
 * counter set it to zero first.
 */
#include "core/try.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Fault {
  std::string what;
};

// An error type the callee's converts into, as commands turn a feature's failure into theirs.
struct Wider {
  Wider(Fault fault) : what("wider: " + fault.what) {}  // NOLINT(google-explicit-constructor)
  std::string what;
};

std::expected<std::unique_ptr<int>, Fault> boxed(bool ok, int value) {
  if (!ok)
    return std::unexpected(Fault{"no box for " + std::to_string(value)});
  return std::make_unique<int>(value);
}

std::expected<void, Fault> check(bool ok) {
  if (!ok)
    return std::unexpected(Fault{"check failed"});
  return {};
}

int reached_after_check = 0;

std::expected<int, Fault> sum_of_boxes(bool first, bool second) {
  // A unique_ptr can't be copied, so this compiles only if TRY hands the box on without a copy;
  // the star then reads the int.
  const int a = *TRY(boxed(first, 2));
  const int b = *TRY(boxed(second, 3));
  return a + b;
}

std::expected<int, Wider> checked(bool ok) {
  TRY(check(ok));
  ++reached_after_check;
  return 7;
}

TEST(Try, YieldsTheValueOrReturnsTheFirstFailure) {
  EXPECT_EQ(sum_of_boxes(true, true).value(), 5);
  ASSERT_FALSE(sum_of_boxes(false, true).has_value());
  EXPECT_EQ(sum_of_boxes(false, true).error().what, "no box for 2");
  EXPECT_EQ(sum_of_boxes(true, false).error().what, "no box for 3");
}

std::expected<int, Fault> nested(bool inner) {
  // With inner true, 4 > 0 makes the outer call boxed(true, 9), whose non-null box gives 1. With
  // inner false the inner TRY leaves the function before the outer boxed is called, hence "no box
  // for 4".
  return TRY(boxed(*TRY(boxed(inner, 4)) > 0, 9)) ? 1 : 0;
}

TEST(Try, NestsWithoutShadowing) {
  EXPECT_EQ(nested(true).value(), 1);
  EXPECT_EQ(nested(false).error().what, "no box for 4");
}

TEST(Try, AVoidResultStopsTheCallerAndConvertsTheError) {
  reached_after_check = 0;
  EXPECT_EQ(checked(true).value(), 7);
  EXPECT_EQ(reached_after_check, 1);
  ASSERT_FALSE(checked(false).has_value());
  EXPECT_EQ(checked(false).error().what, "wider: check failed");
  EXPECT_EQ(reached_after_check, 1);
}

int mapped_failures = 0;

Wider widened(Fault fault) {
  ++mapped_failures;
  return Wider(Fault{"mapped " + fault.what});
}

std::expected<int, Wider> mapped_sum(bool first, bool second) {
  const int a = *TRY_MAP(boxed(first, 2), widened);
  // A lambda whose captures hold a comma is one argument, and so is the map.
  const std::string where = "second";
  const std::string how = "box";
  // Leaves mapped_failures alone, so the count stays at 1 when the second box fails.
  const int b = *TRY_MAP(boxed(second, 3), [where, how](const Fault& fault) {
    return Wider(Fault{where + " " + how + ": " + fault.what});
  });
  return a + b;
}

TEST(Try, AMappedFailureReturnsWhatTheMapGivesAndTheMapRunsOnlyOnFailure) {
  mapped_failures = 0;
  EXPECT_EQ(mapped_sum(true, true).value(), 5);
  EXPECT_EQ(mapped_failures, 0);
  EXPECT_EQ(mapped_sum(false, true).error().what, "wider: mapped no box for 2");
  EXPECT_EQ(mapped_failures, 1);
  EXPECT_EQ(mapped_sum(true, false).error().what, "wider: second box: no box for 3");
  EXPECT_EQ(mapped_failures, 1);
}

}  // namespace
