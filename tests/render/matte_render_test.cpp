// A b-roll with `matteOf`: the render cuts the speaker out through the matting library (the
// tiny test model: colour passes through, alpha rises by a quarter per frame) and lays it over
// the b-roll, with the matting share of the progress scale before the composition.
#include "matte/matte_job.hpp"
#include "matte/model_files.hpp"
#include "matte/tiny_onnx.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

using testing::RenderTest;

TEST_F(RenderTest, BrollWithTheSpeakerInFront) {
  const auto model = matte::testing::write_tiny_onnx_model(dir() / "tiny.onnx");
  const media::testing::ScopedEnv model_env("ZORVIK_MATTE_MODEL", model.string());
  // The speaker: a red clip with a tone; the b-roll: a green picture.
  const fs::path speaker = dir() / "speaker.mp4";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=25:d=2", "-f",
                                   "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                   speaker.string()});
  const fs::path green = dir() / "green.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=lime:s=160x90", "-frames:v", "1", green.string()});

  Edl edl = testing::plain_edl({{"s1", speaker}}, {{"s1", 0, 2}}, 160, 90, 25);
  edl.audio.loudnorm = false;
  Overlay broll;
  broll.file = green.string();
  broll.kind = OverlayKind::broll;
  broll.start_in_output = 0.4;
  broll.duration = 1.2;
  broll.matte_of = MatteRef{.source = "s1", .start = 0.4, .end = 1.6};
  edl.overlays.push_back(broll);

  auto events = std::make_shared<testing::ProgressSink>();
  const fs::path out = project() / "matted.mp4";
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::preview, .keep_temp = false},
          .job_id = "render-matte"},
      project(), testing::job_context("render-matte", events));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");

  // The cut-out is kept in the project's matte folder for the next render.
  std::size_t movies = 0;
  for (const auto& entry : fs::directory_iterator(project() / "matte")) {
    movies += entry.path().extension() == ".mov" ? 1 : 0;
  }
  EXPECT_EQ(movies, 1u);
  // The matte fills its twelve points of the bar; the composition reports from where it ended.
  double matte_low = 100;
  double matte_high = 0;
  double compose_first = -1;
  for (const auto& event : events->events()) {
    const double pct = event["pct"].get<double>();
    if (event["phase"] == "matte") {
      EXPECT_EQ(event["message"], "กำลังตัดพื้นหลังผู้พูด 1/1");
      matte_low = std::min(matte_low, pct);
      matte_high = std::max(matte_high, pct);
    } else if (event["phase"] == "compose" && compose_first < 0) {
      compose_first = pct;
    }
  }
  EXPECT_EQ(matte_high - matte_low, 12);
  EXPECT_EQ(compose_first, matte_high);

  // At the b-roll's first frame the cut-out is still transparent (the b-roll shows); from its
  // fourth frame on it is opaque (the speaker shows in front); before and after, the body.
  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 50u);
  const auto red = [](const std::array<int, 3>& p) { return p[0] > 180 && p[1] < 80; };
  const auto green_ish = [](const std::array<int, 3>& p) { return p[1] > 150 && p[0] < 80; };
  EXPECT_TRUE(red(frames.pixel(5, 80, 45)));
  EXPECT_TRUE(green_ish(frames.pixel(10, 80, 45)));
  const auto half = frames.pixel(12, 80, 45);  // alpha 0.5: half each
  EXPECT_GT(half[0], 70);
  EXPECT_GT(half[1], 70);
  EXPECT_TRUE(red(frames.pixel(20, 80, 45)));
  EXPECT_TRUE(red(frames.pixel(45, 80, 45)));
}

// The cut-out's alpha (the model's is the speaker's red) lays the speaker over a white b-roll as
// it is stored: the green of the render is the share of white that shows, 1 − alpha, in the
// faint and the nearly opaque bands alike.
TEST_F(RenderTest, TheCutOutsAlphaReachesTheRenderUnstretched) {
  const auto model = matte::testing::write_tiny_onnx_model(
      dir() / "red.onnx", {.kind = matte::testing::TinyModelKind::red_alpha});
  const media::testing::ScopedEnv model_env("ZORVIK_MATTE_MODEL", model.string());
  const fs::path speaker = dir() / "ramp.mp4";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", matte::testing::ramp_clip_source(2), "-f",
                                   "lavfi", "-i", "sine=frequency=440:duration=2", "-c:v",
                                   "libx264rgb", "-qp", "0", "-c:a", "aac", "-shortest",
                                   speaker.string()});
  const fs::path white = dir() / "white.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=white:s=320x180", "-frames:v", "1", white.string()});

  Edl edl = testing::plain_edl({{"s1", speaker}}, {{"s1", 0, 2}}, 320, 180, 25);
  edl.audio.loudnorm = false;
  Overlay broll;
  broll.file = white.string();
  broll.kind = OverlayKind::broll;
  broll.start_in_output = 0.4;
  broll.duration = 1.2;
  broll.zoom = 1;
  broll.matte_of = MatteRef{.source = "s1", .start = 0.4, .end = 1.6};
  edl.overlays.push_back(broll);

  auto events = std::make_shared<testing::ProgressSink>();
  const fs::path out = project() / "ramp-matted.mp4";
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::preview, .keep_temp = false},
          .job_id = "render-ramp"},
      project(), testing::job_context("render-ramp", events));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");

  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 50u);
  for (std::size_t band = 0; band < matte::testing::kRampAlphas.size(); ++band) {
    const auto rgb = frames.pixel(25, static_cast<std::uint32_t>(band * 80 + 40), 90);
    EXPECT_NEAR(255 - rgb[1], matte::testing::kRampAlphas[band] * 255, 3)
        << "alpha " << matte::testing::kRampAlphas[band];
  }
}

}  // namespace
}  // namespace zorvik::render
