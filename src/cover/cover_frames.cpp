/*
 * Turns a request for video stills into JPEG data URLs by running one ffmpeg child for a picture.
 * Request items are parsed into path and time pairs, which the list command works through in small
 * parallel groups; the single-picture command goes straight to the same grab. The grab checks the
 * file, probes its container to choose a way to seek, builds the argument list and hands it to the
 * deadline runner. In the list command a failed grab becomes that item's error text, while the
 * single command returns the failure itself.
 */
#include "cover/cover_frames.hpp"

#include "core/base64.hpp"
#include "core/json_reader.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/probe.hpp"
#include "media/source_seek.hpp"
#include "media/tool_location.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <future>
#include <system_error>

namespace zorvik::cover {
namespace fs = std::filesystem;
namespace {

namespace reader = core::json_reader;

constexpr std::string_view kGrabStep = "ดึงภาพปก";
// 25,165,824 bytes is 24 MiB, the most standard output one grab may hand back.
constexpr std::size_t kGrabStdoutLimit = 25'165'824;
constexpr std::size_t kFramesPerGroup = 3;

reader::Read<FrameReq> read_frame_item(const nlohmann::json& value) {
  const nlohmann::json* path = nullptr;
  const nlohmann::json* t = nullptr;
  // Both shapes end in the same two pointers, so the checks below are written once. Other keys of
  // an object are ignored, while an array must have exactly two elements: [path, 1.5, 2] falls
  // through to the type fault.
  if (value.is_object()) {
    const auto p = value.find("path");
    const auto time = value.find("t");
    if (p == value.end()) {
      return reader::fault(reader::missing_field_text("path"));
    }
    if (time == value.end()) {
      return reader::fault(reader::missing_field_text("t"));
    }
    path = &*p;
    t = &*time;
  } else if (value.is_array() && value.size() == 2) {
    path = &value[0];
    t = &value[1];
  } else {
    return reader::fault(reader::invalid_type_text(value, "struct FrameReq"));
  }
  auto text = reader::read_path(*path);
  if (!text) {
    return std::unexpected(reader::under("path", std::move(text.error())));
  }
  // Whole numbers count as numbers too: 5 is read as 5.0, but the string "5" is a fault placed
  // under "t".
  if (!t->is_number()) {
    return std::unexpected(
        reader::under("t", reader::Fault{{}, reader::invalid_type_text(*t, "f64")}));
  }
  return FrameReq{std::move(*text), t->get<double>()};
}

}  // namespace

const core::record::Table& FrameResult::fields() {
  namespace record = core::record;
  // Static, because the caller gets a reference to the table and the table is built over this
  // array.
  static constexpr record::Field kFields[] = {
      record::written<&FrameResult::t>("t"),
      record::written<&FrameResult::data>("data", record::Empty::omit),
      record::written<&FrameResult::error>("error", record::Empty::omit),
  };
  static constexpr record::Table kTable{"FrameResult", kFields};
  return kTable;
}

std::expected<std::vector<FrameReq>, std::string> read_frame_items(const nlohmann::json& value) {
  auto items = reader::read_list<FrameReq>(value, read_frame_item);
  if (!items) {
    return std::unexpected(items.error().message());
  }
  return std::move(*items);
}

core::Result<std::string> run_ffmpeg_with_timeout(std::chrono::seconds timeout,
                                                  std::string_view step,
                                                  std::vector<std::string> args,
                                                  const fs::path& ffmpeg, std::size_t stdout_limit,
                                                  std::vector<int> passed_files) {
  media::FfmpegRun run;
  run.passed_files = std::move(passed_files);
  run.program = ffmpeg;
  run.args = std::move(args);
  run.step = std::string(step);
  run.cancel = core::CancelFlag();  // this run's own: nothing outside sets it
  run.stdout_limit = stdout_limit;
  // The deadline is fixed before ffmpeg is launched, so the time the child takes to start counts
  // against `timeout`.
  run.watch = media::deadline_watch(
      std::chrono::steady_clock::now() + timeout,
      fmt::format("{}: ffmpeg ใช้เวลานานเกิน {} วินาที จึงหยุดไว้", step, timeout.count()));
  auto output = TRY(media::run_ffmpeg(run));
  return std::move(output.stdout_bytes);
}

core::Result<std::string> grab_frame(std::string_view path, double t, std::uint32_t long_side,
                                     std::uint32_t quality, std::chrono::seconds timeout) {
  const fs::path file(path);
  std::error_code ec;
  // A relative path is refused before the disk is asked, as its meaning would depend on the
  // working directory. With the error code, a path that cannot be examined reads as false instead
  // of throwing.
  if (!file.is_absolute() || !fs::is_regular_file(file, ec)) {
    return std::unexpected(files::file_missing_error(path));
  }
  const auto ffmpeg = TRY(media::ffmpeg_path());
  // Clamping comes first and halving second: 641 becomes 320 and then 640. Both bounds are even,
  // so rounding down cannot leave the range.
  const std::uint32_t side = std::clamp<std::uint32_t>(long_side, 64, 4096) / 2 * 2;
  const std::uint32_t q = std::clamp<std::uint32_t>(quality, 2, 31);
  // The container says how the grab seeks; a file the probe cannot read is grabbed the careful
  // way (a lead early), and ffmpeg's own error speaks for it.
  const auto probed = media::probe_media(file, core::CancelFlag());
  const media::SourceSeek seek = media::source_seek(t, probed ? probed->format_name : std::nullopt);
  // ffmpeg applies options to the file that follows them, so the seek must stand before the input,
  // and the filter and encoder options after it. Moving the seek behind the input would make it an
  // output option.
  std::vector<std::string> args = media::ffmpeg_base_args();
  const auto from = media::accurate_seek_input_args(seek);
  args.insert(args.end(), from.begin(), from.end());
  const auto door = media::media_input(file);
  args.insert(args.end(), door.begin(), door.end());
  // The first scale turns stored pixels into square ones, the second fits the result into the
  // square. For 720x576 with a pixel aspect of 16:15 and a side of 640, the width becomes
  // 2*round(384) = 768, and 768x576 then shrinks to 640x480. The min() terms keep a smaller
  // picture at its own size.
  args.insert(args.end(),
              {"-frames:v", "1", "-an", "-sn", "-vf",
               media::jpeg_frame_filter(fmt::format(
                   "{1}scale='2*round(iw*sar/2)':ih,setsar=1,scale='min({0},iw)':'min({0},ih)'"
                   ":force_original_aspect_ratio=decrease:force_divisible_by=2",
                   side, media::seek_lead_trim(seek, std::nullopt))),
               "-q:v", std::to_string(q), "-f", "image2pipe", "-c:v", "mjpeg", "pipe:1"});
  auto jpeg =
      run_ffmpeg_with_timeout(timeout, kGrabStep, std::move(args), ffmpeg, kGrabStdoutLimit);
  if (!jpeg) {
    return jpeg;
  }
  // ffmpeg can end successfully without having written a picture. Passing that on would give
  // callers a data URL with no image in it, so it becomes an error here.
  if (jpeg->empty()) {
    // The moment lies past the last frame.
    return std::unexpected(media::ffmpeg_failed_error(kGrabStep, "no frame at this time"));
  }
  return jpeg;
}

std::string jpeg_data_url(std::string_view jpeg) {
  return "data:image/jpeg;base64," + core::base64_encode(jpeg);
}

core::Result<std::string> cover_frame(std::string_view path, double t, std::uint32_t max_side) {
  // The bounds 256 to 3840 lie inside those of the grab, so the side is not narrowed again there.
  // For ffmpeg's JPEG scale a lower number means better quality, and 2 is the lowest the grab
  // accepts.
  auto jpeg = TRY(grab_frame(path, t, std::clamp<std::uint32_t>(max_side, 256, 3840), 2,
                             std::chrono::seconds(45)));
  return jpeg_data_url(jpeg);
}

core::Result<std::vector<FrameResult>> cover_frames(const std::vector<FrameReq>& items,
                                                    std::uint32_t width) {
  // Checked before the first child starts, so a request of 33 items costs nothing and is refused
  // as a whole.
  if (items.size() > kMaxCoverFrames) {
    return std::unexpected(core::app_error_new("invalid_request", "ขอได้ไม่เกิน 32 ภาพต่อครั้ง"));
  }
  const std::uint32_t side = std::clamp<std::uint32_t>(width, 64, 640);
  std::vector<FrameResult> out;
  out.reserve(items.size());
  // A few children at a time: the picker asks for many, and each decodes from a keyframe.
  for (std::size_t first = 0; first < items.size(); first += kFramesPerGroup) {
    const std::size_t end = std::min(items.size(), first + kFramesPerGroup);
    std::vector<std::future<core::Result<std::string>>> group;
    for (std::size_t i = first; i < end; ++i) {
      // The capture binds the element itself, not `i`, which changes while the tasks run. The
      // reference stays good because the futures are waited for inside this iteration and `items`
      // is not modified.
      group.push_back(std::async(std::launch::async, [&item = items[i], side] {
        return grab_frame(item.path, item.t, side, 5, std::chrono::seconds(20));
      }));
    }
    // Results are taken in request order, not in order of completion, so the reply at a position
    // belongs to the item at that position.
    for (std::size_t i = first; i < end; ++i) {
      auto jpeg = group[i - first].get();
      FrameResult result{.t = items[i].t, .data = std::nullopt, .error = std::nullopt};
      if (jpeg) {
        result.data = jpeg_data_url(*jpeg);
      } else {
        // Only the message is kept, and the loop goes on: one unreadable video does not cost the
        // other pictures.
        result.error = std::move(jpeg.error().message);
      }
      out.push_back(std::move(result));
    }
  }
  return out;
}

}  // namespace zorvik::cover
