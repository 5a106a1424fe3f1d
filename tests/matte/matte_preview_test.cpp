// The matte preview: its size and filter graph, and a preview composed over a still b-roll with
// the real engine and ffmpeg, reused the second time.
#include "matte/matte_preview.hpp"
#include "core/record.hpp"
#include "matte/matte_test_support.hpp"
#include "matte/matte_texts.hpp"
#include "matte/model_files.hpp"
#include "matte/tiny_onnx.hpp"
#include "media/colour_space.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using media::testing::ScopedEnv;

// 1080 × 1920 shrinks by three to 360 × 640, while 500 × 300 is below the limit and is not
// enlarged. Both sides must come out even for yuv420p: 2160 · 640 / 4096 is 337.5 and becomes 338.
TEST(MattePreviewSizeTest, ThePreviewIsAtMost640PixelsOnItsLongerSide) {
  using Size = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(preview_size(1080, 1920), (Size{360, 640}));
  EXPECT_EQ(preview_size(4096, 2160), (Size{640, 338}));
  EXPECT_EQ(preview_size(500, 300), (Size{500, 300}));
  // 16 · 640 / 7680 is about 1.3; the side is held at 2, the smallest even size.
  EXPECT_EQ(preview_size(16, 7680), (Size{2, 640}));
}

TEST(MattePreviewSizeTest, TheGraphLaysTheMatteOverTheBroll) {
  // Input 0 is the b-roll and input 1 the cut-out, with colour in its stream 0 and alpha in its
  // stream 1. Cloning the last frame and then trimming gives a still or a short b-roll the asked
  // length. The alpha is taken with extractplanes=y, which copies the stored grey without a range
  // conversion.
  EXPECT_EQ(
      preview_filter_graph(std::nullopt, "4.000", "30", 360, 640, media::FitMode::crop_center, 1.0),
      "[0:v]tpad=stop_mode=clone:stop_duration=4.000,trim=duration=4.000,setpts=PTS-STARTPTS,"
      "fps=30,scale=360:640:force_original_aspect_ratio=increase,crop=360:640,setsar=1," +
          media::bt709_yuv_filter() +
          "[bg];[1:v:0]setsar=1[c];[1:v:1]extractplanes=y[a];[c][a]alphamerge,trim=duration="
          "4.000,setpts=PTS-STARTPTS,scale=360:640:force_original_aspect_ratio=increase,crop=360:"
          "640,"
          "setsar=1[fg];[bg]["
          "fg]overlay=0:0:format=auto,format=yuv420p[v]");
  // A given size puts a scale in front of the b-roll's chain. The zoom of 1.15 enlarges the
  // composed picture to 414 × 736 (360 · 1.15 and 640 · 1.15) and crops it back to 360 × 640, so
  // the output size does not depend on the zoom.
  const std::string fitted = preview_filter_graph(std::pair{1920u, 1080u}, "1.000", "25", 360, 640,
                                                  media::FitMode::fit, 1.15);
  EXPECT_TRUE(fitted.starts_with("[0:v]scale=1920:1080,setsar=1,tpad=")) << fitted;
  // With the fit mode the cut-out is padded with transparent black, so the b-roll shows where the
  // bars would be.
  EXPECT_NE(fitted.find("pad=360:640:(ow-iw)/2:(oh-ih)/2:color=black@0,setsar=1[fg]"),
            std::string::npos);
  EXPECT_NE(fitted.find("overlay=0:0:format=auto,scale=414:736,crop=360:640,format=yuv420p[v]"),
            std::string::npos)
      << fitted;
}

TEST(MattePreviewSizeTest, RequestsAreReadFromAnObjectOrSevenOrEightValues) {
  // A list is read by position: source, start, end, b-roll, zoom, width, height, fit. The null in
  // the fifth place leaves the zoom unset, and the eighth value may be left out.
  const auto listed =
      core::record::read_text<PreviewRequest>(R"(["clip.mp4", 0, 1, "b.png", null, 1080, 1920])");
  ASSERT_TRUE(listed) << listed.error().message();
  EXPECT_FALSE(listed->fit);
  EXPECT_FALSE(listed->zoom);
  // In an object the missing zoom key is accepted as well, and the fit is given by its text name.
  const auto fitted = core::record::read_text<PreviewRequest>(
      R"({"sourcePath":"c","start":0,"end":1,"brollPath":"b","width":16,"height":16,"fit":"blur-pad"})");
  ASSERT_TRUE(fitted);
  EXPECT_EQ(fitted->fit, media::FitMode::blur_pad);
  const auto short_list =
      core::record::read_text<PreviewRequest>(R"(["clip.mp4", 0, 1, "b.png", null, 1080])");
  // Six values lack the height, which is required, so the list is refused with its length in the
  // message.
  ASSERT_FALSE(short_list);
  EXPECT_EQ(short_list.error().message(),
            "invalid length 6, expected struct PreviewRequest with 8 elements");
  // Fit names are matched with their case: "Fit" is refused.
  EXPECT_FALSE(core::record::read_text<PreviewRequest>(
      R"({"sourcePath":"c","start":0,"end":1,"brollPath":"b","width":16,"height":16,"fit":"Fit"})"));
}

// Fixture with a one-second 192 × 108 clip, a blue still and the tiny model, so that a preview
// goes through real matting and real composing in a short time.
class MattePreviewTest : public testing::MatteTest {
 protected:
  void SetUp() override {
    MatteTest::SetUp();
    // Held in a member so that the variable stays set during the test body and not just during
    // SetUp.
    model_env_ = std::make_unique<ScopedEnv>(
        "ZORVIK_MATTE_MODEL", testing::write_tiny_onnx_model(dir() / "tiny.onnx").string());
    matte_init_model_dir();
    media::testing::make_clip(project() / "clip.mp4",
                              {.width = 192, .height = 108, .seconds = 1, .audio = false});
    // The upper-case extension is intended: a still must be accepted as one under that spelling
    // too.
    media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=320x240", "-frames:v",
                                     "1", (project() / "broll.PNG").string()});
  }

  // Runs one preview under a fresh job whose cancel flag nobody sets. The events of successive
  // calls gather in the same log, so a test that counts them has to read the log before its next
  // call.
  core::Result<MattePreviewResult> preview(const PreviewRequest& request) {
    const core::JobContext job{log_.reporter(), core::CancelFlag()};
    return matte_preview(project(), request, job);
  }

  std::unique_ptr<ScopedEnv> model_env_;
  testing::ProgressLog log_;
};

TEST_F(MattePreviewTest, ComposesAPreviewOverAStillAndReusesIt) {
  const PreviewRequest request{.source_path = "clip.mp4",
                               .start = 0,
                               .end = 1,
                               .broll_path = "broll.PNG",
                               .zoom = std::nullopt,
                               .width = 1080,
                               .height = 1920,
                               .fit = std::nullopt};
  const auto made = preview(request);
  ASSERT_TRUE(made) << made.error().code << " " << made.error().message << " "
                    << made.error().detail.value_or("");
  // Two separate results are reported: whether the preview file was reused, and whether the
  // cut-out underneath it was.
  EXPECT_FALSE(made->cached);
  EXPECT_FALSE(made->matte_cached);
  // The request asks for 1080 × 1920; the preview is made at the reduced size that preview_size
  // gives.
  EXPECT_EQ(made->width, 360u);
  EXPECT_EQ(made->height, 640u);
  EXPECT_EQ(made->duration, 1.0);
  EXPECT_EQ(made->provider, "cpu");
  EXPECT_EQ(made->path, (project() / "matte" / "preview" / (made->key + ".mp4")).string());
  // The run's temporary output is gone once its file took the name.
  for (const auto& entry : fs::directory_iterator(project() / "matte" / "preview")) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }
  const auto streams = testing::probe_streams(made->path);
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(streams[0].width, 360u);
  EXPECT_EQ(streams[0].height, 640u);
  // One second at the clip's 25 frames a second, although the b-roll is a single picture: the
  // still is held for the whole length.
  EXPECT_EQ(streams[0].frames, 25u);

  const auto events = log_.events();
  // Matting on its own ends with a "done" event too. Inside a preview that event must not get
  // through, or a listener would take the job as finished before the composing starts.
  const auto dones = std::ranges::count_if(
      events, [](const core::ProgressEvent& event) { return event.phase == "done"; });
  EXPECT_EQ(dones, 1);
  EXPECT_EQ(events.back().message, std::string(texts::kPreviewReady));
  // Matting has the range up to 90 percent and composing starts at exactly 90, so the progress
  // does not run backwards between the two steps.
  for (const auto& event : events) {
    if (event.phase == "matte" || event.phase == "download") {
      EXPECT_LE(event.pct, 90);
    }
  }
  EXPECT_TRUE(std::ranges::any_of(events, [](const core::ProgressEvent& event) {
    return event.phase == "preview" && event.pct == 90 &&
           event.message == std::string(texts::kComposingPreview);
  }));

  // Clears the recorded ffmpeg runs, so that the empty list below speaks for the second request
  // alone.
  fake().reset();
  const auto again = preview(request);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_TRUE(again->matte_cached);
  EXPECT_EQ(again->key, made->key);
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());

  // Another zoom is another preview.
  PreviewRequest zoomed = request;
  // The first request left the zoom unset. The zoom is part of the preview's key, so the file made
  // before must not be handed out for this one.
  zoomed.zoom = 3;
  const auto other = preview(zoomed);
  ASSERT_TRUE(other);
  EXPECT_NE(other->key, made->key);
  EXPECT_FALSE(other->cached);
}

// The model's alpha is the speaker's red: over a white b-roll the preview's green is the part
// of the white that shows, 1 − alpha, through the faint and the nearly opaque bands alike.
TEST_F(MattePreviewTest, TheCutOutsAlphaReachesThePreviewUnstretched) {
  // Takes the place of the fixture's model for this test; it has to be set before the preview is
  // asked for.
  const ScopedEnv red_model("ZORVIK_MATTE_MODEL",
                            testing::write_tiny_onnx_model(
                                dir() / "red.onnx", {.kind = testing::TinyModelKind::red_alpha})
                                .string());
  // Encoded as RGB with a quantizer of 0, which is lossless: the red that becomes the alpha
  // reaches the model without chroma subsampling or compression error.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", testing::ramp_clip_source(1), "-c:v",
                                   "libx264rgb", "-qp", "0", (project() / "ramp.mp4").string()});
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=white:s=320x180", "-frames:v", "1",
                                   (project() / "white.png").string()});
  const auto made = preview({.source_path = "ramp.mp4",
                             .start = 0,
                             .end = 1,
                             .broll_path = "white.png",
                             .zoom = 1,
                             .width = 320,
                             .height = 180,
                             .fit = std::nullopt});
  ASSERT_TRUE(made) << made.error().code << " " << made.error().message << " "
                    << made.error().detail.value_or("");
  ASSERT_EQ(made->width, 320u);
  const std::string frames = testing::decode_stream(made->path, 0, "rgb24");
  // Frame 12, near the middle of the clip, is the one measured, so thirteen whole frames must be
  // there. A frame is 320 · 180 · 3 = 172,800 bytes, and frame 12 starts at byte 2,073,600.
  ASSERT_GE(frames.size(), std::size_t{320} * 180 * 3 * 13);
  const std::size_t frame = std::size_t{320} * 180 * 3 * 12;
  for (std::size_t band = 0; band < testing::kRampAlphas.size(); ++band) {
    // Row 90 is half way down, and the column is the centre of a band 80 pixels wide: 40, 120,
    // 200, 280. The centre keeps clear of the band edges, which scaling and encoding blur.
    const std::size_t at = frame + (std::size_t{90} * 320 + band * 80 + 40) * 3;
    const int green = static_cast<unsigned char>(frames[at + 1]);
    // With an alpha of 0.25, three quarters of the white shows: green is about 191, and 255 − 191
    // gives back 64. The tolerance of 3 covers rounding and the lossy encoding.
    EXPECT_NEAR(255 - green, testing::kRampAlphas[band] * 255, 3)
        << "alpha " << testing::kRampAlphas[band];
  }
}

// A cut-out stored before its alpha stream was tagged full range (the decoder then takes its
// grey as limited range) is read back unstretched all the same: white over black shows the alpha.
TEST_F(MattePreviewTest, AnUntaggedStoredAlphaIsReadAsItsValues) {
  // Builds a nested expression from the right-hand band inwards:
  // if(lt(X,80),a0,if(lt(X,160),a1,if(lt(X,240),a2,a3))). The innermost value is the last band's,
  // so the loop has to count down. The commas are escaped because a bare comma would end the
  // filter in the graph.
  std::string alpha = std::to_string(static_cast<int>(testing::kRampAlphas[3] * 255 + 0.5));
  for (int band = 2; band >= 0; --band) {
    alpha = fmt::format("if(lt(X\\,{})\\,{}\\,{})", (band + 1) * 80,
                        static_cast<int>(testing::kRampAlphas[band] * 255 + 0.5), alpha);
  }
  const fs::path old_cutout = dir() / "old.mov";
  // No colour range is given for the alpha stream, which is the condition under test. The order of
  // the two maps matters: colour first and alpha second is what the preview graph reads as [1:v:0]
  // and [1:v:1].
  media::testing::run_real_ffmpeg(
      {"-f",
       "lavfi",
       "-i",
       "color=c=white:s=320x180:r=25:d=1,format=rgba,geq=r=255:g=255:b=255:a=" + alpha,
       "-filter_complex",
       "[0:v]split=2[c][a];[c]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p[fg];"
       "[a]alphaextract,format=gray[al]",
       "-map",
       "[fg]",
       "-map",
       "[al]",
       "-c:v",
       "libx264",
       "-crf:v:0",
       "16",
       "-crf:v:1",
       "10",
       "-pix_fmt:v:0",
       "yuv420p",
       "-pix_fmt:v:1",
       "gray",
       "-colorspace:v:0",
       "bt709",
       "-f",
       "mov",
       old_cutout.string()});
  const fs::path out = dir() / "old-preview.mp4";
  // Runs the graph directly, since the cut-out is made by hand and does not come from a matting
  // run. The black b-roll has to be the first input and the cut-out the second. The output is
  // encoded with a quantizer of 0, so a deviation comes from the graph or the stored cut-out and
  // not from this encoding.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=black:s=320x180:r=25:d=1", "-i", old_cutout.string(),
       "-filter_complex",
       preview_filter_graph(std::nullopt, "1.000", "25", 320, 180, media::FitMode::crop_center, 1),
       "-map", "[v]", "-c:v", "libx264", "-qp", "0", "-colorspace", "bt709", "-color_range", "tv",
       out.string()});
  const std::string frames = testing::decode_stream(out, 0, "rgb24");
  ASSERT_GE(frames.size(), std::size_t{320} * 180 * 3 * 13);
  const std::size_t frame = std::size_t{320} * 180 * 3 * 12;
  for (std::size_t band = 0; band < testing::kRampAlphas.size(); ++band) {
    const std::size_t at = frame + (std::size_t{90} * 320 + band * 80 + 40) * 3;
    // White over black makes green the alpha itself, without the subtraction of the test above. A
    // stretch from limited range would turn a grey of 64 into (64 − 16) · 255 / 219, about 56,
    // which is well outside the tolerance.
    EXPECT_NEAR(static_cast<unsigned char>(frames[at + 1]), testing::kRampAlphas[band] * 255, 3)
        << "alpha " << testing::kRampAlphas[band];
  }
}

// Both refusals have to come before the model is loaded or a file is written, because matting is
// the slow part of a preview.
TEST_F(MattePreviewTest, RequestsAreCheckedBeforeAnyMatting) {
  PreviewRequest request{.source_path = "clip.mp4",
                         .start = 0,
                         .end = 1,
                         .broll_path = "missing.mp4",
                         .zoom = std::nullopt,
                         .width = 1080,
                         .height = 1920,
                         .fit = std::nullopt};
  const auto missing = preview(request);
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message,
            "ไม่พบไฟล์ " + (project() / "missing.mp4").string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  // The b-roll exists from here on, so the size is the one thing left to refuse.
  request.broll_path = "broll.PNG";
  // 15 and 7681 lie one step outside 16 and 7680, the smallest and largest sides used in the size
  // test above.
  for (const std::uint32_t width : {15u, 7681u}) {
    request.width = width;
    const auto refused = preview(request);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "ขนาดวิดีโอไม่ถูกต้อง");
  }
  // Checked after the refusals together: none of them may have created the output folder.
  EXPECT_FALSE(fs::exists(project() / "matte"));
}

}  // namespace
}  // namespace zorvik::matte
