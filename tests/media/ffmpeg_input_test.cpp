#include "media/ffmpeg_input.hpp"

#include "core/checked_file.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/media_fixtures.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::MediaTest;

// The format ffprobe reads `input` as, or nothing when it refuses.
std::optional<std::string> probed_format(const InputArgs& input,
                                         const std::vector<int>& passed_files = {}) {
  FfmpegRun run;
  run.passed_files = passed_files;
  run.program = testing::real_ffprobe();
  run.args = ffprobe_base_args();
  run.args.insert(run.args.end(), input.begin(), input.end());
  run.args.emplace_back("-show_format");
  run.step = "ffprobe";
  run.stdout_limit = 1 << 20;
  const auto out = run_ffmpeg(run);
  if (!out) {
    return std::nullopt;
  }
  return nlohmann::json::parse(out->stdout_bytes).at("format").at("format_name").get<std::string>();
}

// The first frame ffmpeg decodes from `input` as 8-bit RGB at 4×4, or nothing when it fails.
std::optional<std::string> first_frame_rgb(const InputArgs& input,
                                           const std::vector<int>& passed_files = {}) {
  FfmpegRun run;
  run.passed_files = passed_files;
  run.program = testing::real_ffmpeg();
  run.args = ffmpeg_base_args();
  run.args.insert(run.args.end(), input.begin(), input.end());
  run.args.insert(run.args.end(), {"-frames:v", "1", "-vf", "scale=4:4", "-pix_fmt", "rgb24", "-f",
                                   "rawvideo", "pipe:1"});
  run.step = "frame";
  run.stdout_limit = 1 << 20;
  const auto out = run_ffmpeg(run);
  if (!out || out->stdout_bytes.size() != 48) {
    return std::nullopt;
  }
  return out->stdout_bytes;
}

bool is_magenta(const std::string& rgb) {
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    const auto r = static_cast<unsigned char>(rgb[i]);
    const auto g = static_cast<unsigned char>(rgb[i + 1]);
    const auto b = static_cast<unsigned char>(rgb[i + 2]);
    if (r < 200 || g > 60 || b < 200) {
      return false;
    }
  }
  return true;
}

class FfmpegInputTest : public MediaTest {};

TEST_F(FfmpegInputTest, APlaylistOrConcatScriptUnderAnyNameIsRefused) {
  const auto other = testing::make_other_clip(dir() / "other.ts");
  const auto disguises = testing::make_disguises(dir(), other);

  // The fixtures are what they claim: left to guess, ffmpeg follows them to the other clip.
  for (const char* label : {"hls-relative.png", "hls-absolute.mp4", "concat-relative.wav"}) {
    const InputArgs bare = {"-i", ffmpeg_file_arg(dir() / label)};
    EXPECT_TRUE(probed_format(bare)) << label;
    const auto rgb = first_frame_rgb(bare);
    ASSERT_TRUE(rgb) << label;
    EXPECT_TRUE(is_magenta(*rgb)) << label;
  }

  for (const auto& disguise : disguises) {
    SCOPED_TRACE(disguise.label);
    EXPECT_EQ(probed_format(media_input(disguise.file)), std::nullopt);
    EXPECT_EQ(first_frame_rgb(media_input(disguise.file)), std::nullopt);
    EXPECT_EQ(picture_input(disguise.file), std::nullopt);
    for (const auto format : {OwnFormat::mov, OwnFormat::wav}) {
      EXPECT_EQ(first_frame_rgb(own_input(disguise.file, format)), std::nullopt);
    }
  }

  // A list of the program's own holds the same limits for the files it names.
  const fs::path list = dir() / "list.txt";
  std::ofstream(list) << concat_list_line(dir() / "hls-relative.mp4");
  EXPECT_EQ(first_frame_rgb(concat_list_input(list)), std::nullopt);
}

TEST_F(FfmpegInputTest, EveryKindTheProgramReadsStillReads) {
  struct Case {
    const char* name;
    testing::ClipOptions options;
    const char* format;
  };
  const Case cases[] = {
      {"a.mp4", {}, "mov,mp4,m4a,3gp,3g2,mj2"},
      {"a.mov", {}, "mov,mp4,m4a,3gp,3g2,mj2"},
      {"a.m4v", {}, "mov,mp4,m4a,3gp,3g2,mj2"},
      {"a.mkv", {}, "matroska,webm"},
      {"a.ts", {}, "mpegts"},
      {"a.avi", {}, "avi"},
      {"a.m4a", {.video = false}, "mov,mp4,m4a,3gp,3g2,mj2"},
      {"a.wav", {.video = false}, "wav"},
      {"a.mp3", {.video = false}, "mp3"},
      {"a.aac", {.video = false}, "aac"},
      {"a.flac", {.video = false}, "flac"},
      {"a.ogg", {.video = false}, "ogg"},
      {"a.aiff", {.video = false}, "aiff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir() / c.name;
    if (c.options.video) {
      testing::make_clip(file, c.options);
    } else {
      // The container's own default sound codec.
      testing::run_real_ffmpeg(
          {"-f", "lavfi", "-i", "sine=frequency=440:duration=0.3", file.string()});
    }
    EXPECT_EQ(probed_format(media_input(file)), c.format);
  }
  const auto webm = dir() / "a.webm";
  testing::run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x48:rate=25", "-t", "0.2", "-c:v",
                            "libvpx", webm.string()});
  EXPECT_EQ(probed_format(media_input(webm)), "matroska,webm");

  // Pictures: read as media, and with their demuxer named from their bytes, whatever the name.
  struct Picture {
    const char* made_as;
    const char* renamed;
    const char* format;
  };
  const Picture pictures[] = {
      {"p.png", "p1.png", "png_pipe"},    {"p.jpg", "p2.jpeg", "jpeg_pipe"},
      {"p.webp", "p3.webp", "webp_pipe"}, {"p.gif", "p4.gif", "gif"},
      {"p.bmp", "p5.bmp", "bmp_pipe"},    {"p.png", "png-named.jpg", "png_pipe"},
  };
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.renamed);
    const auto made = dir() / picture.made_as;
    testing::run_real_ffmpeg(
        {"-f", "lavfi", "-i", "color=c=0xFF00FF:size=32x32", "-frames:v", "1", made.string()});
    fs::copy_file(made, dir() / picture.renamed, fs::copy_options::overwrite_existing);
    const auto file = dir() / picture.renamed;
    EXPECT_EQ(probed_format(media_input(file)), picture.format);
    const auto input = picture_input(file);
    ASSERT_TRUE(input);
    EXPECT_EQ(probed_format(*input), picture.format);
    const auto rgb = first_frame_rgb(*input);
    ASSERT_TRUE(rgb);
    EXPECT_TRUE(is_magenta(*rgb));
  }
  // A name's claim that the bytes do not bear out.
  EXPECT_EQ(picture_input(dir() / "png-named.jpg", {"jpg"}), std::nullopt);
  EXPECT_TRUE(picture_input(dir() / "png-named.jpg", {"png", "jpg"}));

  // A picture in the user's folder that is a link to the real one is that picture: its demuxer
  // is named from the bytes the child will read through the link. The same file opened once
  // (checked inside its folder) reads the same through its descriptor.
  testing::make_heic(dir() / "p.heic");
  const struct {
    const char* made_as;
    std::optional<std::string> format;  // none: ffmpeg here cannot decode it, whatever the door
  } linked[] = {{"p.jpg", "jpeg_pipe"},
                {"p.webp", "webp_pipe"},
                {"p.png", "png_pipe"},
                {"p.bmp", "bmp_pipe"},
                {"p.heic", std::nullopt}};
  for (const auto& picture : linked) {
    SCOPED_TRACE(picture.made_as);
    const auto real = dir() / picture.made_as;
    const auto link = dir() / (std::string("link_") + picture.made_as);
    fs::create_symlink(real, link);
    auto expected = media_input(real);
    expected.back() = ffmpeg_file_arg(link);
    EXPECT_EQ(media_input(link), expected);
    EXPECT_EQ(picture_kind_of_file(link), picture_kind_of_file(real));
    EXPECT_EQ(probed_format(media_input(link)), picture.format);

    const auto opened = core::open_checked_file(dir(), link);
    ASSERT_TRUE(opened);
    const auto file = InputFile::opened(opened->fd.get());
    auto through_descriptor = media_input(real);
    through_descriptor.back() = "file:/proc/self/fd/" + std::to_string(opened->fd.get());
    EXPECT_EQ(media_input(file), through_descriptor);
    std::vector<int> passed;
    file.pass_to(passed);
    EXPECT_EQ(probed_format(media_input(file), passed), picture.format);
    if (picture.format) {
      const auto rgb = first_frame_rgb(media_input(file), passed);
      ASSERT_TRUE(rgb);
      EXPECT_TRUE(is_magenta(*rgb));
      // A descriptor the run does not pass on opens nothing in the child.
      EXPECT_EQ(probed_format(media_input(file)), std::nullopt);
    }
  }
}

TEST_F(FfmpegInputTest, NamesThatLookLikeOptionsOrProtocolsAreFiles) {
  for (const char* name : {"-frames.mp4", "concat:a.mp4", "http:x.mp4", "a,b;c'd.mp4"}) {
    SCOPED_TRACE(name);
    const auto file = testing::make_clip(dir() / "plain.mp4");
    fs::rename(file, dir() / name);
    EXPECT_EQ(probed_format(media_input(dir() / name)), "mov,mp4,m4a,3gp,3g2,mj2");
    EXPECT_EQ(probed_format(own_input(dir() / name, OwnFormat::mov)), "mov,mp4,m4a,3gp,3g2,mj2");
  }
}

TEST_F(FfmpegInputTest, TheProgramsOwnInputsAreNamed) {
  const auto wav = testing::make_wav(dir() / "mix.wav");
  EXPECT_EQ(probed_format(own_input(wav, OwnFormat::wav)), "wav");
  // Named, never guessed: a WAV read as the program's own MP4 is refused.
  EXPECT_EQ(probed_format(own_input(wav, OwnFormat::mov)), std::nullopt);

  const auto clip = testing::make_clip(dir() / "part.mp4");
  const fs::path list = dir() / "list.txt";
  std::ofstream(list) << concat_list_line(clip) << concat_list_line(clip);
  EXPECT_EQ(probed_format(concat_list_input(list)), "concat");

  EXPECT_EQ(lavfi_input("color=c=red"), (InputArgs{"-f", "lavfi", "-i", "color=c=red"}));
  EXPECT_EQ(stdin_input("rawvideo"),
            (InputArgs{"-protocol_whitelist", "pipe", "-f", "rawvideo", "-i", "pipe:0"}));
}

}  // namespace
}  // namespace zorvik::media
