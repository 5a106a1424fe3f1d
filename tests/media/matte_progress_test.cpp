/*
 * Checks the adaptors that turn matte progress, a phase with a fraction and an optional message,
 * into job events with a percentage. The fixture's job records each event it receives, so the
 * tests call a sink and then read back what arrived. The scaled adaptor wraps the job adaptor and
 * leaves the last tenth free.
 */
#include "media/matte_progress.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

class MatteProgressTest : public ::testing::Test {
 protected:
  // The callback holds a pointer to the fixture, so a sink made from this must not be used after
  // the test ends.
  core::JobProgress progress() {
    return core::job_progress_new(
        "matte-1", [this](const core::ProgressEvent& event) { events_.push_back(event); });
  }
  std::vector<core::ProgressEvent> events_;
};

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

TEST_F(MatteProgressTest, JobAdaptorClampsTheFractionIntoThePercentage) {
  const auto sink = matte_job_progress(progress());
  // NaN and negative zero are the traps: NaN passes through an ordinary clamp unchanged, and -0.0
  // compares equal to 0.
  const std::pair<double, double> cases[] = {{0.25, 25}, {1.5, 100},  {-0.2, 0}, {-0.0, 0},
                                             {kNan, 0},  {kInf, 100}, {-kInf, 0}};
  for (const auto& [fraction, pct] : cases) {
    sink("frames", fraction, std::nullopt);
  }
  // One event per call; the check must stop the test, since the loop below indexes cases by event.
  ASSERT_EQ(events_.size(), std::size(cases));
  for (std::size_t i = 0; i < events_.size(); ++i) {
    EXPECT_EQ(events_[i].pct, cases[i].second) << cases[i].first;
    // The equality above holds for -0.0 as well, so the sign bit is looked at separately.
    EXPECT_FALSE(std::signbit(events_[i].pct)) << cases[i].first;
    EXPECT_EQ(core::progress_event_json(events_[i]).find("-0"), std::string::npos);
  }
}

TEST_F(MatteProgressTest, JobAdaptorPassesPhaseAndMessageThrough) {
  const auto sink = matte_job_progress(progress());
  sink("โหลดโมเดล", 0.5, std::string("กำลังโหลด"));
  sink("done", 1, std::nullopt);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].job_id, "matte-1");
  EXPECT_EQ(events_[0].phase, "โหลดโมเดล");
  EXPECT_EQ(events_[0].message, "กำลังโหลด");
  EXPECT_EQ(events_[1].phase, "done");
  EXPECT_EQ(events_[1].message, std::nullopt);
}

TEST_F(MatteProgressTest, ScaledAdaptorFillsNineTenthsAndSwallowsOnlyDone) {
  const auto job = matte_job_progress(progress());
  const auto scaled = matte_scaled_progress(job);
  // The fraction is scaled before it is clamped: 1.2 * 0.9 = 1.08 ends at 100, where clamping
  // first would give 90.
  const std::pair<double, double> cases[] = {{1, 90}, {0.5, 45}, {1.2, 100}, {-0.5, 0}, {kNan, 0}};
  for (const auto& [fraction, pct] : cases) {
    scaled("frames", fraction, std::nullopt);
  }
  // Only the exact phase "done" is dropped, whatever its fraction or message. Another case, a
  // trailing space or a longer word passes.
  scaled("done", 1, std::string("dropped"));
  scaled("done", 0.2, std::nullopt);
  scaled("Done", 1, std::nullopt);
  scaled("done ", 1, std::nullopt);
  scaled("done1", 0.5, std::string("kept"));

  // Five cases and the three near misses, which therefore sit at indexes 5 to 7.
  ASSERT_EQ(events_.size(), std::size(cases) + 3);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(events_[i].pct, cases[i].second) << cases[i].first;
  }
  EXPECT_EQ(events_[5].phase, "Done");
  EXPECT_EQ(events_[5].pct, 90);
  EXPECT_EQ(events_[6].phase, "done ");
  EXPECT_EQ(events_[7].phase, "done1");
  EXPECT_EQ(events_[7].pct, 45);
  EXPECT_EQ(events_[7].message, "kept");
}

}  // namespace
}  // namespace zorvik::media
