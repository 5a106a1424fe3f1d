/*
 * Cuts the person out of a photo with a matting model and saves the head and shoulders as a PNG
 * beside it. Planning comes first: it imports the photo and fixes both paths, which the job then
 * only reads. The job decodes the photo to RGB, obtains the model, runs it on a pool thread, and
 * cleans, frames, crops and fades the matte before writing. The caller's thread waits for the
 * model, and cancellation or failure is sorted out at the very end.
 */
#include "animation/cutout/photo_cutout.hpp"

#include "animation/animation_texts.hpp"
#include "animation/cutout/cutout_files.hpp"
#include "animation/cutout/cutout_image.hpp"
#include "brandkit/brand_files.hpp"
#include "core/runtime.hpp"
#include "core/try.hpp"
#include "matte/still_matte.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/probe.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

namespace zorvik::animation {
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kCutoutCap = 1280;
constexpr std::uint32_t kMinPhotoSide = 32;
constexpr int kInferencePasses = 5;
constexpr std::string_view kPhase = "cutout";

core::AppError cutout_failed(std::string message, std::string detail) {
  return core::error_with_detail(core::app_error_new("cutout_failed", std::move(message)),
                                 std::move(detail));
}

// `fraction` runs from 0 to 1 and is sent as a percentage, so 0.65 is reported as 65.
void report(const core::JobContext& job, double fraction, std::string message) {
  job.progress.report(kPhase, fraction * 100.0, std::move(message));
}

// The processor's model file, fetched when it is not there yet (10 to 60 percent).
core::Result<matte::StillModel> cutout_model(const core::JobContext& job) {
  return matte::still_matte_model(
      [&job](double fraction) {
        // Maps the download's own 0 to 1 onto its part of the whole job: halfway gives 0.5 × 0.5 +
        // 0.1 = 0.35, reported as 35 percent.
        report(job, fraction * 0.5 + 0.1, std::string(texts::kDownloadingCutoutModel));
      },
      job.cancel);
}

// Steps after the request stage; any error ends the job.
core::Result<CutoutReply> cutout_job(const CutoutPlan& plan, const core::JobContext& job) {
  auto info = TRY(media::probe_media(plan.photo, job.cancel));
  if (info.width < kMinPhotoSide || info.height < kMinPhotoSide) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kPictureTooSmall)));
  }
  const WorkSize size = working_size(info.width, info.height, kCutoutCap);
  report(job, 0.05, std::string(texts::kPreparingPicture));
  const auto ffmpeg = TRY(media::ffmpeg_path());
  // Three bytes a pixel, as `cutout_decode_args` asks for rgb24: 1280 × 960 takes 3,686,400 bytes.
  const std::size_t frame_bytes = std::size_t{size.width} * size.height * 3;
  media::FfmpegRun run;
  run.program = ffmpeg;
  run.args = cutout_decode_args(plan.photo, size);
  run.step = "cutout_decode";
  run.cancel = job.cancel;
  run.stdout_limit = frame_bytes + 16;
  auto decoded = TRY(media::run_ffmpeg(run));
  // The model is given these bytes along with `size`, so the two must agree exactly before going
  // on.
  if (decoded.stdout_bytes.size() != frame_bytes) {
    return std::unexpected(cutout_failed(
        std::string(texts::kPictureReadFailed),
        fmt::format("{} bytes, expected {}", decoded.stdout_bytes.size(), frame_bytes)));
  }
  report(job, 0.10, std::string(texts::kPreparingCutoutModel));
  auto model = TRY(cutout_model(job));
  report(job, 0.65, std::string(texts::kCuttingBackground));
  // One thread of the blocking pool; it cannot be interrupted, so the flag is read after it.
  auto done = std::make_shared<std::promise<std::expected<Rgba, std::string>>>();
  auto result = done->get_future();
  core::Runtime::instance().spawn_blocking(
      [done, model = std::move(model), frame = std::move(decoded.stdout_bytes), size]() mutable {
        // An exception leaving the task would leave the promise unset, with nothing to wake
        // `result.get()`. It is passed on as text and becomes the detail of a `cutout_failed`
        // error.
        try {
          done->set_value(matte::matte_still_rgba(
              model, frame, size.width, size.height,
              cutout_downsample_ratio(std::max(size.width, size.height)), kInferencePasses));
        } catch (const std::exception& error) {
          done->set_value(std::unexpected(std::string(error.what())));
        }
      });
  auto rgba = result.get();
  if (!rgba) {
    return std::unexpected(
        cutout_failed(std::string(texts::kCutoutFailed), std::move(rgba.error())));
  }
  TRY(core::check_cancelled(job.cancel));
  // Has to come before the bounding box, which counts every alpha above 0: faint haze left by the
  // model would otherwise widen the box to the whole picture.
  const double coverage = alpha_cleanup_coverage(*rgba);
  // Both ends mean the matte separated nothing useful: under 2% opaque there is hardly a figure,
  // over 97% hardly a background.
  if (coverage < 0.02 || coverage > 0.97) {
    return std::unexpected(
        core::app_error_new("no_person", std::string(texts::kNoPersonTryAnother)));
  }
  const auto found = alpha_bounding_box(*rgba, size.width, size.height);
  if (!found) {
    return std::unexpected(core::app_error_new("no_person", std::string(texts::kNoPerson)));
  }
  CropBox box = frame_head_and_shoulders(*rgba, size.width, *found);
  // 3% of the longer side, rounded down: a box of 380 × 500 gets 15 pixels on the left, top and
  // right, held inside the picture. The bottom isn't moved, since the fade below depends on where
  // the figure was cut.
  const auto margin = static_cast<std::uint32_t>(
      std::floor(static_cast<double>(std::max(box.x1 - box.x0, box.y1 - box.y0)) * 0.03));
  box.x0 = box.x0 > margin ? box.x0 - margin : 0;
  box.y0 = box.y0 > margin ? box.y0 - margin : 0;
  box.x1 = std::min(size.width, box.x1 + margin);
  Rgba cut = crop_rgba(*rgba, size.width, box);
  const WorkSize cut_size{box.x1 - box.x0, box.y1 - box.y0};
  // A cut above the picture's last row would show as a hard line across the body, so it fades out.
  // A figure that runs to the picture's own bottom edge keeps its full alpha.
  if (box.y1 < size.height) {
    fade_bottom_alpha(cut, cut_size.width, cut_size.height);
  }
  TRY(write_rgba_png(cut, cut_size, plan.cutout, "cutout_png", texts::kSaveCutout, job.cancel));
  report(job, 1.0, std::string(texts::kCutoutDone));
  return CutoutReply{.path = plan.photo.string(),
                     .cutout_path = plan.cutout.string(),
                     .error = std::nullopt,
                     .width = cut_size.width,
                     .height = cut_size.height};
}

}  // namespace

const core::record::Table& CutoutReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CutoutReply::path>("path"),
      record::written<&CutoutReply::cutout_path>("cutoutPath"),
      record::written<&CutoutReply::error>("error"),
      record::written<&CutoutReply::width>("width"),
      record::written<&CutoutReply::height>("height"),
  };
  static constexpr record::Table kTable{"CutoutReply", kFields};
  return kTable;
}

// Gives a smaller ratio for larger pictures. A longer side of 1280 gets 0.4 and so 512 pixels; 800
// gets 512 / 800 = 0.64, again 512; 400 would exceed 1 and is held at 1. A length of 0 counts as 1
// to avoid dividing by zero.
float cutout_downsample_ratio(std::uint32_t longer) {
  if (longer > 2999) {
    return 0.125f;
  }
  if (longer > 1599) {
    return 0.25f;
  }
  if (longer > 999) {
    return 0.4f;
  }
  return std::min(1.0f, 512.0f / static_cast<float>(longer == 0 ? 1 : longer));
}

core::Result<CutoutPlan> plan_photo_cutout(std::string_view channel_id, std::string_view src) {
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(core::app_error_io(texts::kFindDataFolder, data.error()));
  }
  auto imported =
      brandkit::brandkit_import_file(*data, channel_id, fs::path(core::trim_unicode(src)));
  if (!imported) {
    return std::unexpected(core::app_error_new("invalid_request", imported.error()));
  }
  std::string lower = imported->path;
  // Lowers ASCII letters only, independent of the locale, so that ".SVG" is recognised too; the
  // path that is kept retains its case.
  std::ranges::transform(lower, lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  // An SVG is refused even when the import calls it an image.
  if (imported->kind != "image" || (lower.size() > 3 && lower.ends_with(".svg"))) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kPhotoKinds)));
  }
  const fs::path photo = imported->path;
  return CutoutPlan{
      .data = *data, .photo = photo, .cutout = cutout_sibling(photo, "photo", "-cutout-")};
}

// Turns a failed cut-out into a successful reply that names the uncut photo, with no cut-out path
// and with zero sizes. A caller must therefore look at `error` and not only at whether a reply
// came. Only the message survives; the error's code and detail are dropped.
core::Result<CutoutReply> run_photo_cutout(const CutoutPlan& plan, const core::JobContext& job) {
  auto reply = cutout_job(plan, job);
  if (reply) {
    return reply;
  }
  // Cancellation stays an error, so a stopped job isn't mistaken for one that finished with the
  // plain photo.
  if (std::string_view(reply.error().code) == "cancelled") {
    return std::unexpected(std::move(reply.error()));
  }
  return CutoutReply{.path = plan.photo.string(),
                     .cutout_path = std::nullopt,
                     .error = std::move(reply.error().message),
                     .width = 0,
                     .height = 0};
}

}  // namespace zorvik::animation
