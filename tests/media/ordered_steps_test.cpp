#include "media/ordered_steps.hpp"

#include "core/jobs.hpp"

#include <gtest/gtest.h>

#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

// What the caller's side of the steps did, in order.
struct Journal {
  std::mutex mutex;
  std::vector<std::string> lines;
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
};

OrderedStep journaled(Journal& journal, std::size_t k,
                      std::function<core::Status(const core::CancelFlag&)> run) {
  const std::string name = std::to_string(k);
  OrderedStep step;
  step.run = std::move(run);
  step.begin = [&journal, name] { journal.add("begin " + name); };
  step.keep = [&journal, name]() -> core::Status {
    journal.add("keep " + name);
    return {};
  };
  step.discard = [&journal, name] { journal.add("discard " + name); };
  return step;
}

core::Status failure(const char* text) {
  return std::unexpected(core::app_error_new("ffmpeg_failed", text));
}

// A later step fails first, then an earlier one: the answer is still the first failure in the
// steps' order, what came before it is kept and everything after it thrown away.
TEST(OrderedStepsTest, FirstFailureInOrderWinsWhateverEndsFirst) {
  Journal journal;
  std::latch later_ended(1);
  std::vector<OrderedStep> steps;
  steps.push_back(journaled(journal, 0, [&](const core::CancelFlag&) -> core::Status {
    later_ended.wait();
    return {};
  }));
  steps.push_back(journaled(journal, 1, [&](const core::CancelFlag&) {
    later_ended.wait();
    return failure("one");
  }));
  steps.push_back(journaled(journal, 2, [&](const core::CancelFlag&) {
    later_ended.count_down();
    return failure("two");
  }));
  steps.push_back(journaled(journal, 3, [](const core::CancelFlag&) { return core::Status(); }));
  const core::CancelFlag nobody_cancels;
  const auto ran = run_steps_in_order(std::move(steps), 4, nobody_cancels);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().message, "one");
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"begin 0", "keep 0", "begin 1", "discard 1",
                                                     "discard 2", "discard 3"}));
}

// One at a time, as before: nothing starts after a failure.
TEST(OrderedStepsTest, OneAtATimeStartsNothingAfterAFailure) {
  Journal journal;
  std::vector<OrderedStep> steps;
  steps.push_back(journaled(journal, 0, [](const core::CancelFlag&) { return core::Status(); }));
  steps.push_back(journaled(journal, 1, [](const core::CancelFlag&) { return failure("one"); }));
  steps.push_back(journaled(journal, 2, [&](const core::CancelFlag&) {
    journal.add("run 2");
    return core::Status();
  }));
  const core::CancelFlag nobody_cancels;
  const auto ran = run_steps_in_order(std::move(steps), 1, nobody_cancels);
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error().message, "one");
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"begin 0", "keep 0", "begin 1", "discard 1", "discard 2"}));
}

// A cancel that arrives once every child has ended still ends the run as cancelled, and what
// was not yet kept is thrown away.
TEST(OrderedStepsTest, CancelBeforeAKeepEndsTheRunAsCancelled) {
  Journal journal;
  core::CancelSource source;
  std::vector<OrderedStep> steps;
  for (std::size_t k = 0; k < 3; ++k) {
    steps.push_back(journaled(journal, k, [](const core::CancelFlag&) { return core::Status(); }));
  }
  steps[1].begin = [&] {
    journal.add("begin 1");
    source.set();
  };
  const auto ran = run_steps_in_order(std::move(steps), 3, source.flag());
  ASSERT_FALSE(ran);
  EXPECT_STREQ(ran.error().code, "cancelled");
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"begin 0", "keep 0", "begin 1", "discard 1", "discard 2"}));
}

TEST(OrderedStepsTest, AnExceptionOfAStepReachesTheCallerAfterTheOthersAreDiscarded) {
  Journal journal;
  std::vector<OrderedStep> steps;
  steps.push_back(journaled(journal, 0, [](const core::CancelFlag&) -> core::Status {
    throw std::runtime_error("broken");
  }));
  steps.push_back(journaled(journal, 1, [](const core::CancelFlag&) { return core::Status(); }));
  const core::CancelFlag nobody_cancels;
  EXPECT_THROW((void)run_steps_in_order(std::move(steps), 2, nobody_cancels), std::runtime_error);
  EXPECT_EQ(journal.lines, (std::vector<std::string>{"begin 0", "discard 0", "discard 1"}));
}

}  // namespace
}  // namespace zorvik::media
