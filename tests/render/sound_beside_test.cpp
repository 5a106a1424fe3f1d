// The body's sound measured beside the composition of a picture that is encoded again, and joined
// to the finished picture afterwards: the output is the one of the passes run one after another
// (frames, length, samples, loudness, where the captions show), a cancel in the middle ends every
// child and leaves no output, and a failing measure is still the failure reported.
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/loudnorm.hpp"
#include "render/render_job.hpp"
#include "render/render_test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::run_real_ffmpeg;
using testing::RenderTest;

// The lavfi sources used here never end by themselves, so "-frames:v 1" is what stops ffmpeg after
// a single picture. The path comes back so that the call can stand inside timed().
fs::path png(const fs::path& file, const std::string& source) {
  run_real_ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", file.string()});
  return file;
}

// Start and duration are seconds of the finished output, not of a source. At the 25 fps used here,
// a start of 0.4 s is frame 10.
Overlay timed(const fs::path& file, OverlayKind kind, double start, double duration) {
  Overlay overlay;
  overlay.file = file.string();
  overlay.kind = kind;
  overlay.start_in_output = start;
  overlay.duration = duration;
  return overlay;
}

// The box is drawn as pure red, but the pixel has been through a lossy encode and a colour
// conversion, so the limits leave room: 200,60,60 still passes, while a grey 200,200,200 fails on
// green and blue.
bool reddish(const std::array<int, 3>& pixel) {
  return pixel[0] > 180 && pixel[1] < 90 && pixel[2] < 90;
}

class SoundBesideTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const auto clip = media::testing::make_clip(
        dir() / "source.mp4", {.width = 160, .height = 90, .seconds = 4, .rate = 25});
    const auto cutaway = media::testing::make_clip(
        dir() / "cutaway.mp4", {.width = 160, .height = 90, .seconds = 1, .rate = 25});
    // Two ranges with a fade at their cut, a caption cue (a red box at the top left) from frame
    // 10 to frame 24, a b-roll over frames 40 to 54 and a freeze at 2.4 s; an output quality, so
    // the composition encodes the picture again.
    edl_ = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1.6}, {"s1", 2, 3.6}}, 160, 90, 25);
    edl_.output.quality = OutputQuality::standard;
    // The alpha expression is 255 only where X < 40 and Y < 30 and 0 elsewhere, so the rest of the
    // picture shows through. The pixel read later, at 15,10, lies well inside the box.
    Overlay caption = timed(png(dir() / "cue.png",
                                "color=c=black@0:s=160x90,format=rgba,geq=r=255:g=0:b=0:"
                                "a='255*lt(X,40)*lt(Y,30)'"),
                            OverlayKind::caption, 0.4, 0.6);
    edl_.overlays = {caption, timed(cutaway, OverlayKind::broll, 1.6, 0.6)};
    // The fade sits at 1.6 s because the first range is 1.6 s long: that is where the two ranges
    // meet in the output. The b-roll starts at the same moment, so both features meet on frame 40.
    edl_.transitions.push_back(Transition{
        .at = 1.6, .kind = TransitionKind::fade, .strength = TransitionStrength::subtle});
    Freeze freeze;
    freeze.at = 2.4;
    freeze.duration = 0.4;
    freeze.punch = false;
    freeze.flash = false;
    edl_.freezes.push_back(freeze);
  }

  // A max_children of 1 makes the passes run one after another; with 0 the sound is measured
  // beside the composition. The name keeps the runs apart, since it gives the output file, the
  // work folder and the progress its own label. The work folder is made here, before render_edl is
  // called directly.
  core::Result<RenderResult> render(const std::string& name, std::size_t max_children,
                                    core::CancelFlag cancel = {}) {
    fs::create_directories(work(name));
    return render_edl(
        RenderJob{.project_dir = project(),
                  .out_path = project() / (name + ".mp4"),
                  .work_dir = work(name),
                  .edl = &edl_,
                  .quality = RenderQuality::final,
                  .cancel = std::move(cancel),
                  .progress = core::job_progress_new(name, [](const core::ProgressEvent&) {}),
                  .max_children = max_children});
  }

  fs::path work(const std::string& name) const { return project() / ".render" / name; }

  // Looks at the process group of every recorded ffmpeg run and also at the children those runs
  // started, because a parent that has ended does not prove that its child has. EXPECT keeps the
  // loops going, so each survivor is listed by its pid.
  void expect_no_child_left() {
    for (const auto& run : fake().runs_of("ffmpeg")) {
      EXPECT_TRUE(media::testing::process_group_ends(run.pid)) << run.pid;
    }
    for (const pid_t child : fake().child_pids()) {
      EXPECT_TRUE(media::testing::process_group_ends(child)) << child;
    }
  }

  // render() hands over the address of this list, not a copy, so a test must leave it unchanged
  // while a render is running on another thread.
  Edl edl_;
};

TEST_F(SoundBesideTest, GivesTheOutputOfThePassesOneAfterAnother) {
  const auto alone = render("alone", 1);
  ASSERT_TRUE(alone) << alone.error().message << " " << alone.error().detail.value_or("");
  const auto beside = render("beside", 0);
  ASSERT_TRUE(beside) << beside.error().message << " " << beside.error().detail.value_or("");
  // One run composed picture and sound together; the other joined them afterwards.
  EXPECT_FALSE(fs::exists(work("alone") / "picture.mp4"));
  // This file tells the two paths apart. Without the pair of checks, both renders could take the
  // same path and the comparisons below would prove nothing.
  EXPECT_TRUE(fs::exists(work("beside") / "picture.mp4"));

  const fs::path one = project() / "alone.mp4";
  const fs::path two = project() / "beside.mp4";
  // The ranges last 1.6 + 1.6 = 3.2 s, which at 25 fps is 80 frames. Neither the fade nor the 0.4
  // s freeze changes that length.
  EXPECT_EQ(testing::decoded_frame_count(one), 80u);
  EXPECT_EQ(testing::decoded_frame_count(two), 80u);
  const auto facts_one = testing::stream_facts(one);
  const auto facts_two = testing::stream_facts(two);
  EXPECT_NEAR(facts_two.duration, facts_one.duration, 0.0005);
  // The counts are made signed before the subtraction, so either file may be the longer one; a
  // difference of one sample is accepted.
  EXPECT_LE(std::llabs(static_cast<long long>(facts_two.decoded_samples) -
                       static_cast<long long>(facts_one.decoded_samples)),
            1);
  EXPECT_NEAR(testing::integrated_loudness(two), testing::integrated_loudness(one), 0.1);
  EXPECT_EQ(beside->duration, alone->duration);

  const auto frames_one = testing::decode_rgb(one);
  const auto frames_two = testing::decode_rgb(two);
  for (const auto* frames : {&frames_one, &frames_two}) {
    // Frames 9 and 10 sit on either side of the caption's start, 24 and 25 on either side of its
    // end, so a shift of a single frame in either output fails here.
    EXPECT_FALSE(reddish(frames->pixel(9, 15, 10)));
    EXPECT_TRUE(reddish(frames->pixel(10, 15, 10)));
    EXPECT_TRUE(reddish(frames->pixel(24, 15, 10)));
    EXPECT_FALSE(reddish(frames->pixel(25, 15, 10)));
  }
}

TEST_F(SoundBesideTest, ACancelDuringTheCompositionEndsEveryChildAndLeavesNoOutput) {
  auto hang = media::testing::FakeBehaviour{};
  hang.mode = media::testing::FakeBehaviour::Mode::hang_with_child;
  // Only a run that names the composed picture hangs. The cuts and the join before it have to work
  // normally, or the render would never reach the composition.
  hang.only_with_arg = media::ffmpeg_file_arg(work("cancel") / "picture.mp4");
  fake().behave("ffmpeg", hang);
  core::CancelSource cancel;
  // The render blocks until it ends, so it needs a thread of its own while this one waits for the
  // hanging child and then cancels.
  auto running = std::async(std::launch::async, [&] { return render("cancel", 0, cancel.flag()); });
  // Cancelling before the child exists could stop the render at an earlier step, and the test
  // would no longer cover the composition.
  ASSERT_TRUE(fake().children_reach(1));
  cancel.set();
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  expect_no_child_left();
  EXPECT_FALSE(fs::exists(project() / "cancel.mp4"));
  EXPECT_FALSE(fs::exists(project() / "cancel.part.mp4"));
}

TEST_F(SoundBesideTest, AFailingMeasureIsTheFailureReported) {
  auto failing = media::testing::FakeBehaviour::failing(1, "base.mov: Invalid data found\n");
  // The measuring run is picked out by its filter argument, so other ffmpeg runs, the composition
  // among them, are not made to fail.
  failing.only_with_arg = loudnorm_measure_filter();
  fake().behave("ffmpeg", failing);
  const auto result = render("failed", 0);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  // The text looked for names the step that measures the loudness. The composition going on beside
  // it must not put its own ending in place of this error.
  EXPECT_NE(result.error().message.find("วัดระดับเสียง"), std::string::npos) << result.error().message;
  expect_no_child_left();
  EXPECT_FALSE(fs::exists(project() / "failed.mp4"));
  EXPECT_FALSE(fs::exists(project() / "failed.part.mp4"));
}

}  // namespace
}  // namespace zorvik::render
