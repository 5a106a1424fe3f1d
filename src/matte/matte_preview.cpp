#include "matte/matte_preview.hpp"

#include "core/asset_scope.hpp"
#include "core/clock.hpp"
#include "core/keyed_lock.hpp"
#include "core/quiet_fs.hpp"
#include "core/record.hpp"
#include "core/sha256.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/beneath.hpp"
#include "matte/matte_job.hpp"
#include "matte/matte_texts.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/matte_progress.hpp"
#include "media/probe.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;

constexpr double kDefaultZoom = 1.15;

fs::path in_project(const fs::path& project, const std::string& path) {
  const fs::path given(path);
  return given.is_absolute() ? given : project / given;
}

std::string_view fit_display_name(media::FitMode fit) {
  switch (fit) {
    case media::FitMode::blur_pad:
      return "BlurPad";
    case media::FitMode::fit:
      return "Fit";
    case media::FitMode::crop_center:
      break;
  }
  return "CropCenter";
}

// The b-roll's size and modification time in milliseconds; zeros when they cannot be read.
std::pair<std::uint64_t, std::uint64_t> file_facts(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return {0, 0};
  }
  const auto millis = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                      static_cast<std::int64_t>(info.st_mtim.tv_nsec) / 1'000'000;
  return {static_cast<std::uint64_t>(info.st_size),
          millis > 0 ? static_cast<std::uint64_t>(millis) : 0};
}

core::KeyedLocks& preview_locks() {
  static core::KeyedLocks locks;
  return locks;
}

}  // namespace

const core::record::Table& PreviewRequest::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&PreviewRequest::source_path>("sourcePath"),
      record::required<&PreviewRequest::start>("start"),
      record::required<&PreviewRequest::end>("end"),
      record::required<&PreviewRequest::broll_path>("brollPath"),
      record::optional<&PreviewRequest::zoom>("zoom"),
      record::required<&PreviewRequest::width>("width"),
      record::required<&PreviewRequest::height>("height"),
      record::optional<&PreviewRequest::fit>("fit"),
  };
  static constexpr record::Table kTable{"PreviewRequest", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& MattePreviewResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MattePreviewResult::path>("path"),
      record::written<&MattePreviewResult::key>("key"),
      record::written<&MattePreviewResult::cached>("cached"),
      record::written<&MattePreviewResult::width>("width"),
      record::written<&MattePreviewResult::height>("height"),
      record::written<&MattePreviewResult::duration>("duration"),
      record::written<&MattePreviewResult::matte_key>("matteKey"),
      record::written<&MattePreviewResult::matte_cached>("matteCached"),
      record::written<&MattePreviewResult::provider>("provider"),
      record::written<&MattePreviewResult::speed_fps>("speedFps"),
  };
  static constexpr record::Table kTable{"MattePreviewResult", kFields};
  return kTable;
}

std::pair<std::uint32_t, std::uint32_t> preview_size(std::uint32_t width, std::uint32_t height) {
  const double scale = std::min(
      640.0 / std::max({static_cast<double>(width), static_cast<double>(height), 1.0}), 1.0);
  const auto side = [scale](std::uint32_t value) {
    const auto rounded = static_cast<std::uint32_t>(std::round(value * scale));
    return std::max<std::uint32_t>(rounded / 2, 1) * 2;
  };
  return {side(width), side(height)};
}

std::string preview_filter_graph(std::optional<std::pair<std::uint32_t, std::uint32_t>> broll_size,
                                 std::string_view length_text, std::string_view fps_text,
                                 std::uint32_t width, std::uint32_t height, media::FitMode fit,
                                 double zoom) {
  return fmt::format(
      "{0}tpad=stop_mode=clone:stop_duration={1},trim=duration={1},setpts=PTS-STARTPTS,fps={2},"
      "scale={3}:{4}:force_original_aspect_ratio=increase,crop={3}:{4},setsar=1,{8}[bg];"
      "[1:v:0]setsar=1[c];[1:v:1]{7}[a];[c][a]alphamerge,trim=duration={1},setpts=PTS-STARTPTS,{5},"
      "setsar=1[fg];[bg][fg]overlay=0:0:format=auto{6},format=yuv420p[v]",
      media::filter_with_scale("[0:v]", broll_size), length_text, fps_text, width, height,
      media::scale_fit_filter(width, height, fit), media::zoom_crop_filter(width, height, zoom),
      media::alpha_plane_filter(), media::bt709_yuv_filter());
}

namespace {

// The request is checked before the matte runs, so a bad size never costs a cut-out.
core::Result<void> check_preview_request(const PreviewRequest& request, const fs::path& broll) {
  if (!core::is_file(broll)) {
    return std::unexpected(core::app_error_new(
        "not_found", fmt::format(fmt::runtime(texts::kMissingFile), broll.string())));
  }
  if (request.width < 16 || request.width > 7680 || request.height < 16 || request.height > 7680) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kBadVideoSize)));
  }
  return {};
}

// What a preview is drawn with, besides the matte.
struct PreviewLook {
  fs::path broll;
  double zoom = kDefaultZoom;
  media::FitMode fit = media::FitMode::crop_center;
  std::uint32_t width = 2;
  std::uint32_t height = 2;
};

// The preview's key covers the matte and all that is drawn with it (the b-roll's path, length in
// bytes and change time, the zoom, the output size and the fit), so a change to any of them
// makes a new file.
std::string preview_key(const MatteResult& matte, const PreviewLook& look) {
  const auto [broll_bytes, broll_millis] = file_facts(look.broll);
  const std::string key_text =
      fmt::format("p2|{}|{}|{}|{}|{:.3f}|{}x{}|{}", matte.key, look.broll.string(), broll_bytes,
                  broll_millis, look.zoom, look.width, look.height, fit_display_name(look.fit));
  core::Sha256 digest;
  digest.update(key_text);
  return digest.hex().substr(0, 24);
}

// The b-roll under the cut-out, composed into `output` for `length` seconds.
core::Result<void> compose_preview(const MatteResult& matte, const PreviewLook& look, double length,
                                   const fs::path& output, const media::MatteProgressSink& sink,
                                   const core::CancelFlag& cancel) {
  const std::string length_text = fmt::format("{:.3f}", length);
  const std::string fps_text = media::format_fps(matte.fps);
  const bool still = media::is_image_path(look.broll.string());
  std::optional<std::pair<std::uint32_t, std::uint32_t>> broll_size;
  if (!still) {
    if (auto info = media::probe_media(look.broll, cancel); info && info->sar[0] != info->sar[1]) {
      broll_size = std::pair{info->width, info->height};
    }
  }
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (still) {
    args.insert(args.end(), {"-loop", "1", "-framerate", fps_text, "-t", length_text});
  }
  const auto broll_input = media::media_input(look.broll);
  const auto matte_input = media::own_input(matte.path, media::OwnFormat::mov);
  args.insert(args.end(), broll_input.begin(), broll_input.end());
  args.insert(args.end(), matte_input.begin(), matte_input.end());
  args.insert(args.end(), {"-filter_complex",
                           preview_filter_graph(broll_size, length_text, fps_text, look.width,
                                                look.height, look.fit, look.zoom),
                           "-map", "[v]", "-an", "-c:v", "libx264", "-preset", "veryfast", "-crf",
                           "24", "-pix_fmt", "yuv420p"});
  // The b-roll is converted into the cut-out's BT.709 and the preview says so, or the two would
  // be read with different matrices.
  const auto tags = media::bt709_tag_args();
  args.insert(args.end(), tags.begin(), tags.end());
  args.insert(args.end(),
              {"-movflags", "+faststart", "-t", length_text, media::ffmpeg_file_arg(output)});
  media::FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(texts::kStepComposePreview);
  run.cancel = cancel;
  run.progress = true;
  run.on_progress = [&sink, length](double seconds) {
    sink("preview", 0.9 + 0.1 * std::min(seconds / length, 1.0), std::nullopt);
  };
  TRY(media::run_ffmpeg(run));
  return {};
}

}  // namespace

core::Result<MattePreviewResult> matte_preview(const fs::path& project,
                                               const PreviewRequest& request,
                                               const core::JobContext& job) {
  const media::MatteProgressSink sink = media::matte_job_progress(job.progress);
  if (core::holds_nul(request.source_path) || core::holds_nul(request.broll_path)) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(core::kNulRefusal)));
  }
  const fs::path source = in_project(project, request.source_path);
  PreviewLook look{.broll = in_project(project, request.broll_path)};
  TRY(check_preview_request(request, look.broll));
  look.zoom = request.zoom && std::isfinite(*request.zoom) ? std::clamp(*request.zoom, 1.0, 2.0)
                                                           : kDefaultZoom;
  look.fit = request.fit.value_or(media::FitMode::crop_center);
  std::tie(look.width, look.height) = preview_size(request.width, request.height);

  // The matte reports into the first nine tenths and its "done" is kept back: the preview is not
  // done until it is composed.
  const media::MatteProgressSink scaled = media::matte_scaled_progress(sink);
  const MatteResult matte = TRY(matte_run(
      project, {.source = source, .start = request.start, .end = request.end, .options = {}},
      scaled, job.cancel));

  const std::string key = preview_key(matte, look);
  const double length = std::max(matte.end - matte.start, 0.1);
  const std::string file_name = key + ".mp4";
  const fs::path target = project / "matte" / "preview" / file_name;

  MattePreviewResult result;
  result.path = target.string();
  result.key = key;
  result.width = look.width;
  result.height = look.height;
  result.duration = std::round(length * 1000.0) / 1000.0;
  result.matte_key = matte.key;
  result.matte_cached = matte.cached;
  result.provider = matte.provider;
  result.speed_fps = matte.speed_fps;

  const auto key_lock = TRY(preview_locks().lock_path(target, job.cancel));
  // A preview made before for this key is answered as it is.
  if (auto existing = files::open_folder_beneath(project, "matte/preview", false);
      existing && files::is_regular_file_in(*existing, file_name)) {
    sink("done", 1.0, std::string(texts::kPreviewReady));
    result.cached = true;
    core::asset_scope_allow_file(target);
    return result;
  }

  // Composed into the part file, so a failed or cancelled pass leaves no preview under the key.
  auto folder = files::open_folder_beneath(project, "matte/preview", true);
  if (!folder) {
    return std::unexpected(files::folder_beneath_error(folder.error(), texts::kMakePreviewFolder));
  }
  // Earlier versions wrote every run of a key to one fixed name, which the next run overwrote;
  // each run now has a name of its own, so such a leftover is removed here, under the key's lock.
  ::unlinkat(folder->fd(), core::fixed_temp_path(file_name, "part.mp4").c_str(), 0);
  auto part = core::TempOutputAt::create(folder->fd(), file_name, "part.mp4",
                                         core::TempNaming::per_process);
  if (!part) {
    return std::unexpected(core::app_error_io(texts::kSavePreview, part.error()));
  }
  sink("preview", 0.9, std::string(texts::kComposingPreview));
  TRY(compose_preview(matte, look, length, part->child_path(), sink, job.cancel));

  // The finished preview takes its name in one rename, so a reader never sees half of it.
  if (const auto moved = part->commit()) {
    return std::unexpected(core::app_error_io(texts::kSavePreview, moved));
  }
  sink("done", 1.0, std::string(texts::kPreviewReady));
  core::asset_scope_allow_file(target);
  return result;
}

}  // namespace zorvik::matte
