// Every writer that turns RGB(A) pictures into YUV video, made with the real ffmpeg from four
// bands of red, green, blue and a brand blue, and decoded as its output's own tags say: each band
// comes back within 3 levels, and a stored alpha plane read back through its door within 3. The
// render of a video source, whatever matrix it was made in, comes back within 3 of the source
// decoded as its own tags say.
// Cards, covers and their stills are held the same way by the cards' colour test, the recording's
// poster by the recording test.
#include "broll/motion_clip.hpp"
#include "core/subprocess.hpp"
#include "matte/matte_ffmpeg_args.hpp"
#include "media/colour_space.hpp"
#include "media/media_fixtures.hpp"
#include "media/proxy_make.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"
#include "screenrec/layout.hpp"
#include "screenrec/recording.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::array<int, 3>, 4> kBands = {{
    {255, 0, 0},
    {0, 255, 0},
    {0, 0, 255},
    {0x0f, 0x6f, 0xc6},
}};
constexpr std::array<int, 4> kAlphas = {255, 230, 64, 26};

// A picture of the four bands side by side, each a quarter of `width`.
fs::path bands_picture(const fs::path& file, std::uint32_t width, std::uint32_t height) {
  std::string graph;
  for (std::size_t b = 0; b < kBands.size(); ++b) {
    graph += fmt::format("color=c=0x{:02x}{:02x}{:02x}:s={}x{},format=rgb24[b{}];", kBands[b][0],
                         kBands[b][1], kBands[b][2], width / 4, height, b);
  }
  graph += "[b0][b1][b2][b3]hstack=inputs=4";
  testing::run_real_ffmpeg(
      {"-filter_complex", graph, "-frames:v", "1", "-q:v", "2", file.string()});
  return file;
}

// The same bands as raw RGBA, band b with alpha kAlphas[b], `frames` times.
std::string bands_rgba(std::uint32_t width, std::uint32_t height, int frames) {
  std::string frame;
  frame.reserve(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t b = x * 4 / width;
      for (const int c : {kBands[b][0], kBands[b][1], kBands[b][2], kAlphas[b]}) {
        frame.push_back(static_cast<char>(c));
      }
    }
  }
  std::string all;
  for (int i = 0; i < frames; ++i) {
    all += frame;
  }
  return all;
}

std::string run_tool(const fs::path& program, std::vector<std::string> args,
                     std::string stdin_data = {}) {
  core::SubprocessOptions options;
  options.program = program.string();
  options.args = std::move(args);
  if (!stdin_data.empty()) {
    options.stdin_mode = core::StdinMode::data;
    options.stdin_data = std::move(stdin_data);
  }
  options.stdout_options = core::OutputOptions::captured(256u * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured();
  const auto ran = core::run(std::move(options));
  EXPECT_TRUE(ran && ran->success()) << (ran ? ran->stderr_text : "not started");
  return ran ? ran->stdout_text : std::string();
}

// The middle row of frame 0 of video stream 0, as the decoder turns it by the stream's tags into
// RGB, three bytes a pixel.
std::string middle_row(const fs::path& file) {
  return run_tool(testing::real_ffmpeg(),
                  {"-v", "error", "-i", file.string(), "-map", "0:v:0", "-frames:v", "1", "-vf",
                   "crop=iw:2:0:ih/2,format=rgb24", "-f", "rawvideo", "pipe:1"});
}

// The middle row of frame 0 of the alpha plane in video stream 1, read through its door, one
// byte a pixel.
std::string middle_alpha_row(const fs::path& file) {
  return run_tool(testing::real_ffmpeg(),
                  {"-v", "error", "-i", file.string(), "-map", "0:v:1", "-frames:v", "1", "-vf",
                   alpha_plane_filter() + ",crop=iw:2:0:ih/2", "-f", "rawvideo", "pipe:1"});
}

// The colour at x in a row from `middle_row`.
std::array<int, 3> at(const std::string& row, std::uint32_t x) {
  std::array<int, 3> rgb{-1, -1, -1};
  for (std::size_t c = 0; c < 3 && x * 3 + c < row.size(); ++c) {
    rgb[c] = static_cast<unsigned char>(row[x * 3 + c]);
  }
  return rgb;
}

struct Member {
  const char* name;
  // Makes the output in `dir` and answers it with the band middles' x and its width.
  std::function<fs::path(const fs::path& dir)> make;
  std::array<std::uint32_t, 4> middles;
  bool alpha_plane = false;  // stream 1 holds kAlphas
  // A video source the output is compared with, decoded as its own tags say, at these x; without
  // one the output is compared with kBands.
  fs::path source = {};
  std::array<std::uint32_t, 4> source_middles = {};
};

class ColourKind : public render::testing::RenderTest {
 protected:
  // The final render of a BT.709 grey clip with the bands picture laid over the whole frame as
  // an overlay of `kind`.
  fs::path render_with_picture(render::OverlayKind kind, const std::string& name) {
    const fs::path clip = dir() / "grey.mp4";
    testing::run_real_ffmpeg({"-f",           "lavfi",
                              "-i",           "color=c=gray:s=320x180:r=25:d=1,format=rgb24",
                              "-f",           "lavfi",
                              "-i",           "sine=d=1",
                              "-vf",          bt709_yuv_filter(),
                              "-colorspace",  "bt709",
                              "-color_range", "tv",
                              "-c:v",         "libx264",
                              "-c:a",         "aac",
                              "-shortest",    clip.string()});
    const fs::path picture = bands_picture(dir() / (name + ".png"), 320, 180);
    render::Overlay layer;
    layer.file = picture.string();
    layer.kind = kind;
    layer.start_in_output = 0;
    layer.duration = 1;
    layer.x = 0;
    layer.y = 0;
    layer.w = 320u;
    layer.h = 180u;
    return render_clip(clip, {layer}, name);
  }

  // The final render at 320×180 of the first second of `clip`, with `overlays`.
  fs::path render_clip(const fs::path& clip, std::vector<render::Overlay> overlays,
                       const std::string& name) {
    render::Edl edl = render::testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 320, 180, 25);
    edl.audio.loudnorm = false;
    edl.overlays = std::move(overlays);
    // The render writes only inside its project (or where a save dialog pointed).
    const fs::path out = project() / (name + ".mp4");
    const auto events = std::make_shared<render::testing::ProgressSink>();
    const auto result = render::media_render(
        render::MediaRenderRequest{
            .project_dir = project().string(),
            .edl = edl,
            .out_path = out.string(),
            .options =
                render::RenderOptions{.quality = render::RenderQuality::final, .keep_temp = false},
            .job_id = "render-" + name},
        project(), render::testing::job_context("render-" + name, events));
    EXPECT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
    return out;
  }
};

TEST_F(ColourKind, EveryWriterOfRgbIntoYuvKeepsTheColoursItsTagsName) {
  // Camera files of one second made from the bands: SD in BT.601 with its tags and without any
  // (which players read as BT.601 below 720 lines), HD in BT.709.
  const auto camera_file = [this](const std::string& name, std::uint32_t width,
                                  std::uint32_t height, const std::string& convert,
                                  const std::vector<std::string>& tags) {
    const fs::path picture = bands_picture(dir() / (name + ".png"), width, height);
    const fs::path file = dir() / (name + ".mp4");
    std::vector<std::string> args = {
        "-loop", "1",        "-framerate", "25", "-i",  picture.string(), "-f", "lavfi",
        "-i",    "sine=d=1", "-t",         "1",  "-vf", convert};
    args.insert(args.end(), tags.begin(), tags.end());
    args.insert(args.end(), {"-c:v", "libx264", "-crf", "12", "-c:a", "aac", file.string()});
    testing::run_real_ffmpeg(args);
    return file;
  };
  const fs::path sd_tagged =
      camera_file("sd-tagged-source", 640, 360, yuv_filter("bt601", "tv", "yuv420p"),
                  {"-colorspace", "smpte170m", "-color_primaries", "smpte170m", "-color_trc",
                   "smpte170m", "-color_range", "tv"});
  const fs::path sd_untagged =
      camera_file("sd-untagged-source", 640, 360, yuv_filter("bt601", "tv", "yuv420p"), {});
  const fs::path hd = camera_file("hd-source", 1280, 720, bt709_yuv_filter(), bt709_tag_args());
  const Member members[] = {
      {"screen recording",
       [](const fs::path& dir) {
         const fs::path page = bands_picture(dir / "page.jpg", 1280, 720);
         // A wholly transparent card of the output size: the page shows through.
         const fs::path card = dir / "card.png";
         testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=black@0:s=1920x1080,format=rgba",
                                   "-frames:v", "1", card.string()});
         const fs::path out = dir / "recording.mp4";
         std::string frames;
         const std::string jpeg = [&] {
           std::ifstream in(page, std::ios::binary);
           return std::string(std::istreambuf_iterator<char>(in), {});
         }();
         for (int i = 0; i < 3; ++i) {
           frames += jpeg;
         }
         run_tool(testing::real_ffmpeg(),
                  screenrec::build_encoder_args(
                      screenrec::record_layout(screenrec::LayoutKind::desktop), 30, card, out),
                  frames);
         return out;
       },
       // The page's quarters of 320 pixels are drawn 1.2 times larger from x = 192.
       {192 + 192, 192 + 576, 192 + 960, 192 + 1344}},
      {"cut-out colour and alpha",
       [](const fs::path& dir) {
         const fs::path out = dir / "cutout.mov";
         run_tool(testing::real_ffmpeg(), matte::matte_encode_args(320, 180, 25, out),
                  bands_rgba(320, 180, 3));
         return out;
       },
       {40, 120, 200, 280},
       true},
      {"b-roll photo as a motion clip",
       [](const fs::path& dir) {
         const fs::path photo = bands_picture(dir / "photo.png", 1280, 720);
         const fs::path out = dir / "motion.mp4";
         testing::run_real_ffmpeg(broll::motion_clip_args(photo, out, 320, 180));
         return out;
       },
       // Frame 0 is the whole photo; the zoom into its centre has not begun.
       {40, 120, 200, 280}},
      {"proxy of a picture",
       [](const fs::path& dir) {
         const fs::path photo = bands_picture(dir / "still.png", 320, 180);
         MediaInfo info;
         info.path = photo.string();
         info.width = 320;
         info.height = 180;
         info.duration = 1;
         info.fps = 25;
         info.has_video = true;
         const fs::path out = dir / "proxy.mp4";
         auto args = proxy_encode_args(photo, info, ProxyTier::full, {}, false, out);
         testing::run_real_ffmpeg(std::vector<std::string>(args.begin(), args.end()));
         return out;
       },
       {40, 120, 200, 280}},
      {"final render: a logo picture",
       [this](const fs::path&) { return render_with_picture(render::OverlayKind::logo, "logo"); },
       {40, 120, 200, 280}},
      {"final render: a b-roll picture",
       [this](const fs::path&) { return render_with_picture(render::OverlayKind::broll, "broll"); },
       {40, 120, 200, 280}},
      {"final render of a BT.601 SD source",
       [&](const fs::path&) { return render_clip(sd_tagged, {}, "sd-tagged"); },
       {40, 120, 200, 280},
       false,
       sd_tagged,
       {80, 240, 400, 560}},
      {"final render of an untagged SD source",
       [&](const fs::path&) { return render_clip(sd_untagged, {}, "sd-untagged"); },
       {40, 120, 200, 280},
       false,
       sd_untagged,
       {80, 240, 400, 560}},
      {"final render of a BT.709 HD source",
       [&](const fs::path&) { return render_clip(hd, {}, "hd"); },
       {40, 120, 200, 280},
       false,
       hd,
       {160, 480, 800, 1120}},
  };
  for (const auto& member : members) {
    SCOPED_TRACE(member.name);
    const fs::path out = member.make(dir());
    const std::string row = middle_row(out);
    const std::string source_row =
        member.source.empty() ? std::string() : middle_row(member.source);
    for (std::size_t b = 0; b < kBands.size(); ++b) {
      const auto got = at(row, member.middles[b]);
      const auto want =
          member.source.empty() ? kBands[b] : at(source_row, member.source_middles[b]);
      for (std::size_t c = 0; c < 3; ++c) {
        EXPECT_NEAR(got[c], want[c], 3) << "band " << b << " channel " << c;
      }
    }
    if (member.alpha_plane) {
      const std::string alpha = middle_alpha_row(out);
      ASSERT_GE(alpha.size(), 320u);
      for (std::size_t b = 0; b < kAlphas.size(); ++b) {
        EXPECT_NEAR(static_cast<unsigned char>(alpha[member.middles[b]]), kAlphas[b], 3)
            << "alpha of band " << b;
      }
    }
  }
}

}  // namespace
}  // namespace zorvik::media
