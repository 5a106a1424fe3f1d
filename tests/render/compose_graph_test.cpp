// The composition: the overlay graph's texts for the cases that decide its shape, and a real
// render whose captions, keywords, logos, b-roll and freeze card land only inside their boxes
// and their times (pixel probes of the decoded output).
#include "render/compose_graph.hpp"
#include "media/ffmpeg_input.hpp"
#include "render/compose_pass.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::run_real_ffmpeg;
using testing::RenderTest;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

ComposePlan plan_at(double fps) {
  ComposePlan plan;
  plan.fps = fps;
  return plan;
}

// The plan drawn on a picture of width×height, cut-out speakers cropped to it.
ComposePlan sized(ComposePlan plan, std::uint32_t width, std::uint32_t height) {
  plan.width = width;
  plan.height = height;
  plan.fit = media::FitMode::crop_center;
  return plan;
}

OverlayLayer layer_of(const Overlay* overlay, std::size_t input,
                      std::optional<std::size_t> matte_input = std::nullopt) {
  OverlayLayer layer;
  layer.overlay = overlay;
  layer.input = input;
  layer.has_matte = matte_input.has_value();
  layer.matte_input = matte_input.value_or(0);
  return layer;
}

Overlay broll(double start, double duration) {
  Overlay overlay;
  overlay.file = "b.mp4";
  overlay.kind = OverlayKind::broll;
  overlay.start_in_output = start;
  overlay.duration = duration;
  return overlay;
}

TEST(ComposeGraph, NothingOverTheBody) {
  EXPECT_EQ(compose_overlay_graph({}, sized(plan_at(30), 160, 90)), "[0:v]format=yuv420p[vout]");
}

TEST(ComposeGraph, BrollPlacementZoomAndSpeed) {
  Overlay placed = broll(1, 2);
  placed.w = 640;
  placed.x = 20;
  placed.y = -10;
  const ComposePlan plan = plan_at(30);
  const std::string graph = compose_overlay_graph({layer_of(&placed, 1)}, sized(plan, 1080, 1920));
  // Which frames it covers is seen in the output (frame_exact_test.cpp).
  EXPECT_TRUE(contains(graph, ",scale=640:-2,setsar=1[b0];")) << graph;
  EXPECT_TRUE(contains(graph, "[0:v][b0]overlay=20:-10:")) << graph;
  EXPECT_FALSE(contains(graph, "crop=")) << graph;

  // With a speaker cut-out and no zoom of its own, the picture is zoomed by 1.15 after the
  // speaker is laid on it; the same b-roll without `matteOf` is not zoomed.
  Overlay matted = broll(0, 2);
  matted.matte_of = MatteRef{.source = "s1", .start = 0, .end = 2};
  ComposePlan fitted = sized(plan, 1080, 1920);
  fitted.fit = media::FitMode::fit;
  ComposePlan looked = fitted;
  looked.speaker_look = "eq=contrast=1.1";
  const std::string with_matte = compose_overlay_graph({layer_of(&matted, 1, 2)}, looked);
  EXPECT_TRUE(contains(with_matte, "[2:v:0]eq=contrast=1.1,setsar=1[cc0]")) << with_matte;
  EXPECT_TRUE(contains(with_matte,
                       "[2:v:1]extractplanes=y[ca0];[cc0][ca0]alphamerge,trim=duration=2,"
                       "setpts=PTS-STARTPTS,scale=1080:1920:force_original_aspect_"
                       "ratio=decrease"))
      << with_matte;
  EXPECT_TRUE(contains(with_matte,
                       "[cb0][cf0]overlay=0:0:format=auto,scale=1242:2208,"
                       "crop=1080:1920,"))
      << with_matte;
  const Overlay plain = broll(0, 2);
  EXPECT_FALSE(contains(compose_overlay_graph({layer_of(&plain, 1)}, fitted), "scale=1242:2208"));

  EXPECT_EQ(speed_filter(2, OverlaySpeed::ramp, 30),
            "setpts=PTS-STARTPTS,setpts='if(lt(T,1.4),T/2,if(lt(T,1.6),0.7+(T-1.4),"
            "0.9+(T-1.6)*2))/TB',fps=30,");
  EXPECT_EQ(speed_filter(2, OverlaySpeed::slow, 0), "setpts=PTS-STARTPTS,setpts=2*(PTS-STARTPTS),");
  EXPECT_EQ(speed_filter(2, std::nullopt, 30), "");
}

TEST(ComposeGraph, FaceBubbleGeometry) {
  Overlay overlay = broll(0, 2);
  overlay.bubble = FaceBubble{};
  ComposePlan plan = plan_at(30);
  plan.bubble_inputs = {{0, 2}};
  const auto graph = [&] {
    return compose_overlay_graph({layer_of(&overlay, 1)}, sized(plan, 1080, 1920));
  };
  // Default size 0.34 on 1080×1920: a 368-pixel disc on a 420-pixel canvas at 637, 147.
  std::string text = graph();
  EXPECT_TRUE(contains(text, "[2:v]setpts=PTS-STARTPTS,crop=648:648:216:444,scale=420:420,"))
      << text;
  EXPECT_TRUE(contains(text, "st(0,184*(1+2.70158*pow(clip(T/0.22,0,1)-1,3)"));
  EXPECT_TRUE(contains(text, "[v0][fb0]overlay=637:147:format=auto:"));
  // 0.9 is drawn as 0.5 (a 540-pixel disc).
  overlay.bubble->size = 0.9;
  text = graph();
  EXPECT_TRUE(contains(text, "st(0,270*")) << text;
  // No input for it: no bubble.
  plan.bubble_inputs.clear();
  EXPECT_FALSE(contains(graph(), "[fb0]"));
}

TEST(ComposeGraph, FreezeHoldsItsFrame) {
  ComposePlan plan = plan_at(30);
  FreezeSpan freeze;
  freeze.start_frame = 90;
  freeze.frame_count = 12;
  freeze.punch = false;
  freeze.flash = false;
  plan.freezes = {freeze};
  EXPECT_EQ(compose_overlay_graph({}, sized(plan, 160, 90)),
            "[0:v]select='not(between(n,91,101))',fps=30[frz];[frz]format=yuv420p[vout]");
  // With the body's length known the held picture is cut to it, whatever end its input reports.
  plan.body_frames = 300;
  EXPECT_EQ(compose_overlay_graph({}, sized(plan, 160, 90)),
            "[0:v]tpad=stop_mode=clone:stop=1,select='not(between(n,91,101))',fps=30,"
            "trim=end_frame=300[frz];[frz]format=yuv420p[vout]");
}

// The sound side's slot: its inputs come right after the body and the picture's after them; its
// statements follow the overlay graph and pick up its pad; its maps and length are used.
TEST(ComposePass, TheSoundSideFillsItsSlot) {
  Edl edl = testing::plain_edl({{"s1", "/v/a.mp4"}}, {{"s1", 0, 2}}, 160, 90, 25);
  Overlay picture = broll(0.5, 1);
  picture.file = "/v/b.png";
  PicturePlan plan;
  plan.broll.push_back(BrollEntry{.overlay = &picture,
                                  .file = "/v/b.png",
                                  .still = true,
                                  .pre_scale = std::nullopt,
                                  .matte = std::nullopt,
                                  .format_name = std::nullopt});
  const ComposeContext context{.edl = &edl,
                               .project_dir = "/p",
                               .work_dir = "/p/.render/j",
                               .out = "/o/clip.part.mp4",
                               .encoder = {},
                               .loudnorm = true,
                               .measure = std::nullopt,
                               .cancel = core::CancelFlag(),
                               .body_picture = nullptr};
  const ComposeSound sound{
      .mode = ComposeSoundMode::graph,
      .inputs = {"-stream_loop", "-1", "-t", "3.000", "-i", "file:/m.mp3", "-i", "file:/intro.mp4"},
      .parts = {"[vout]null[vbody]", "[x][vbody]concat[vcat][aout]"},
      .picture = "[vcat]",
      .total_duration = 3.5};
  EXPECT_EQ(composed_picture_pad(PicturePlan{}, true), "[vout]");
  EXPECT_EQ(composed_picture_pad(PicturePlan{}, false), std::nullopt);
  const auto args = compose_pass_args(plan, sound, context);
  ASSERT_TRUE(args) << args.error().message;
  const std::string text = fmt::format("{}", fmt::join(*args, " "));
  EXPECT_TRUE(contains(text, fmt::format("-protocol_whitelist file -f mov -i "
                                         "file:/p/.render/j/base.mov -stream_loop -1 -t 3.000 -i "
                                         "file:/m.mp3 -i file:/intro.mp4 -loop 1 -framerate 25 -t "
                                         "1.040 -protocol_whitelist file -format_whitelist {} -i "
                                         "file:/v/b.png -filter_complex [3:v]settb=AVTB,setpts=",
                                         media::kMediaDemuxers)))
      << text;
  EXPECT_TRUE(contains(text,
                       "[v0]format=yuv420p[vout];[vout]null[vbody];[x][vbody]concat[vcat]"
                       "[aout] -map [vcat] -map [aout] -c:v libx264"))
      << text;
  EXPECT_TRUE(text.ends_with(
      "-c:a aac -b:a 192k -ar 48000 -ac 2 -t 3.500 -movflags +faststart file:/o/clip.part.mp4"))
      << text;

  // A separate mix: no sound here, the output's length.
  const ComposeSound separate{.mode = ComposeSoundMode::separate,
                              .inputs = {},
                              .parts = {},
                              .picture = std::nullopt,
                              .total_duration = 2};
  const auto silent = compose_pass_args(PicturePlan{}, separate, context);
  ASSERT_TRUE(silent);
  EXPECT_TRUE(fmt::format("{}", fmt::join(*silent, " "))
                  .ends_with("-map 0:v:0 -an -c:v copy -t 2.000 -movflags +faststart "
                             "file:/o/clip.part.mp4"));
}

// A clip of one colour with a tone.
fs::path solid_clip(const fs::path& file, const std::string& colour, double seconds) {
  run_real_ffmpeg({"-f", "lavfi", "-i",
                   fmt::format("color=c={}:s=160x90:r=25:d={}", colour, seconds), "-f", "lavfi",
                   "-i", fmt::format("sine=frequency=440:duration={}", seconds), "-c:v", "libx264",
                   "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", file.string()});
  return file;
}

fs::path png(const fs::path& file, const std::string& source) {
  run_real_ffmpeg({"-f", "lavfi", "-i", source, "-frames:v", "1", file.string()});
  return file;
}

Overlay layer(const fs::path& file, OverlayKind kind, double start, double duration) {
  Overlay overlay;
  overlay.file = file.string();
  overlay.kind = kind;
  overlay.start_in_output = start;
  overlay.duration = duration;
  return overlay;
}

// Within 50 per channel: the layers' RGB is turned into YUV with BT.601 weights while the output
// is read back as BT.709, which moves a pure green to about 213.
bool near_colour(const std::array<int, 3>& pixel, const std::array<int, 3>& colour) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - colour[i]) > 50) {
      return false;
    }
  }
  return true;
}

TEST_F(RenderTest, LayersOnlyInsideTheirBoxesAndTimes) {
  const auto body = solid_clip(dir() / "blue.mp4", "blue", 2);
  Edl edl = testing::plain_edl({{"s1", body}}, {{"s1", 0, 2}}, 160, 90, 25);
  edl.audio.loudnorm = false;
  // A caption drawn at its place (redrawn onto the frame), 0.4 to 0.8 s.
  Overlay caption =
      layer(png(dir() / "cap.png", "color=c=red:s=40x20"), OverlayKind::caption, 0.4, 0.4);
  caption.x = 10;
  caption.y = 10;
  // A keyword already drawn on a full transparent frame (listed as it is), 1.2 to 1.6 s.
  const Overlay keyword = layer(png(dir() / "kw.png",
                                    "color=c=black@0:s=160x90,format=rgba,geq=r=255:g=255:b=0:"
                                    "a='255*between(X,100,139)*between(Y,10,29)'"),
                                OverlayKind::keyword, 1.2, 0.4);
  // A b-roll picture scaled into a box, 1.0 to 1.4 s.
  Overlay picture =
      layer(png(dir() / "green.png", "color=c=lime:s=32x32"), OverlayKind::broll, 1.0, 0.4);
  picture.x = 90;
  picture.y = 50;
  picture.w = 60;
  picture.h = 30;
  // A logo at its own size, 0.2 to 1.8 s.
  Overlay logo =
      layer(png(dir() / "logo.png", "color=c=white:s=20x20"), OverlayKind::logo, 0.2, 1.6);
  logo.x = 130;
  logo.y = 60;
  edl.overlays = {caption, keyword, picture, logo};
  const fs::path out = project() / "layers.mp4";
  // With the debug switch the composition's arguments go to the standard error first.
  const media::testing::ScopedEnv debug("ZV_RENDER_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::preview, .keep_temp = false},
          .job_id = "render-layers"},
      project(), testing::job_context("render-layers"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  const auto printed = said.find("COMPOSE ARGS: [\"-hide_banner\",\"-nostdin\",\"-y\"");
  ASSERT_NE(printed, std::string::npos) << said;
  EXPECT_NE(said.find("\"-filter_complex\",\"[1:v]settb=AVTB,setpts=PTS-STARTPTS+", printed),
            std::string::npos)
      << said;
  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 50u);
  const std::array<int, 3> blue{0, 0, 255};
  const std::array<int, 3> red{255, 0, 0};
  const std::array<int, 3> yellow{255, 255, 0};
  const std::array<int, 3> green{0, 255, 0};
  const std::array<int, 3> white{255, 255, 255};
  struct Probe {
    std::size_t frame;
    std::uint32_t x;
    std::uint32_t y;
    std::array<int, 3> colour;
    const char* what;
  };
  const Probe probes[] = {
      {5, 30, 20, blue, "caption before its time"},
      {15, 30, 20, red, "caption inside its box and time"},
      {15, 70, 40, blue, "caption outside its box"},
      {22, 30, 20, blue, "caption after its time"},
      {35, 120, 20, yellow, "keyword inside"},
      {25, 120, 20, blue, "keyword before"},
      {42, 120, 20, blue, "keyword after"},
      {30, 120, 65, green, "b-roll inside its box"},
      {30, 80, 65, blue, "b-roll left of its box"},
      {40, 120, 65, blue, "b-roll after its time"},
      {10, 140, 70, white, "logo inside"},
      {2, 140, 70, blue, "logo before"},
      {47, 140, 70, blue, "logo after"},
  };
  for (const auto& probe : probes) {
    const auto pixel = frames.pixel(probe.frame, probe.x, probe.y);
    EXPECT_TRUE(near_colour(pixel, probe.colour))
        << probe.what << ": " << pixel[0] << "," << pixel[1] << "," << pixel[2];
  }
}

TEST_F(RenderTest, FaceBubbleSpeedRampAndHookRender) {
  const auto body = solid_clip(dir() / "red.mp4", "red", 2);
  const auto moving = media::testing::make_clip(
      dir() / "moving.mp4", {.width = 160, .height = 90, .seconds = 2, .rate = 25});
  Edl edl = testing::plain_edl({{"s1", body}}, {{"s1", 0, 2}}, 160, 90, 25);
  edl.audio.loudnorm = false;
  Overlay ramped = layer(moving, OverlayKind::broll, 0, 1);
  ramped.speed = OverlaySpeed::ramp;
  Overlay bubbled =
      layer(png(dir() / "green.png", "color=c=lime:s=160x90"), OverlayKind::broll, 1, 1);
  bubbled.bubble = FaceBubble{};
  const Overlay hook = layer(png(dir() / "hook.png",
                                 "color=c=black@0:s=160x90,format=rgba,geq=r=255:g=255:b=255:"
                                 "a='255*lt(X,20)*gt(Y,70)'"),
                             OverlayKind::hook, 0, 2);
  edl.overlays = {ramped, bubbled, hook};
  const fs::path out = project() / "bubble.mp4";
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = false},
          .job_id = "render-bubble"},
      project(), testing::job_context("render-bubble"));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 50u);
  // Over the green b-roll, once the bubble has opened, the speaker shows in its disc in the
  // top-right corner (a 30-pixel disc on a 34-pixel canvas at 121, 6).
  EXPECT_TRUE(near_colour(frames.pixel(40, 138, 23), {255, 0, 0}));
  EXPECT_TRUE(near_colour(frames.pixel(40, 80, 60), {0, 255, 0}));
  EXPECT_TRUE(near_colour(frames.pixel(40, 10, 80), {255, 255, 255}));
  EXPECT_FALSE(near_colour(frames.pixel(10, 80, 45), {255, 0, 0}));
}

// With an intro the sound side joins the composed picture between the bumpers: the layers keep
// their body times, shifted by the intro in the output.
TEST_F(RenderTest, LayersOverTheBodyBetweenBumpers) {
  const auto body = solid_clip(dir() / "blue.mp4", "blue", 2);
  Edl edl = testing::plain_edl({{"s1", body}}, {{"s1", 0, 2}}, 160, 90, 25);
  edl.audio.loudnorm = false;
  edl.intro =
      Bumper{.file = png(dir() / "intro.png", "color=c=lime:s=160x90").string(), .duration = 0.6};
  Overlay caption =
      layer(png(dir() / "cap.png", "color=c=red:s=40x20"), OverlayKind::caption, 0.2, 0.4);
  caption.x = 10;
  caption.y = 10;
  edl.overlays = {caption};
  edl.transitions.push_back({1.0, TransitionKind::fadewhite, TransitionStrength::subtle});
  const fs::path out = project() / "bumpered.mp4";
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::preview, .keep_temp = false},
          .job_id = "render-bumpered"},
      project(), testing::job_context("render-bumpered"));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_DOUBLE_EQ(result->intro_duration, 0.6);
  EXPECT_NEAR(result->duration, 2.6, 0.05);
  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 65u);
  EXPECT_TRUE(near_colour(frames.pixel(5, 30, 20), {0, 255, 0}));        // the intro
  EXPECT_TRUE(near_colour(frames.pixel(17, 30, 20), {0, 0, 255}));       // body, caption not yet
  EXPECT_TRUE(near_colour(frames.pixel(25, 30, 20), {255, 0, 0}));       // body 0.4 s: the caption
  EXPECT_TRUE(near_colour(frames.pixel(25, 100, 60), {0, 0, 255}));      // outside its box
  EXPECT_TRUE(near_colour(frames.pixel(40, 100, 60), {255, 255, 255}));  // the fade to white
  EXPECT_TRUE(near_colour(frames.pixel(60, 100, 60), {0, 0, 255}));
}

TEST_F(RenderTest, FreezeHoldsThePictureAndShowsItsCard) {
  const auto clip = media::testing::make_clip(
      dir() / "source.mp4", {.width = 160, .height = 90, .seconds = 2, .rate = 25});
  Edl edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 2}}, 160, 90, 25);
  edl.audio.loudnorm = false;
  Freeze freeze;
  freeze.at = 0.8;
  freeze.duration = 0.4;
  freeze.punch = false;
  freeze.flash = false;
  freeze.image = png(dir() / "card.png",
                     "color=c=black@0:s=160x90,format=rgba,geq=r=255:g=0:b=0:"
                     "a='255*lt(X,40)*lt(Y,30)'")
                     .string();
  edl.freezes.push_back(freeze);
  const fs::path out = project() / "freeze.mp4";
  const auto result = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = out.string(),
          .options = RenderOptions{.quality = RenderQuality::preview, .keep_temp = false},
          .job_id = "render-freeze"},
      project(), testing::job_context("render-freeze"));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  const auto frames = testing::decode_rgb(out);
  ASSERT_EQ(frames.count(), 50u);
  // Frames 20 to 29 all show frame 20 (below the card); before and after, the picture moves.
  for (std::size_t f = 21; f < 30; ++f) {
    EXPECT_LT(frames.difference(frames, f, 20, 40), 1.0) << "frame " << f;
  }
  EXPECT_GT(frames.difference(frames, 19, 20, 40), 1.0);
  EXPECT_GT(frames.difference(frames, 35, 20, 40), 1.0);
  // The card shows over the held frames only.
  EXPECT_TRUE(near_colour(frames.pixel(27, 20, 15), {255, 0, 0}));
  EXPECT_FALSE(near_colour(frames.pixel(35, 20, 15), {255, 0, 0}));
  EXPECT_FALSE(near_colour(frames.pixel(15, 20, 15), {255, 0, 0}));
}

// A b-roll layer ends its overlay's stream at the start of the body's last frame; a freeze
// after it must still give the picture every frame the sound lasts.
TEST_F(RenderTest, FreezeAfterBrollKeepsEveryFrame) {
  const auto body = solid_clip(dir() / "blue.mp4", "blue", 3);
  const auto cutaway = solid_clip(dir() / "green.mp4", "lime", 1);
  Edl edl = testing::plain_edl({{"s1", body}}, {{"s1", 0, 3}}, 160, 90, 25);
  Freeze freeze;
  freeze.at = 1.6;
  freeze.duration = 0.4;
  edl.freezes.push_back(freeze);
  edl.overlays = {layer(cutaway, OverlayKind::broll, 0.4, 0.6)};
  // Both the body's own sound and a separate mix (music) put the sound's length on the file.
  for (const bool mixed : {false, true}) {
    SCOPED_TRACE(mixed ? "separate mix" : "body sound");
    if (mixed) {
      edl.music = Music{};
      edl.music->file = body.string();
      edl.music->gain = 0.5;
    }
    const fs::path out = project() / (mixed ? "mixed.mp4" : "plain.mp4");
    const std::string job = mixed ? "render-broll-freeze-mix" : "render-broll-freeze";
    const auto result = media_render(
        MediaRenderRequest{
            .project_dir = project().string(),
            .edl = edl,
            .out_path = out.string(),
            .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = false},
            .job_id = job},
        project(), testing::job_context(job));
    ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
    EXPECT_EQ(testing::decoded_frame_count(out), 75u);
    EXPECT_NEAR(testing::stream_facts(out).duration, 3.0, 0.05);
  }
}

}  // namespace
}  // namespace zorvik::render
