#include "animation/sources.hpp"

#include "animation/animation_texts.hpp"
#include "animation/render_request.hpp"
#include "core/asset_scope.hpp"
#include "core/jobs.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "files/path_guard.hpp"
#include "files/project_files.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/quick_hash.hpp"
#include "media/tool_location.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAnimationsFolder = "animations";
constexpr std::string_view kRefsFolder = "animations/refs";

core::AppError refused(std::string_view text) {
  return core::app_error_new("invalid_request", std::string(text));
}

constexpr std::string_view kSnapshotStep = "snapshot";
constexpr std::string_view kStillScale = "scale=-2:'min(960,ih)'";
// How far before the end the last frame is looked for: a frame lasts at most a second in a
// rendered animation (1 fps at the least), and the margin covers the rounding of the length.
constexpr std::string_view kLastFrameSeek = "-3";
// The latest time a still is sought at: past the end of any rendered animation (they last
// seconds), so a later time gives the last frame all the same, written as a number ffmpeg reads
// (1e308 s would be 309 digits it refuses).
constexpr double kLatestSeek = 86400;

// A pass of `program` with the common prelude and then `rest`; nothing cancels it.
media::FfmpegRun still_pass(const fs::path& program, std::string_view step,
                            std::initializer_list<std::string> input_options,
                            const media::InputArgs& input,
                            std::initializer_list<std::string> rest) {
  media::FfmpegRun run;
  run.program = program;
  run.args = media::ffmpeg_base_args();
  run.args.insert(run.args.end(), input_options);
  run.args.insert(run.args.end(), input.begin(), input.end());
  run.args.insert(run.args.end(), rest);
  run.step = std::string(step);
  return run;
}

// The still of `video` at `time` seconds written into `out`, which exists (empty) beforehand.
// ffmpeg's seek drops every frame that starts before the time asked, so a time past the start
// of the last frame (a little before the end in a short scene, and always at or past the end)
// decodes nothing and still exits 0: the still is then the last frame, taken from the video's
// final seconds with each frame written over the one before. Nothing written at all is a
// failure, never an empty still.
core::Result<void> grab_still(const fs::path& program, const fs::path& video, const fs::path& out,
                              double time) {
  TRY(media::run_ffmpeg(still_pass(
      program, kSnapshotStep, {"-ss", fmt::format("{:.3f}", std::clamp(time, 0.0, kLatestSeek))},
      media::media_input(video),
      {"-frames:v", "1", "-vf", std::string(kStillScale), "-q:v", "3", "-update", "1", "-f",
       "image2", media::ffmpeg_file_arg(out)})));
  if (core::is_non_empty_file(out)) {
    return {};
  }
  TRY(media::run_ffmpeg(still_pass(program, kSnapshotStep, {"-sseof", std::string(kLastFrameSeek)},
                                   media::media_input(video),
                                   {"-vf", std::string(kStillScale), "-q:v", "3", "-update", "1",
                                    "-f", "image2", media::ffmpeg_file_arg(out)})));
  if (!core::is_non_empty_file(out)) {
    return std::unexpected(media::ffmpeg_failed_error(kSnapshotStep, "no frame at this time"));
  }
  return {};
}

}  // namespace

const core::record::Table& ReferenceImport::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ReferenceImport::path>("path"),
      record::written<&ReferenceImport::rel_path>("relPath"),
  };
  static constexpr record::Table kTable{"ReferenceImport", kFields};
  return kTable;
}

std::string new_anim_id() {
  return core::new_counted_id("anim");
}

void allow_asset_folder(const fs::path& folder) {
  core::asset_scope_allow_directory(folder, core::DirectoryScope::entries);
}

std::optional<std::string> animation_file_key(const fs::path& rel, std::string_view ext) {
  std::vector<std::string> parts;
  for (const auto& part : rel) {
    parts.push_back(part.string());
  }
  if (parts.size() != 2 || parts[0] != kAnimationsFolder) {
    return std::nullopt;
  }
  const std::string suffix = "." + std::string(ext);
  const std::string& name = parts[1];
  if (!name.ends_with(suffix)) {
    return std::nullopt;
  }
  std::string key = name.substr(0, name.size() - suffix.size());
  if (!valid_animation_key(key)) {
    return std::nullopt;
  }
  return key;
}

core::Result<ReferenceImport> import_reference(std::string_view project_dir, std::string_view src) {
  auto project = TRY(files::require_project_in_use(project_dir));
  const std::string source = core::trim_unicode(src);
  const std::string ext = files::path_ext_lower(source);
  if (ext != "png" && ext != "jpg" && ext != "jpeg" && ext != "webp") {
    return std::unexpected(refused(texts::kPictureKinds));
  }
  struct stat info {};
  if (source.empty() || ::stat(source.c_str(), &info) != 0) {
    return std::unexpected(files::file_missing_error(source));
  }
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_size) > kMaxReferenceBytes) {
    return std::unexpected(refused(texts::kPictureTooLarge));
  }
  const auto hash = media::quick_file_hash(source);
  if (!hash) {
    return std::unexpected(core::app_error_io(texts::kReadPicture, hash.error()));
  }
  const std::string id = hash->substr(0, 16);
  ReferenceImport reply;
  reply.rel_path = fmt::format("{}/{}.jpg", kRefsFolder, id);
  const fs::path& folder = project.folder;
  reply.path = (folder / reply.rel_path).string();

  auto refs = TRY(files::checked_folder_beneath(folder, kRefsFolder, true, texts::kMakeRefsFolder));
  const fs::path output = refs / (id + ".jpg");
  std::error_code exists_error;
  if (!fs::exists(fs::symlink_status(output, exists_error))) {
    auto program = TRY(media::ffmpeg_path());
    // A name unique to this call, made afresh: two imports of one picture never share it.
    auto part = core::TempOutput::create(output, "part.jpg", core::TempNaming::fixed);
    if (!part) {
      return std::unexpected(core::app_error_io(texts::kSaveReference, part.error()));
    }
    TRY(media::run_ffmpeg(still_pass(
        program, "reference", {}, media::media_input(source),
        {"-frames:v", "1", "-map_metadata", "-1", "-vf",
         media::jpeg_frame_filter(
             "scale='min(1280,iw)':'min(1280,ih)':force_original_aspect_ratio=decrease"),
         "-q:v", "3", "-update", "1", "-f", "image2", media::ffmpeg_file_arg(part->path())})));
    if (const auto moved = part->commit()) {
      return std::unexpected(core::app_error_io(texts::kSaveReference, moved));
    }
  }
  allow_asset_folder(refs);
  return reply;
}

core::Result<std::string> read_animation_source(std::string_view project_dir,
                                                std::string_view rel_path) {
  auto project = TRY(files::require_project_in_use(project_dir));
  auto rel = TRY_MAP(files::validate_rel_path(rel_path), refused);
  const auto key = animation_file_key(rel, "html");
  if (!key) {
    return std::unexpected(refused(texts::kOnlyAnimationDocuments));
  }
  auto folder = files::open_folder_beneath(project.folder, kAnimationsFolder, false);
  if (!folder) {
    if (folder.error() == std::errc::cross_device_link) {
      return std::unexpected(files::folder_beneath_error(folder.error(), texts::kReadDocument));
    }
    return std::unexpected(files::file_missing_error(rel_path));
  }
  auto text = core::read_file_at(folder->fd(), *key + ".html", kMaxSourceBytes);
  if (!text) {
    const std::error_code& error = text.error();
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
      return std::unexpected(files::file_missing_error(rel_path));
    }
    if (error == core::make_error_code(core::FileReadRefusal::too_large)) {
      return std::unexpected(refused(texts::kDocumentTooLarge));
    }
    return std::unexpected(core::app_error_io(texts::kReadDocument, error));
  }
  if (!core::is_valid_utf8(*text)) {
    return std::unexpected(core::app_error_io(texts::kReadDocument, std::string("invalid UTF-8")));
  }
  return std::move(*text);
}

core::Result<std::vector<std::string>> animation_snapshots(std::string_view project_dir,
                                                           std::string_view rel_path,
                                                           const std::vector<double>& times) {
  auto project = TRY(files::require_project_in_use(project_dir));
  auto rel = TRY_MAP(files::validate_rel_path(rel_path), refused);
  const auto key = animation_file_key(rel, "mp4");
  if (!key) {
    return std::unexpected(refused(texts::kOnlyAnimationVideos));
  }
  auto folder = files::open_folder_beneath(project.folder, kAnimationsFolder, false);
  if (!folder || !files::is_regular_file_in(*folder, *key + ".mp4")) {
    if (!folder && folder.error() == std::errc::cross_device_link) {
      return std::unexpected(files::folder_beneath_error(folder.error(), texts::kReadVideo));
    }
    return std::unexpected(files::file_missing_error(rel_path));
  }
  const fs::path animations = project.folder / kAnimationsFolder;
  const fs::path video = animations / (*key + ".mp4");
  auto program = TRY(media::ffmpeg_path());
  std::vector<std::string> written;
  int number = 0;
  for (const double time : times) {
    if (!std::isfinite(time)) {
      continue;
    }
    if (number == 4) {
      break;
    }
    const fs::path output = animations / fmt::format("{}-q{}.jpg", *key, number++);
    // ffmpeg writes a file of its own making, which then replaces the still: a link planted under
    // the still's name is replaced, never written through.
    auto part = core::TempOutput::create(output, "part.jpg", core::TempNaming::per_process);
    if (!part) {
      return std::unexpected(core::app_error_io(texts::kSaveStill, part.error()));
    }
    TRY(grab_still(program, video, part->path(), time));
    if (const auto moved = part->commit()) {
      return std::unexpected(core::app_error_io(texts::kSaveStill, moved));
    }
    written.push_back(output.string());
  }
  return written;
}

}  // namespace zorvik::animation
