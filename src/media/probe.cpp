/*
 * Describes a media file by running ffprobe on it and parsing the JSON it prints. The probe_media
 * overloads differ in how the file is given and whether time is limited, and they all end in
 * probe_with. That function checks the file before starting the tool, then sorts the outcome: what
 * is wrong with the file becomes probe_failed, while other run errors pass through as they are.
 */
#include "media/probe.hpp"

#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/ffprobe_json.hpp"
#include "media/tool_location.hpp"

#include <sys/stat.h>
#include <cstring>
#include <functional>
#include <optional>

namespace zorvik::media {

namespace {

core::Result<MediaInfo> probe_with(const InputFile& file, const std::filesystem::path& shown,
                                   const core::CancelFlag& cancel,
                                   std::function<std::optional<core::AppError>()> watch) {
  // This text serves messages and the parser; the tool's input is built from file, so a name that
  // is not valid UTF-8 is not altered on its way there.
  const std::string path_text = core::utf8_lossy(shown.native());

  struct stat metadata {};
  // With an open descriptor the check and the size describe the very file that will be read, even
  // if its path has since been renamed or replaced.
  const int status =
      file.fd >= 0 ? ::fstat(file.fd, &metadata) : ::stat(file.path.c_str(), &metadata);
  if (status != 0 || !S_ISREG(metadata.st_mode)) {
    return std::unexpected(files::file_missing_error(path_text));
  }

  auto ffprobe = TRY(ffprobe_path());
  FfmpegRun run;
  run.program = ffprobe;
  run.args = ffprobe_base_args();
  const auto door = media_input(file);
  file.pass_to(run.passed_files);
  run.args.insert(run.args.end(), door.begin(), door.end());
  run.args.insert(run.args.end(), {"-show_format", "-show_streams"});
  run.step = "ffprobe";
  run.cancel = cancel;
  run.stdout_limit = kProbeOutputLimitBytes;
  run.watch = std::move(watch);
  auto output = run_ffmpeg(run);
  if (!output) {
    // Just this code is reworded, keeping ffprobe's own detail; a cancel or a timeout says nothing
    // about the file and keeps its code.
    if (std::strcmp(output.error().code, "ffmpeg_failed") == 0) {
      return std::unexpected(
          probe_failed_error(path_text, output.error().detail.value_or(std::string())));
    }
    return std::unexpected(std::move(output.error()));
  }
  if (output->stdout_truncated) {
    // What fitted is not the whole description; reading it would invent a file.
    return std::unexpected(
        probe_failed_error(path_text, "ffprobe json: the output is larger than 8 MiB"));
  }
  auto info = parse_ffprobe_json(path_text, core::utf8_lossy(output->stdout_bytes),
                                 static_cast<std::uint64_t>(metadata.st_size));
  if (!info) {
    return std::unexpected(probe_failed_error(path_text, info.error()));
  }
  return std::move(*info);
}

}  // namespace

core::Result<MediaInfo> probe_media(const std::filesystem::path& path,
                                    const core::CancelFlag& cancel) {
  // The empty watch means no time limit, so only cancel can cut the run short.
  return probe_with(InputFile(path), path, cancel, {});
}

core::Result<MediaInfo> probe_media(const InputFile& file, const std::filesystem::path& shown,
                                    const core::CancelFlag& cancel) {
  return probe_with(file, shown, cancel, {});
}

core::Result<MediaInfo> probe_media(const std::filesystem::path& path,
                                    const core::CancelFlag& cancel,
                                    std::chrono::steady_clock::time_point deadline,
                                    std::string message) {
  return probe_with(InputFile(path), path, cancel, deadline_watch(deadline, std::move(message)));
}

}  // namespace zorvik::media
