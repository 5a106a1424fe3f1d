// The readers of a user's source that take a stretch or a frame of it on their own (the speaker's
// cut-out, the preview frame, the cover frames, the source previews, the project card picture,
// the colour samples, the stabilisation analysis) begin on the first frame at or after the time
// they are given and, for a stretch, read every frame of it, in every container: an MPEG-TS with
// long groups of pictures and a start offset, where ffmpeg's seek lands after the keyframe before
// its target, as an MP4.
#include "core/base64.hpp"
#include "core/subprocess.hpp"
#include "cover/cover_frames.hpp"
#include "matte/matte_ffmpeg_args.hpp"
#include "media/media_fixtures.hpp"
#include "media/preview_frame.hpp"
#include "media/preview_frames.hpp"
#include "media/probe.hpp"
#include "media/project_thumb.hpp"
#include "render/color_sample.hpp"
#include "render/render_test_support.hpp"
#include "render/stabilize.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

// The numbers the barcodes of a numbered clip's frames carry, in order, read from raw frames of
// `width`×`height` pixels of `channels` bytes each (the clip's 160x90 scaled to that size).
std::vector<int> numbers_of(const std::string& bytes, std::size_t width, std::size_t height,
                            std::size_t channels) {
  const std::size_t frame = width * height * channels;
  const std::size_t row = 22 * height / 90;
  std::vector<int> numbers;
  for (std::size_t f = 0; f < bytes.size() / frame; ++f) {
    int number = 0;
    for (std::size_t bit = 0; bit < 10; ++bit) {
      const std::size_t x = (bit * 16 + 8) * width / 160;
      const std::size_t at = f * frame + (row * width + x) * channels;
      if (static_cast<unsigned char>(bytes[at]) > 128) {
        number |= 1 << bit;
      }
    }
    numbers.push_back(number);
  }
  return numbers;
}

std::string run_for_stdout(const std::vector<std::string>& args) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  options.args = args;
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("ffmpeg failed");
  }
  return result->stdout_text;
}

struct Source {
  fs::path path;
  std::optional<std::string> format_name;
};

// The numbers of a 160x90 JPEG a reader wrote for `start`.
std::vector<int> numbers_of_jpeg(const Source& source, double start, const std::string& jpeg) {
  const fs::path file = source.path.string() + fmt::format("-{:.3f}.jpg", start);
  { std::ofstream(file, std::ios::binary) << jpeg; }
  return numbers_of(run_for_stdout({"-v", "error", "-nostdin", "-i", file.string(), "-f",
                                    "rawvideo", "-pix_fmt", "rgb24", "-"}),
                    160, 90, 3);
}

// What a reader reads from `start` seconds of a source: the numbers of the frames it takes.
struct Reader {
  const char* name;
  std::function<std::vector<int>(const Source&, double start)> read;
};

const std::vector<Reader>& readers() {
  static const std::vector<Reader> list = {
      {"matte",
       [](const Source& source, double start) {
         return numbers_of(
             run_for_stdout(matte::matte_decode_args({.source = source.path,
                                                      .start = start,
                                                      .duration = 0.3,
                                                      .fps = 30,
                                                      .hwaccel = std::nullopt,
                                                      .width = 160,
                                                      .height = 90,
                                                      .rotation = 0,
                                                      .hdr = false,
                                                      .format_name = source.format_name})),
             160, 90, 3);
       }},
      {"preview frame",
       [](const Source& source, double start) {
         // The command probes the file itself.
         const auto url = media::media_preview_frame(source.path.string(), start, 160);
         if (!url) {
           throw std::runtime_error(url.error().message);
         }
         const auto jpeg = core::base64_decode(url->substr(23));
         if (!jpeg) {
           throw std::runtime_error("not base64");
         }
         return numbers_of_jpeg(source, start, *jpeg);
       }},
      {"cover frame",
       [](const Source& source, double start) {
         // The cover tools probe the file themselves.
         const auto jpeg =
             cover::grab_frame(source.path.string(), start, 160, 2, std::chrono::seconds(60));
         if (!jpeg) {
           throw std::runtime_error(jpeg.error().message);
         }
         return numbers_of_jpeg(source, start, *jpeg);
       }},
      {"project card thumbnail",
       [](const Source& source, double start) {
         // The card picture is kept under a name of the video's size and time: each start
         // makes it anew.
         const fs::path project = source.path.parent_path();
         fs::remove_all(project / "render" / "thumbs");
         const auto thumb = media::make_project_thumb(project, source.path.string(), start);
         if (!thumb || !*thumb) {
           throw std::runtime_error("no card picture");
         }
         return numbers_of(run_for_stdout({"-v", "error", "-nostdin", "-i", **thumb, "-f",
                                           "rawvideo", "-pix_fmt", "rgb24", "-"}),
                           480, 270, 3);
       }},
      {"source preview",
       [](const Source& source, double start) {
         // The filmstrip's first frame sits at a twelfth of the duration: a probe of the file
         // whose duration puts it at `start`.
         auto info = media::probe_media(source.path, core::CancelFlag());
         if (!info) {
           throw std::runtime_error("probe failed");
         }
         info->duration = start * 12;
         const fs::path folder = source.path.string() + fmt::format("-{:.3f}", start);
         fs::create_directories(folder);
         auto plan = media::plan_video_thumbs(
             {.input = source.path, .info = *info, .source_folder = folder, .suffix = ""});
         auto& first = plan.steps.at(1);
         if (!first.run(core::CancelFlag()) || !first.keep()) {
           throw std::runtime_error("grab failed");
         }
         return numbers_of(run_for_stdout({"-v", "error", "-nostdin", "-i",
                                           (folder / plan.names.filmstrip.front()).string(), "-f",
                                           "rawvideo", "-pix_fmt", "rgb24", "-"}),
                           284, 160, 3);
       }},
      {"colour sample",
       [](const Source& source, double start) {
         const auto args = color_sample_args(source.path.string(), start, source.format_name);
         return numbers_of(run_for_stdout(args), 96, 96, 3);
       }},
      {"stabilisation",
       [](const Source& source, double start) {
         media::MediaInfo info;
         info.width = 160;
         info.height = 90;
         info.format_name = source.format_name;
         const auto args =
             stab_read_args(source.path, info, {.width = 160, .height = 90}, 30, start, 0.3);
         return numbers_of(run_for_stdout(args), 160, 90, 1);
       }},
  };
  return list;
}

class SourceReadersTest : public testing::RenderTest {};

// The frames of a numbered clip whose time (from the file's start, where a seek counts from)
// lies in [start, end): what an exact seek to `start` hands over, read for `end` - `start`.
std::vector<int> frames_in(const fs::path& file, double start, double end) {
  const double origin = testing::format_start_time(file);
  const std::vector<double> times = testing::video_frame_times(file);
  std::vector<int> inside;
  for (std::size_t n = 0; n < times.size(); ++n) {
    const double at = times[n] - origin;
    if (at >= start - 1e-6 && at < end - 1e-6) {
      inside.push_back(static_cast<int>(n));
    }
  }
  return inside;
}

TEST_F(SourceReadersTest, EveryReaderStartsOnTheFrameAtItsTimeInsideAnMpegTsGroup) {
  // Keyframes every 2 s, the TS's times starting at 1.4 s, its sound a little before its picture.
  const auto probed = [](const fs::path& file) {
    auto info = media::probe_media(file, core::CancelFlag());
    if (!info) {
      throw std::runtime_error("probe failed");
    }
    return Source{.path = file, .format_name = info->format_name};
  };
  const Source stream = probed(testing::make_numbered_clip(
      dir() / "long.ts", {.rate = "30", .seconds = 8, .gop = 60, .ts_offset = 1.4}));
  const Source plain = probed(
      testing::make_numbered_clip(dir() / "plain.mp4", {.rate = "30", .seconds = 8, .gop = 60}));
  ASSERT_EQ(stream.format_name, std::optional<std::string>("mpegts"));
  // On and off the grid, in the first group, inside others and inside the last.
  const std::vector<double> starts = {1.445, 1.5, 3.355, 4.5, 6.71, 7.0};
  constexpr double kRead = 0.3;  // what the readers of a stretch read
  for (const Source& source : {stream, plain}) {
    for (const Reader& reader : readers()) {
      SCOPED_TRACE(fmt::format("{}, {}", reader.name, source.path.filename().string()));
      for (const double start : starts) {
        const std::vector<int> expected = frames_in(source.path, start, start + kRead);
        ASSERT_FALSE(expected.empty());
        const std::vector<int> read = reader.read(source, start);
        if (read.empty()) {
          ADD_FAILURE() << "nothing read from " << start;
          continue;
        }
        EXPECT_EQ(read.front(), expected.front()) << "from " << start;
        if (read.size() > 1) {
          // A stretch: every frame of it in order, each once or repeated by the rate filter.
          std::vector<int> distinct = read;
          distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
          EXPECT_EQ(distinct, expected) << "from " << start;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zorvik::render
