// Frame by frame, on sources whose every frame carries its own number: each range of a render
// starts on the source frame showing at its start and shows every later one once (at a rate
// change, the one on screen at each output frame's time), in the three ways the body is built
// (the cuts copied into the output, cut without loss first, drawn inside the composition), at
// 25, 29.97, 30 and variable rate, from the page's millisecond starts on and off the frame grid.
#include "core/jobs.hpp"
#include "render/render_job.hpp"
#include "render/render_test_support.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::NumberedFrame;
using testing::RenderTest;

enum class Flow { copied, lossless, in_composition };

const char* flow_name(Flow flow) {
  switch (flow) {
    case Flow::copied:
      return "copied";
    case Flow::lossless:
      return "lossless";
    case Flow::in_composition:
      return "in composition";
  }
  return "";
}

class FrameExactTest : public RenderTest {
 protected:
  // Renders `edl` the way `flow` says into "<name>.mp4" and reads its frames back.
  std::vector<NumberedFrame> render(Edl& edl, Flow flow, const std::string& name) {
    if (flow != Flow::copied) {
      // An output quality makes the composition encode the picture again.
      edl.output.quality = OutputQuality::standard;
    }
    const fs::path work = project() / ".render" / name;
    fs::create_directories(work);
    const fs::path out = dir() / (name + ".mp4");
    const auto result = render_edl(RenderJob{.project_dir = project(),
                                             .out_path = out,
                                             .work_dir = work,
                                             .edl = &edl,
                                             .quality = RenderQuality::final,
                                             .cancel = {},
                                             .progress = core::job_progress_new(name, {}),
                                             .max_children = 0,
                                             .cuts_in_composition = flow == Flow::in_composition});
    EXPECT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
    if (!result) {
      return {};
    }
    return testing::read_numbered_frames(out);
  }
};

TEST_F(FrameExactTest, EveryRangeStartsOnTheFrameShowingAtItsStartAndShowsEachFrameOnce) {
  struct Case {
    const char* name;
    testing::NumberedClip clip;
    double output_fps;
  };
  const std::vector<Case> cases = {
      {"25", {.rate = "25"}, 25},     {"2997", {.rate = "30000/1001"}, 29.97},
      {"30", {.rate = "30"}, 30},     {"vfr", {.rate = "30", .variable = true}, 30},
      {"25to30", {.rate = "25"}, 30},
  };
  // Starts going back in the source, so each range's frames end where a lower number begins: the
  // last touches the source's end; 0.367 and 2.967 fall just after a frame at 30 fps, 1.333 just
  // before one (a frame time written to the millisecond), 2.0 on one.
  const std::vector<double> starts = {3.2, 2.967, 2.0, 1.333, 0.367, 0.0};
  for (const Case& c : cases) {
    const fs::path source =
        testing::make_numbered_clip(dir() / (std::string(c.name) + ".mp4"), c.clip);
    const std::vector<double> times = testing::video_frame_times(source);
    std::vector<std::tuple<std::string, double, double>> ranges;
    for (const double start : starts) {
      ranges.emplace_back("s1", start, std::min(start + 0.3, 3.5));
    }
    const double rate = snap_fps(c.output_fps);
    for (const Flow flow : {Flow::copied, Flow::lossless, Flow::in_composition}) {
      SCOPED_TRACE(fmt::format("{} fps, {}", c.name, flow_name(flow)));
      Edl edl = testing::plain_edl({{"s1", source}}, ranges, 160, 90, c.output_fps);
      edl.audio.loudnorm = false;
      const auto frames = render(edl, flow, fmt::format("{}-{}", c.name, static_cast<int>(flow)));
      // Cut into runs where the number goes back: one run per range.
      std::vector<std::vector<int>> runs;
      for (std::size_t f = 0; f < frames.size(); ++f) {
        if (f == 0 || frames[f].number < frames[f - 1].number) {
          runs.emplace_back();
        }
        runs.back().push_back(frames[f].number);
      }
      ASSERT_EQ(runs.size(), starts.size());
      for (std::size_t k = 0; k < runs.size(); ++k) {
        std::vector<int> expected;
        for (std::size_t j = 0; j < runs[k].size(); ++j) {
          expected.push_back(
              testing::frame_on_screen(times, starts[k] + static_cast<double>(j) / rate));
        }
        EXPECT_EQ(runs[k], expected) << "range from " << starts[k];
        EXPECT_LE(std::abs(static_cast<double>(runs[k].size()) - 0.3 * rate), 1.0)
            << "range from " << starts[k];
      }
    }
  }
}

}  // namespace
}  // namespace zorvik::render
