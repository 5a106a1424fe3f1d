// Frame by frame, on sources whose every frame carries its own number: each range of a render
// starts on the source frame showing at its start and shows every later one once (at a rate
// change, the one on screen at each output frame's time), in the three ways the body is built
// (the cuts copied into the output, cut without loss first, drawn inside the composition), at
// 25, 29.97, 30 and variable rate, from the page's millisecond starts on and off the frame grid;
// b-roll and logos cover exactly the frames their times name.
#include "core/jobs.hpp"
#include "render/render_job.hpp"
#include "render/render_test_support.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <algorithm>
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
    const fs::path out = project() / (name + ".mp4");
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

// The page writes times to the millisecond.
double page_time(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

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

// Camcorder and recorder files (MPEG-TS) seek to a packet past the keyframe before the target, so
// decoding from there would begin at the next keyframe: every range starting inside a group of
// pictures, and one inside the last group, still shows its own frames. A variable-rate range
// ending at the file's end shows the last frame where it belongs.
TEST_F(FrameExactTest, RangesStartOnTheirFrameInEveryContainerAndHoldTheLastFrame) {
  struct Case {
    const char* name;
    std::string file;
    testing::NumberedClip clip;
    double output_fps;
    std::vector<std::pair<double, double>> ranges;  // going back in the source
  };
  const std::vector<Case> cases = {
      // Groups of 2 s and a start offset; 6.5 and 7.7 inside the last group, 7.7 to the end.
      {"ts",
       "long.ts",
       {.rate = "30", .seconds = 8, .gop = 60, .ts_offset = 1.4},
       30,
       {{7.7, 8.0}, {6.5, 6.8}, {4.1, 4.4}, {1.445, 1.745}, {1.355, 1.655}}},
      {"m2ts",
       "short.m2ts",
       {.rate = "25", .seconds = 4, .gop = 13},
       25,
       {{3.3, 3.6}, {2.27, 2.57}, {1.05, 1.35}, {0.61, 0.91}}},
      // Its last frame comes 10 ms after its grid time: the range's last output frame shows it.
      {"vfr-end", "vfr.mp4", {.rate = "30", .variable = true}, 30, {{3.21, 3.5}, {1.0, 1.3}}},
  };
  for (const Case& c : cases) {
    const fs::path source = testing::make_numbered_clip(dir() / c.file, c.clip);
    std::vector<double> times = testing::video_frame_times(source);
    const double origin = testing::format_start_time(source);
    for (double& time : times) {
      time -= origin;
    }
    std::vector<std::tuple<std::string, double, double>> ranges;
    for (const auto& [start, end] : c.ranges) {
      ranges.emplace_back("s1", start, end);
    }
    const double rate = snap_fps(c.output_fps);
    for (const Flow flow : {Flow::copied, Flow::lossless, Flow::in_composition}) {
      SCOPED_TRACE(fmt::format("{}, {}", c.name, flow_name(flow)));
      Edl edl = testing::plain_edl({{"s1", source}}, ranges, 160, 90, c.output_fps);
      edl.audio.loudnorm = false;
      const auto frames = render(edl, flow, fmt::format("{}-{}", c.name, static_cast<int>(flow)));
      std::vector<std::vector<int>> runs;
      for (std::size_t f = 0; f < frames.size(); ++f) {
        if (f == 0 || frames[f].number < frames[f - 1].number) {
          runs.emplace_back();
        }
        runs.back().push_back(frames[f].number);
      }
      ASSERT_EQ(runs.size(), c.ranges.size());
      for (std::size_t k = 0; k < runs.size(); ++k) {
        const auto [start, end] = c.ranges[k];
        std::vector<int> expected;
        for (std::size_t j = 0; j < runs[k].size(); ++j) {
          expected.push_back(
              testing::frame_on_screen(times, start + static_cast<double>(j) / rate));
        }
        EXPECT_EQ(runs[k], expected) << "range from " << start;
        EXPECT_LE(std::abs(static_cast<double>(runs[k].size()) - (end - start) * rate), 1.0)
            << "range from " << start;
      }
    }
  }
}

// A b-roll from inside an MPEG-TS file starts on the frame showing at its file start too.
TEST_F(FrameExactTest, BrollFromInsideAnMpegTsGroupStartsOnItsFrame) {
  const fs::path source =
      testing::make_numbered_clip(dir() / "main.mp4", {.rate = "30", .seconds = 3});
  const fs::path cutaway = testing::make_numbered_clip(
      dir() / "cutaway.ts",
      {.rate = "30", .seconds = 6, .level = 255, .gop = 60, .ts_offset = 1.4});
  std::vector<double> times = testing::video_frame_times(cutaway);
  const double origin = testing::format_start_time(cutaway);
  for (double& time : times) {
    time -= origin;
  }
  constexpr double kFileStart = 4.567;  // inside the last group of pictures
  for (const Flow flow : {Flow::lossless, Flow::in_composition}) {
    SCOPED_TRACE(flow_name(flow));
    Edl edl = testing::plain_edl({{"s1", source}}, {{"s1", 0, 3}}, 160, 90, 30);
    edl.audio.loudnorm = false;
    Overlay item;
    item.file = cutaway.string();
    item.kind = OverlayKind::broll;
    item.start_in_output = 1.0;
    item.duration = 1.0;
    item.file_start = kFileStart;
    edl.overlays.push_back(item);
    const auto frames = render(edl, flow, fmt::format("ts-broll-{}", static_cast<int>(flow)));
    ASSERT_EQ(frames.size(), 90u);
    for (int f = 30; f < 60; ++f) {
      const NumberedFrame& frame = frames[static_cast<std::size_t>(f)];
      EXPECT_GT(frame.level, 200) << "frame " << f;
      EXPECT_EQ(frame.number, testing::frame_on_screen(times, kFileStart + (f - 30) / 30.0))
          << "frame " << f;
    }
  }
}

TEST_F(FrameExactTest, BrollAndLogosCoverExactlyTheFramesTheirTimesName) {
  constexpr int kFileStart = 11;  // 0.367 s at 30 fps: just after the frame
  const fs::path logo = dir() / "logo.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=black:s=24x16", "-frames:v", "1", logo.string()});
  struct Case {
    const char* name;
    std::string rate;
    double fps;
  };
  for (const Case& c : {Case{"30", "30", 30}, Case{"2997", "30000/1001", 29.97}}) {
    const double rate = snap_fps(c.fps);
    const fs::path source = testing::make_numbered_clip(dir() / fmt::format("main{}.mp4", c.name),
                                                        {.rate = c.rate, .seconds = 3});
    const fs::path cutaway = testing::make_numbered_clip(
        dir() / fmt::format("cutaway{}.mp4", c.name), {.rate = c.rate, .seconds = 1, .level = 255});
    // (first frame, frame count) of two b-rolls and a logo, given to the render as the page
    // gives them: in seconds to the millisecond.
    const std::vector<std::pair<int, int>> broll = {{11, 12}, {60, 15}};
    const std::pair<int, int> logo_frames = {30, 16};
    const auto overlay = [&](const fs::path& file, OverlayKind kind, std::pair<int, int> span) {
      Overlay item;
      item.file = file.string();
      item.kind = kind;
      item.start_in_output = page_time(span.first / rate);
      item.duration = page_time(span.second / rate);
      if (kind == OverlayKind::logo) {
        item.y = 90 - 16;
      }
      return item;
    };
    for (const Flow flow : {Flow::lossless, Flow::in_composition}) {
      SCOPED_TRACE(fmt::format("{} fps, {}", c.name, flow_name(flow)));
      Edl edl = testing::plain_edl({{"s1", source}}, {{"s1", 0, 3}}, 160, 90, c.fps);
      edl.audio.loudnorm = false;
      for (const auto& span : broll) {
        edl.overlays.push_back(overlay(cutaway, OverlayKind::broll, span));
      }
      // The second from inside its file: from the frame showing at its file start.
      edl.overlays[1].file_start = page_time(kFileStart / rate);
      edl.overlays.push_back(overlay(logo, OverlayKind::logo, logo_frames));
      const auto frames =
          render(edl, flow, fmt::format("overlays-{}-{}", c.name, static_cast<int>(flow)));
      ASSERT_EQ(frames.size(), static_cast<std::size_t>(std::lround(3 * rate)));
      for (int f = 0; f < static_cast<int>(frames.size()); ++f) {
        const NumberedFrame& frame = frames[static_cast<std::size_t>(f)];
        const auto covering = std::ranges::find_if(
            broll, [f](auto span) { return f >= span.first && f < span.first + span.second; });
        if (covering != broll.end()) {
          // The b-roll from its own first frame on.
          EXPECT_GT(frame.level, 200) << "frame " << f;
          EXPECT_EQ(frame.number,
                    f - covering->first + (covering == broll.begin() ? 0 : kFileStart))
              << "frame " << f;
        } else {
          EXPECT_LT(frame.level, 200) << "frame " << f;
          EXPECT_EQ(frame.number, f) << "frame " << f;
        }
        const bool logo_on = f >= logo_frames.first && f < logo_frames.first + logo_frames.second;
        EXPECT_EQ(frame.corner < 40, logo_on) << "frame " << f << " corner " << frame.corner;
      }
    }
  }
}

}  // namespace
}  // namespace zorvik::render
