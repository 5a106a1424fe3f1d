/*
 * Resolves a picture to a file in the brand kit, then either reports whether it is transparent or
 * writes a copy without its flat background. The probe and the decodes share one open descriptor.
 * With `clear` unset, a small decode answers the question and no PNG is written. With it set, a
 * picture that already has transparency is returned as it is; otherwise the flood fill runs, and
 * its result is saved only if enough pixels were cleared.
 */
#include "animation/cutout/mascot_picture.hpp"

#include "animation/animation_texts.hpp"
#include "animation/cutout/cutout_files.hpp"
#include "animation/cutout/cutout_image.hpp"
#include "brandkit/brand_files.hpp"
#include "core/checked_file.hpp"
#include "core/try.hpp"
#include "files/path_guard.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/probe.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"

#include <algorithm>

namespace zorvik::animation {
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kProbeCap = 256;
constexpr std::uint32_t kClearCap = 1024;
constexpr std::uint32_t kMinClearSide = 16;
// A share of all pixels: at 1024 × 768, fewer than 23,593 cleared pixels is reported as a busy
// background.
constexpr double kMinCleared = 0.03;

// The picture's pixels at the working size for `cap`, decoded by ffmpeg.
core::Result<std::string> decode_rgba(const media::InputFile& picture, WorkSize size,
                                      std::string_view step, const core::CancelFlag& cancel) {
  const auto ffmpeg = TRY(media::ffmpeg_path());
  media::FfmpegRun run;
  run.program = ffmpeg;
  run.args = mascot_decode_args(picture, size);
  picture.pass_to(run.passed_files);
  run.step = std::string(step);
  run.cancel = cancel;
  // One RGBA frame and 16 bytes to spare: 3,145,744 for 1024 × 768. The cast makes the product
  // `std::size_t` instead of 32-bit.
  run.stdout_limit = std::size_t{size.width} * size.height * 4 + 16;
  auto output = TRY(media::run_ffmpeg(run));
  return std::move(output.stdout_bytes);
}

}  // namespace

const core::record::Table& MascotPictureReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MascotPictureReply::path>("path"),
      record::written<&MascotPictureReply::transparent>("transparent"),
      record::written<&MascotPictureReply::cleared>("cleared"),
  };
  static constexpr record::Table kTable{"MascotPictureReply", kFields};
  return kTable;
}

bool has_transparency(std::span<const std::uint8_t> rgba) {
  const std::size_t pixels = rgba.size() / 4;
  if (pixels == 0) {
    return false;
  }
  std::size_t see_through = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    see_through += rgba[i * 4 + 3] < 200 ? 1 : 0;
  }
  // The 2% test in whole numbers: of 1000 pixels, 20 see-through ones are enough since 20 × 50 =
  // 1000, and 19 are not.
  return see_through * 50 >= pixels;
}

core::Result<MascotPictureReply> animation_mascot_picture(std::string_view channel_id,
                                                          std::string_view src, bool clear) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(core::app_error_io(texts::kFindDataFolder, data.error()));
  }
  const std::string source = core::trim_unicode(src);
  fs::path picture;
  // A source the kit check accepts is used in place; only a source it turns down is imported, so
  // repeated calls on a kit picture make no further copies here.
  if (auto kit = brandkit::brandkit_check_file(*data, source)) {
    picture = std::move(*kit);
  } else {
    auto imported = brandkit::brandkit_import_file(*data, channel_id, source);
    if (!imported) {
      return std::unexpected(core::app_error_new("invalid_request", imported.error()));
    }
    if (imported->kind != "image") {
      return std::unexpected(
          core::app_error_new("invalid_request", std::string(texts::kMascotPictureKinds)));
    }
    picture = imported->path;
  }
  // An SVG is answered before anything is decoded, as transparent and unchanged, even when `clear`
  // is set.
  if (files::path_ext_lower(picture) == "svg") {
    return MascotPictureReply{.path = picture.string(), .transparent = true, .cleared = 0};
  }
  const fs::path cleared_path = cutout_sibling(picture, "mascot", "-clear-");
  // The kit's picture is opened once inside the channels folder, and every look below reads that
  // descriptor: a link renamed over it since is never followed out of the kit.
  const auto opened = core::open_checked_file(*data / "channels", picture);
  if (!opened) {
    return std::unexpected(
        core::app_error_new("cutout_failed", std::string(texts::kPictureReadFailed)));
  }
  // `input` is built on the descriptor that `opened` holds, so `opened` has to stay in scope until
  // the last decode below.
  const auto input = media::InputFile::opened(opened->fd.get());
  const core::CancelFlag cancel;  // the command has no job: nothing sets it
  auto info = TRY(media::probe_media(input, picture, cancel));
  if (!clear) {
    const WorkSize size = working_size(std::max<std::uint32_t>(info.width, 2),
                                       std::max<std::uint32_t>(info.height, 2), kProbeCap);
    auto pixels = TRY(decode_rgba(input, size, "mascot_probe", cancel));
    // `has_transparency` counts whole pixels of whatever length arrives, and an empty buffer
    // answers false.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(pixels.data()), pixels.size());
    return MascotPictureReply{
        .path = picture.string(), .transparent = has_transparency(bytes), .cleared = 0};
  }
  if (info.width < kMinClearSide || info.height < kMinClearSide) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kPictureTooSmall)));
  }
  const WorkSize size = working_size(info.width, info.height, kClearCap);
  auto pixels = TRY(decode_rgba(input, size, "mascot_decode", cancel));
  // The flood fill indexes by `size` alone, so a short frame would be read and written past its
  // end; the exact length is settled here first.
  if (pixels.size() != std::size_t{size.width} * size.height * 4) {
    return std::unexpected(
        core::app_error_new("cutout_failed", std::string(texts::kPictureReadFailed)));
  }
  Rgba rgba(pixels.begin(), pixels.end());
  if (has_transparency(rgba)) {
    return MascotPictureReply{.path = picture.string(), .transparent = true, .cleared = 0};
  }
  // Works on the copy in memory. If too little was cleared, the call fails before `cleared_path`
  // is written and the kit's picture is untouched.
  const auto [share, count] = clear_flat_background(rgba, size.width, size.height);
  if (share < kMinCleared) {
    return std::unexpected(
        core::app_error_new("busy_background", std::string(texts::kBackgroundNotFlat)));
  }
  TRY(write_rgba_png(rgba, size, cleared_path, "mascot_png", texts::kSaveMascot, cancel));
  return MascotPictureReply{.path = cleared_path.string(), .transparent = true, .cleared = share};
}

}  // namespace zorvik::animation
