// Colours through every file the cards and covers write, with the real ffmpeg: saturated
// primaries and a brand colour, decoded as each file's own tags say, come back within 3 levels.
#include "cards/card_encode.hpp"
#include "cards/cards_test_support.hpp"
#include "core/subprocess.hpp"
#include "cover/clip_colour.hpp"
#include "cover/cover_files.hpp"
#include "cover/cover_frames.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::cards {
namespace {

namespace fs = std::filesystem;
using testing::CardsTest;

// Builds small one-colour videos and pictures, sends them through the card encoder, the cover bake
// and the frame grab, then has ffmpeg decode the middle pixel and compares it with the colour that
// went in. The fixture writes the inputs, either as raw RGBA frames pushed through a card session
// or as a tagged BT.709 clip, and free helpers read tags and pixels back through child processes.
// Pixels converted with one matrix and tagged with another come back shifted. The last test needs
// no files: it checks how a matrix and range are picked from a clip's tags and height.
constexpr std::uint32_t kW = 64;
constexpr std::uint32_t kH = 36;
// Inclusive and per channel: a wanted 198 accepts 195 to 201. That leaves room for lossy coding,
// while a mixed-up matrix moves saturated colours much further.
constexpr int kTolerance = 3;

struct Colour {
  const char* name;
  std::array<int, 3> rgb;
};
// Saturated colours expose a matrix mix-up: pure red stored as BT.709 but read as BT.601 comes
// back with red near 233. Grey would hide it, since both matrices leave grey alone. The alpha ramp
// test takes the brand colour by index 3, so the order matters.
constexpr Colour kColours[] = {
    {"red", {255, 0, 0}},
    {"green", {0, 255, 0}},
    {"blue", {0, 0, 255}},
    {"brand", {0x0f, 0x6f, 0xc6}},
};

// Gives the notation ffmpeg's color source takes, so the brand entry becomes 0x0f6fc6. Values must
// lie in 0 to 255 to fit the two-digit fields.
std::string hex(const std::array<int, 3>& rgb) {
  return fmt::format("0x{:02x}{:02x}{:02x}", rgb[0], rgb[1], rgb[2]);
}

// Waits for the program and returns its stdout, which may be raw pixels, hence the 64 MiB limit.
// ASSERT macros cannot be used in a function that returns a value, so a failure is recorded with
// EXPECT and the caller carries on with whatever text came, empty if there is no result.
std::string tool_output(const fs::path& program, std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = program.string();
  options.args = std::move(args);
  options.stdout_options = core::OutputOptions::captured(64u * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  EXPECT_TRUE(result && result->success()) << (result ? result->stderr_text : "not started");
  return result ? result->stdout_text : std::string();
}

// ffprobe's colour tags of the first video stream, "space/primaries/transfer".
std::string colour_tags(const fs::path& file) {
  const auto text = tool_output(
      media::testing::real_ffprobe(),
      {"-v", "error", "-select_streams", "v:0", "-show_entries",
       "stream=color_space,color_primaries,color_transfer", "-of", "json", file.string()});
  // An empty or malformed reply makes parse or at throw, which fails the test. A tag missing from
  // the reply reads as "?" and so cannot match bt709.
  const auto stream = nlohmann::json::parse(text).at("streams").at(0);
  return stream.value("color_space", "?") + "/" + stream.value("color_primaries", "?") + "/" +
         stream.value("color_transfer", "?");
}

// The middle pixel of frame `frame`, decoded by ffmpeg, which reads each file's tags.
std::array<int, 4> pixel(const fs::path& file, int frame, const char* pix_fmt, int channels) {
  // The comma inside eq() is escaped because a bare one would end the filter. Frames count from 0.
  const std::string bytes = tool_output(
      media::testing::real_ffmpeg(),
      {"-v", "error", "-i", file.string(), "-vf", fmt::format("select=eq(n\\,{})", frame),
       "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", pix_fmt, "pipe:1"});
  const auto probe = testing::probe_streams(file);
  const std::size_t w = probe.at(0).width;
  const std::size_t h = probe.at(0).height;
  EXPECT_EQ(bytes.size(), w * h * channels);
  std::array<int, 4> out{0, 0, 0, 255};
  // The size is probed from the file, so one helper serves 64x36 cards and 320x180 clips. For a
  // 64x36 RGBA card the middle pixel starts at byte (18 * 64 + 32) * 4 = 4736.
  const std::size_t at = ((h / 2) * w + w / 2) * channels;
  // Short output leaves the defaults in place instead of being read past its end. The cast matters
  // where char is signed: byte 0xc6 would otherwise read as -58, not 198.
  for (int c = 0; c < channels && at + c < bytes.size(); ++c) {
    out[c] = static_cast<unsigned char>(bytes[at + c]);
  }
  return out;
}

void expect_colour(const std::array<int, 4>& got, const std::array<int, 3>& want,
                   const std::string& what) {
  // Red, green and blue only; the alpha in got[3] is not compared.
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(got[c], want[c], kTolerance) << what << " channel " << c;
  }
}

class ColourTest : public CardsTest {
 protected:
  // Encodes a two-frame card with the session calls in order, begin, push, finish, and returns its
  // path. A non-empty alpha_row needs kW entries, one per column, and is repeated on every row; an
  // empty one means fully opaque.
  fs::path card(const Colour& colour, bool alpha, const std::string& alpha_row = {}) {
    const std::string rel = fmt::format("cards/{}.{}", colour.name, alpha ? "mov" : "mp4");
    const auto begun = cards_encode_begin({.project_dir = project().string(),
                                           .rel_path = rel,
                                           .width = kW,
                                           .height = kH,
                                           .fps = 30,
                                           .frames = 2,
                                           .alpha = alpha});
    EXPECT_TRUE(begun) << begun.error();
    std::string frame(std::size_t{kW} * kH * 4, '\0');
    for (std::size_t i = 0; i < frame.size(); i += 4) {
      // i counts bytes and a pixel takes four, so byte 260 belongs to pixel 65, which is column 1
      // of the second row.
      const std::size_t x = (i / 4) % kW;
      frame[i] = static_cast<char>(colour.rgb[0]);
      frame[i + 1] = static_cast<char>(colour.rgb[1]);
      frame[i + 2] = static_cast<char>(colour.rgb[2]);
      frame[i + 3] = static_cast<char>(alpha_row.empty() ? 255 : alpha_row[x]);
    }
    EXPECT_TRUE(cards_encode_push(*begun->session, std::nullopt, frame));
    // The session was opened for two frames, but this push passes 1 and an empty buffer instead of
    // a second picture.
    EXPECT_TRUE(cards_encode_push(*begun->session, 1, std::string_view()));
    const auto done = cards_encode_finish(*begun->session);
    EXPECT_TRUE(done) << done.error();
    return project() / rel;
  }

  // A clip of `rgb` written as the render writes clips: BT.709, limited range, tagged.
  fs::path bt709_clip(const std::string& name, const std::array<int, 3>& rgb) {
    fs::create_directories(project() / "render");
    const fs::path out = project() / "render" / name;
    // The scale filter converts the RGB source with the BT.709 matrix into limited range, and the
    // three colour options label the stream to match. Both are needed, since labels do not change
    // pixels and unlabelled pixels leave the reader guessing. The low CRF keeps coding loss small.
    media::testing::run_real_ffmpeg(
        {"-f",
         "lavfi",
         "-i",
         fmt::format("color=c={}:s=320x180:r=25:d=1,format=rgb24", hex(rgb)),
         "-f",
         "lavfi",
         "-i",
         "sine=d=1",
         "-vf",
         "scale=out_color_matrix=bt709:out_range=tv",
         "-pix_fmt",
         "yuv420p",
         "-colorspace",
         "bt709",
         "-color_primaries",
         "bt709",
         "-color_trc",
         "bt709",
         "-c:v",
         "libx264",
         "-crf",
         "12",
         "-c:a",
         "aac",
         "-shortest",
         out.string()});
    return out;
  }
};

TEST_F(ColourTest, CardsOpaqueAndWithAlphaKeepTheirColoursAndSayTheyAreBt709) {
  for (const auto& colour : kColours) {
    const fs::path mp4 = card(colour, false);
    // Decoding to RGB mainly follows the matrix and range, so wrong primaries or transfer could go
    // unseen in the pixel check; comparing the tags covers them.
    EXPECT_EQ(colour_tags(mp4), "bt709/bt709/bt709");
    expect_colour(pixel(mp4, 0, "rgb24", 3), colour.rgb, std::string("mp4 ") + colour.name);
    const fs::path mov = card(colour, true);
    EXPECT_EQ(colour_tags(mov), "bt709/bt709/bt709");
    expect_colour(pixel(mov, 0, "rgba", 4), colour.rgb, std::string("mov ") + colour.name);
  }
}

TEST_F(ColourTest, AnAlphaRampSurvivesTheCard) {
  std::string ramp(kW, '\0');
  for (std::uint32_t x = 0; x < kW; ++x) {
    // Spreads 0 to 255 over the columns: x = 32 gives 32 * 255 / 63 = 129, and the last column
    // exactly 255.
    ramp[x] = static_cast<char>(x * 255 / (kW - 1));
  }
  const fs::path mov = card(kColours[3], true, ramp);
  const std::string bytes = tool_output(media::testing::real_ffmpeg(),
                                        {"-v", "error", "-i", mov.string(), "-frames:v", "1", "-f",
                                         "rawvideo", "-pix_fmt", "rgba", "pipe:1"});
  ASSERT_EQ(bytes.size(), std::size_t{kW} * kH * 4);
  // Row 18 starts at byte 4608, and alpha is the fourth byte of each pixel. The size assertion
  // above must come first, because the loop indexes the buffer unchecked.
  const std::size_t row = (kH / 2) * kW * 4;
  for (std::uint32_t x = 0; x < kW; ++x) {
    EXPECT_NEAR(static_cast<unsigned char>(bytes[row + x * 4 + 3]),
                static_cast<unsigned char>(ramp[x]), 2)
        << x;
  }
}

TEST_F(ColourTest, ABakedCoverTakesTheClipsColourSpace) {
  for (const auto& colour : kColours) {
    bt709_clip("final.mp4", {128, 128, 128});
    const fs::path cover = project() / "render" / "cover.png";
    media::testing::run_real_ffmpeg(
        {"-f", "lavfi", "-i", fmt::format("color=c={}:s=64x64,format=rgb24", hex(colour.rgb)),
         "-frames:v", "1", "-y", cover.string()});
    // The clip runs at 25 frames a second, so 0.2 s of cover spans frames 0 to 4. Frame 0 must
    // therefore show the cover, and frame 10, at 0.4 s, the grey clip.
    const auto baked = cover::cover_bake({.project_dir = project().string(),
                                          .video = "render/final.mp4",
                                          .cover = cover.string(),
                                          .seconds = 0.2,
                                          .width = 320,
                                          .height = 180,
                                          .out_rel = "render/baked.mp4"});
    ASSERT_TRUE(baked) << baked.error().message << baked.error().detail.value_or("");
    const fs::path out = project() / "render" / "baked.mp4";
    EXPECT_EQ(colour_tags(out), "bt709/bt709/bt709");
    expect_colour(pixel(out, 0, "rgb24", 3), colour.rgb, std::string("bake ") + colour.name);
    // The clip's own frames after the cover stay as they were.
    expect_colour(pixel(out, 10, "rgb24", 3), {128, 128, 128}, "clip after the cover");
  }
}

TEST_F(ColourTest, CoverStillsAreInTheJpegsOwnSpace) {
  for (const auto& colour : kColours) {
    const fs::path clip = bt709_clip(fmt::format("{}.mp4", colour.name), colour.rgb);
    // JPEG files conventionally hold BT.601 at full range, while the clip is BT.709 at limited
    // range, so the grab has to convert. With the clip's values copied unchanged, the saturated
    // colours would miss the tolerance.
    const auto jpeg = cover::grab_frame(clip.string(), 0.5, 320, 2, std::chrono::seconds(60));
    ASSERT_TRUE(jpeg) << jpeg.error().message;
    const fs::path still = dir() / fmt::format("{}.jpg", colour.name);
    testing::write_file(still, *jpeg);
    expect_colour(pixel(still, 0, "rgb24", 3), colour.rgb, std::string("still ") + colour.name);
  }
}

TEST(ClipColour, TagsNameTheMatrixAndUntaggedClipsAreReadAsPlayersReadThem) {
  struct Case {
    const char* space;
    const char* range;
    unsigned height;
    const char* matrix;
    const char* out_range;
  };
  // A named space wins over the height: smpte170m at 1080 is still bt601. With an empty or unknown
  // space the height decides, 720 giving bt709 and 719 bt601. An empty range counts as tv, and
  // jpeg means the same as pc.
  const Case cases[] = {
      {"bt709", "tv", 480, "bt709", "tv"},
      {"smpte170m", "tv", 1080, "bt601", "tv"},
      {"bt470bg", "pc", 576, "bt601", "pc"},
      {"bt2020nc", "tv", 2160, "bt2020", "tv"},
      {"", "", 720, "bt709", "tv"},
      {"", "", 719, "bt601", "tv"},
      {"unknown", "jpeg", 1080, "bt709", "pc"},
  };
  for (const auto& c : cases) {
    const auto colour = media::colour_from_tags(c.space, c.range, c.height);
    EXPECT_EQ(colour.matrix, c.matrix) << c.space << " " << c.height;
    EXPECT_EQ(colour.range, c.out_range) << c.space << " " << c.range;
  }
}

}  // namespace
}  // namespace zorvik::cards
