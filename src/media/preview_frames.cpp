#include "media/preview_frames.hpp"

#include "core/atomic_file.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/media_errors.hpp"
#include "media/source_lock.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

bool is_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

core::Status rename_into_place(const fs::path& temp, const fs::path& output) {
  if (const auto error = core::move_into_place(temp, output)) {
    remove_quietly(temp);
    return std::unexpected(core::app_error_io(kSavePreviewContext, error));
  }
  return {};
}

std::vector<std::string> frame_args(std::optional<double> seek, const fs::path& input,
                                    std::string_view filter, const fs::path& temp) {
  auto args = ffmpeg_base_args();
  if (seek) {
    args.insert(args.end(), {"-ss", seek_text(*seek)});
  }
  args.insert(args.end(),
              {"-i", ffmpeg_file_arg(input), "-frames:v", "1", "-an", "-vf", std::string(filter),
               "-q:v", "4", "-update", "1", ffmpeg_file_arg(temp)});
  return args;
}

}  // namespace

std::optional<std::string> sar_fix_filter(const MediaInfo& info) {
  if (info.sar[0] == info.sar[1]) {
    return std::nullopt;
  }
  return fmt::format("scale={}:{},setsar=1", info.width, info.height);
}

std::string thumb_filter(const MediaInfo& info, std::string_view base) {
  if (auto fix = sar_fix_filter(info)) {
    return *fix + "," + std::string(base);
  }
  return std::string(base);
}

std::vector<double> filmstrip_times(double duration) {
  if (!(duration > 0)) {
    return {0.0};
  }
  std::vector<double> times;
  for (int i = 0; i < 6; ++i) {
    // std::round rounds half away from zero.
    times.push_back(std::round((i + 0.5) / 6.0 * duration * 1000.0) / 1000.0);
  }
  return times;
}

std::string seek_text(double seconds) {
  if (!std::isfinite(seconds) || !(seconds > 0)) {
    return "0.000";
  }
  return fmt::format("{:.3f}", seconds);
}

core::Status extract_frame_jpeg(const fs::path& input, std::string_view filter,
                                const fs::path& output, double seek, const core::CancelFlag& cancel,
                                const std::optional<GrabDeadline>& deadline) {
  const fs::path temp = unique_part_path(output, "part.jpg");
  for (const double candidate : {seek, 0.0}) {
    if (deadline && std::chrono::steady_clock::now() >= deadline->deadline) {
      remove_quietly(temp);
      return std::unexpected(deadline->error);
    }
    FfmpegRun run;
    run.args = frame_args(candidate, input, filter, temp);
    run.step = std::string(kGrabPreviewStep);
    run.cancel = cancel;
    bool past_deadline = false;
    if (deadline) {
      run.watch = [&deadline, &past_deadline]() -> std::optional<core::AppError> {
        if (std::chrono::steady_clock::now() < deadline->deadline) {
          return std::nullopt;
        }
        past_deadline = true;
        return deadline->error;
      };
    }
    auto result = run_ffmpeg(run);
    if (!result) {
      remove_quietly(temp);
      if (past_deadline || std::strcmp(result.error().code, "cancelled") == 0 ||
          std::strcmp(result.error().code, "ffmpeg_missing") == 0 || candidate == 0) {
        return std::unexpected(std::move(result.error()));
      }
      continue;
    }
    if (is_file(temp)) {
      return rename_into_place(temp, output);
    }
  }
  return std::unexpected(ffmpeg_failed_error(kGrabPreviewStep, "no frame decoded"));
}

core::Result<PreviewNames> make_video_thumbs(const fs::path& input, const MediaInfo& info,
                                             const fs::path& source_folder, std::string_view suffix,
                                             const core::CancelFlag& cancel,
                                             const std::function<void(std::size_t)>& after_frame) {
  PreviewNames names;
  names.poster = fmt::format("poster{}.jpg", suffix);
  const double poster_seek = std::clamp(info.duration * 0.1, 0.0, 3.0);
  if (auto made =
          extract_frame_jpeg(input, thumb_filter(info, kPosterFilter), source_folder / names.poster,
                             std::isnan(poster_seek) ? 0.0 : poster_seek, cancel);
      !made) {
    return std::unexpected(std::move(made.error()));
  }
  const auto times = filmstrip_times(info.duration);
  const auto filter = thumb_filter(info, kFilmstripFilter);
  for (std::size_t i = 0; i < times.size(); ++i) {
    auto name = fmt::format("filmstrip{}_{}.jpg", suffix, i);
    if (auto made = extract_frame_jpeg(input, filter, source_folder / name, times[i], cancel);
        !made) {
      return std::unexpected(std::move(made.error()));
    }
    names.filmstrip.push_back(std::move(name));
    if (after_frame) {
      after_frame(i);
    }
  }
  return names;
}

core::Result<PreviewNames> make_image_thumbs(const fs::path& input, const MediaInfo& info,
                                             const fs::path& source_folder, std::string_view suffix,
                                             const core::CancelFlag& cancel) {
  PreviewNames names;
  names.poster = fmt::format("poster{}.jpg", suffix);
  names.filmstrip.push_back(fmt::format("filmstrip{}_0.jpg", suffix));
  for (const auto& [name, base] :
       {std::pair<const std::string&, std::string_view>{names.poster, kPosterFilter},
        {names.filmstrip.front(), kFilmstripFilter}}) {
    const fs::path output = source_folder / name;
    const fs::path temp = unique_part_path(output, "part.jpg");
    auto result = run_ffmpeg({}, frame_args(std::nullopt, input, thumb_filter(info, base), temp),
                             kReadImageStep, 0, cancel);
    if (!result) {
      remove_quietly(temp);
      return std::unexpected(std::move(result.error()));
    }
    if (!is_file(temp)) {
      return std::unexpected(ffmpeg_failed_error(kReadImageStep, "no frame decoded"));
    }
    if (auto placed = rename_into_place(temp, output); !placed) {
      return std::unexpected(std::move(placed.error()));
    }
  }
  return names;
}

}  // namespace zorvik::media
