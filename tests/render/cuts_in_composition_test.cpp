// The ranges drawn from their sources inside the composition's own graph, when it encodes the
// picture again (each flow is held to its sources frame by frame in frame_exact_test.cpp): the
// output is the one of lossless cuts joined first (frames, length, samples,
// loudness, the picture itself, where the captions show), only the sound is cut into the work
// folder, a cancel while the graph runs ends every child and leaves no output, and a failing
// range is still the failure reported.
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/probe.hpp"
#include "render/render_job.hpp"
#include "render/render_test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::run_real_ffmpeg;
using testing::RenderTest;

fs::path drawn_png(const fs::path& file, const std::string& source) {
  run_real_ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", file.string()});
  return file;
}

Overlay drawn_overlay(const fs::path& file, OverlayKind kind, double start, double duration) {
  Overlay overlay;
  overlay.file = file.string();
  overlay.kind = kind;
  overlay.start_in_output = start;
  overlay.duration = duration;
  return overlay;
}

// The progress of one render: where the composition began, the highest figure, and whether any
// figure came below an earlier one.
struct BarWatch {
  std::mutex mutex;
  double composing = -1;
  double last = 0;
  bool back = false;
  std::function<void(const core::ProgressEvent&)> sink() {
    return [this](const core::ProgressEvent& event) {
      std::lock_guard lock(mutex);
      if (event.phase == "compose" && composing < 0) {
        composing = event.pct;
      }
      back = back || event.pct < last;
      last = std::max(last, event.pct);
    };
  }
};

// Whether the joined body carries a picture (the cuts were joined without loss) or the sound alone.
bool has_picture(const fs::path& base) {
  const auto info = media::probe_media(base, core::CancelFlag());
  return info && info->has_video;
}

bool red_cue(const std::array<int, 3>& pixel) {
  return pixel[0] > 180 && pixel[1] < 90 && pixel[2] < 90;
}

class CutsInCompositionTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const auto clip = media::testing::make_clip(
        dir() / "source.mp4", {.width = 160, .height = 90, .seconds = 4, .rate = 25});
    const auto cutaway = media::testing::make_clip(
        dir() / "cutaway.mp4", {.width = 160, .height = 90, .seconds = 1, .rate = 25});
    // Three ranges (the second cropped, the third inside a frame image) with a fade at the
    // first cut, a caption cue (a red box at the top left) from frame 10 to frame 24, a b-roll
    // over frames 40 to 54 and a freeze at 2.4 s; an output quality, so the composition encodes
    // the picture again.
    edl_ = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1.6}, {"s1", 2, 3.2}, {"s1", 0.5, 1.3}},
                              160, 90, 25);
    edl_.output.quality = OutputQuality::standard;
    edl_.ranges[1].crop = PxRect{.x = 20, .y = 10, .w = 96, .h = 54};
    edl_.ranges[2].frame =
        RangeFrame{.image = drawn_png(dir() / "frame.png",
                                      "color=c=blue:s=160x90,format=rgba,geq=r=0:g=0:b=255:"
                                      "a='255*(lt(X,8)+gt(X,151)+lt(Y,8)+gt(Y,81))'")
                                .string(),
                   .screen = PxRect{.x = 8, .y = 8, .w = 144, .h = 74}};
    Overlay caption = drawn_overlay(drawn_png(dir() / "cue.png",
                                              "color=c=black@0:s=160x90,format=rgba,geq=r=255:g=0:"
                                              "b=0:a='255*lt(X,40)*lt(Y,30)'"),
                                    OverlayKind::caption, 0.4, 0.6);
    edl_.overlays = {caption, drawn_overlay(cutaway, OverlayKind::broll, 1.6, 0.6)};
    edl_.transitions.push_back(Transition{
        .at = 1.6, .kind = TransitionKind::fade, .strength = TransitionStrength::subtle});
    Freeze freeze;
    freeze.at = 2.4;
    freeze.duration = 0.4;
    freeze.punch = false;
    freeze.flash = false;
    edl_.freezes.push_back(freeze);
  }

  core::Result<RenderResult> render(const std::string& name, bool in_composition,
                                    core::CancelFlag cancel = {},
                                    std::function<void(const core::ProgressEvent&)> seen = {}) {
    fs::create_directories(work(name));
    return render_edl(RenderJob{
        .project_dir = project(),
        .out_path = project() / (name + ".mp4"),
        .work_dir = work(name),
        .edl = &edl_,
        .quality = RenderQuality::final,
        .cancel = std::move(cancel),
        .progress = core::job_progress_new(name,
                                           [seen = std::move(seen)](const core::ProgressEvent& e) {
                                             if (seen) {
                                               seen(e);
                                             }
                                           }),
        .max_children = 0,
        .cuts_in_composition = in_composition});
  }

  fs::path work(const std::string& name) const { return project() / ".render" / name; }

  void expect_no_child_left() {
    for (const auto& run : fake().runs_of("ffmpeg")) {
      EXPECT_TRUE(media::testing::process_group_ends(run.pid)) << run.pid;
    }
    for (const pid_t child : fake().child_pids()) {
      EXPECT_TRUE(media::testing::process_group_ends(child)) << child;
    }
  }

  Edl edl_;
};

TEST_F(CutsInCompositionTest, GivesTheOutputOfLosslessCutsJoinedFirst) {
  // Where the bar stands as the composition starts: it takes most of the time either way, so it
  // gets most of the bar, and the bar never goes back.
  BarWatch joined_bar;
  BarWatch drawn_bar;
  const auto joined = render("joined", false, {}, joined_bar.sink());
  ASSERT_TRUE(joined) << joined.error().message << " " << joined.error().detail.value_or("");
  const auto drawn = render("drawn", true, {}, drawn_bar.sink());
  ASSERT_TRUE(drawn) << drawn.error().message << " " << drawn.error().detail.value_or("");
  for (const BarWatch* bar : {&joined_bar, &drawn_bar}) {
    EXPECT_FALSE(bar->back);
    EXPECT_EQ(bar->last, 100);
  }
  EXPECT_GE(joined_bar.composing, 0);
  EXPECT_LE(joined_bar.composing, 30);
  EXPECT_GE(drawn_bar.composing, 0);
  EXPECT_LE(drawn_bar.composing, 15);
  // Only the lossless flow joined the segments' pictures (and removed each once joined); both
  // cut the sound.
  EXPECT_TRUE(has_picture(work("joined") / "base.mov"));
  EXPECT_FALSE(fs::exists(work("joined") / "seg_0000.mp4"));
  EXPECT_FALSE(has_picture(work("drawn") / "base.mov"));
  EXPECT_TRUE(fs::exists(work("drawn") / "seg_0002.wav"));

  const fs::path one = project() / "joined.mp4";
  const fs::path two = project() / "drawn.mp4";
  EXPECT_EQ(testing::decoded_frame_count(one), 90u);
  EXPECT_EQ(testing::decoded_frame_count(two), 90u);
  const auto facts_one = testing::stream_facts(one);
  const auto facts_two = testing::stream_facts(two);
  EXPECT_EQ(facts_two.video_codec, facts_one.video_codec);
  EXPECT_EQ(facts_two.pix_fmt, facts_one.pix_fmt);
  EXPECT_NEAR(facts_two.duration, facts_one.duration, 0.0005);
  EXPECT_LE(std::llabs(static_cast<long long>(facts_two.decoded_samples) -
                       static_cast<long long>(facts_one.decoded_samples)),
            1);
  EXPECT_NEAR(testing::integrated_loudness(two), testing::integrated_loudness(one), 0.1);
  EXPECT_EQ(drawn->duration, joined->duration);

  const auto frames_one = testing::decode_rgb(one);
  const auto frames_two = testing::decode_rgb(two);
  ASSERT_EQ(frames_two.count(), frames_one.count());
  for (const auto* frames : {&frames_one, &frames_two}) {
    EXPECT_FALSE(red_cue(frames->pixel(9, 15, 10)));
    EXPECT_TRUE(red_cue(frames->pixel(10, 15, 10)));
    EXPECT_TRUE(red_cue(frames->pixel(24, 15, 10)));
    EXPECT_FALSE(red_cue(frames->pixel(25, 15, 10)));
  }
  // The same pictures frame by frame (the crop, the frame image, the fade, the b-roll and the
  // freeze in their places), up to the final encoder's own loss.
  for (std::size_t f = 0; f < frames_one.count(); ++f) {
    EXPECT_LT(frames_two.difference(frames_one, f), 2.0) << "frame " << f;
  }
}

// At a 1080×1920 output the composition draws 11 ranges of a 1080p source itself and cuts 12
// without loss first (its decoders would pass 1,900 MiB); above 1080p the goal is 2,900 MiB, and
// 12 ranges are drawn.
TEST_F(CutsInCompositionTest, AListWhoseDecodersWouldPassTheMemoryGoalIsCutWithoutLossFirst) {
  const auto hd = media::testing::make_clip(
      dir() / "hd.mp4", {.width = 1920, .height = 1080, .seconds = 2, .rate = 25});
  const auto large = media::testing::make_clip(
      dir() / "large.mp4", {.width = 1922, .height = 1080, .seconds = 2, .rate = 25});
  const auto ranges_of = [](int count) {
    std::vector<std::tuple<std::string, double, double>> ranges;
    for (int k = 0; k < count; ++k) {
      ranges.emplace_back("s1", 0.08 * k, 0.08 * k + 0.08);
    }
    return ranges;
  };
  struct Case {
    const char* name;
    fs::path source;
    int ranges;
    bool lossless_cuts;
  };
  const std::vector<Case> cases = {
      {"hd-11", hd, 11, false},
      {"hd-12", hd, 12, true},
      {"big-12", large, 12, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edl_ = testing::plain_edl({{"s1", c.source}}, ranges_of(c.ranges), 1080, 1920, 25);
    edl_.output.quality = OutputQuality::standard;
    const auto result = render(c.name, true);
    ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
    EXPECT_EQ(has_picture(work(c.name) / "base.mov"), c.lossless_cuts);
    EXPECT_FALSE(fs::exists(work(c.name) / "seg_0001.mp4"));
    EXPECT_EQ(testing::decoded_frame_count(project() / (std::string(c.name) + ".mp4")),
              static_cast<std::uint64_t>(2 * c.ranges));
  }
}

TEST_F(CutsInCompositionTest, ACancelWhileTheGraphRunsEndsEveryChildAndLeavesNoOutput) {
  core::CancelSource cancel;
  std::atomic<bool> once = false;
  std::atomic<double> composing = -1;
  // Cancelled once the composition's own child reports its output time: the first figure above
  // the one its start reported.
  const auto result = render("cancel", true, cancel.flag(), [&](const core::ProgressEvent& event) {
    if (event.phase != "compose") {
      return;
    }
    double start = -1;
    if (composing.compare_exchange_strong(start, event.pct)) {
      return;
    }
    if (event.pct > start && !once.exchange(true)) {
      cancel.set();
    }
  });
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  EXPECT_TRUE(once.load());
  expect_no_child_left();
  EXPECT_FALSE(fs::exists(project() / "cancel.mp4"));
  EXPECT_FALSE(fs::exists(project() / "cancel.part.mp4"));
}

TEST_F(CutsInCompositionTest, AFailingRangeIsTheFailureReported) {
  struct Case {
    const char* name;
    bool missing_frame;  // else the second range's cut fails
    const char* code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"cut", false, "ffmpeg_failed", "ตัดช่วงที่ 2"},
      {"frame", true, "not_found", "ไม่พบภาพกรอบของช่วงที่ 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake().reset();
    if (c.missing_frame) {
      fs::remove(edl_.ranges[2].frame->image);
    } else {
      auto failing = media::testing::FakeBehaviour::failing(1, "source.mp4: Invalid data found\n");
      failing.only_with_arg = media::ffmpeg_file_arg(work(c.name) / "seg_0001.wav");
      fake().behave("ffmpeg", failing);
    }
    const auto result = render(c.name, true);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error().code, c.code);
    EXPECT_NE(result.error().message.find(c.text), std::string::npos) << result.error().message;
    expect_no_child_left();
    EXPECT_FALSE(fs::exists(project() / (std::string(c.name) + ".mp4")));
  }
}

}  // namespace
}  // namespace zorvik::render
