#include "media/source_import.hpp"

#include "core/clock.hpp"
#include "core/folder_walk.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "files/path_guard.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/media_errors.hpp"
#include "media/ordered_steps.hpp"
#include "media/preview_frames.hpp"
#include "media/probe.hpp"
#include "media/quick_hash.hpp"
#include "media/source_identity.hpp"
#include "media/source_lock.hpp"
#include "media/source_manifest.hpp"
#include "media/source_upgrade.hpp"
#include "media/still.hpp"
#include "storage/path_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAudioName = "audio.wav";

bool has_code(const core::AppError& error, const char* code) {
  return std::strcmp(error.code, code) == 0;
}

// One file's progress window of the job.
class FileProgress {
 public:
  FileProgress(const core::JobProgress& progress, core::ProgressShare share)
      : progress_(progress), share_(share) {}
  void report(std::string_view phase, double fraction,
              std::optional<std::string> message = std::nullopt) const {
    progress_.report(phase, share_.at(fraction), std::move(message));
  }

 private:
  const core::JobProgress& progress_;
  core::ProgressShare share_;
};

struct ResolvedFile {
  fs::path canonical;
  std::uint64_t size = 0;
  std::uint64_t mtime_ms = 0;
};

core::Result<ResolvedFile> resolve_file(const std::string& given) {
  const auto not_found = [&given] { return files::file_missing_error(given); };
  std::error_code error;
  ResolvedFile file;
  file.canonical = fs::canonical(given, error);
  if (error || !fs::is_regular_file(file.canonical, error) || error) {
    return std::unexpected(not_found());
  }
  file.size = fs::file_size(file.canonical, error);
  if (error) {
    return std::unexpected(not_found());
  }
  const auto mtime = fs::last_write_time(file.canonical, error);
  if (error) {
    return std::unexpected(not_found());
  }
  file.mtime_ms = core::unix_millis(mtime);
  return file;
}

struct Fingerprint {
  std::string hash;
  std::optional<std::string> middle;
};

core::Result<Fingerprint> fingerprint(const fs::path& file) {
  try {
    auto hash = quick_file_hash(file);
    if (!hash) {
      return std::unexpected(core::app_error_io(kReadFileContext, hash.error()));
    }
    auto middle = middle_block_hash(file);
    if (!middle) {
      return std::unexpected(core::app_error_io(kReadFileContext, middle.error()));
    }
    return Fingerprint{std::move(*hash), std::move(*middle)};
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed(kReadFileContext, failure.what()));
  }
}

// The speech audio extraction as a step: 16 kHz mono 16-bit PCM into the folder's audio.wav.
// It runs beside the previews, but its turn comes after them: until then its progress is held
// back (only the latest is kept), so the job's reports come in the order of a one-at-a-time run.
OrderedStep speech_audio_step(const fs::path& input, const fs::path& source_folder, double duration,
                              const std::string& display_name, const FileProgress& progress) {
  struct Extraction {
    fs::path target;
    std::optional<core::TempOutput> temp;  // made by the run
    std::mutex mutex;
    bool turn = false;
    std::optional<double> held;
  };
  auto audio = std::make_shared<Extraction>();
  audio->target = source_folder / kAudioName;

  OrderedStep step;
  step.run = [audio, input, duration, progress](const core::CancelFlag& stop) -> core::Status {
    auto temp = core::TempOutput::create(audio->target, "part.wav", core::TempNaming::per_process);
    if (!temp) {
      return std::unexpected(core::app_error_io(kSaveAudioContext, temp.error()));
    }
    audio->temp = std::move(*temp);
    auto args = ffmpeg_base_args();
    const auto door = media_input(input);
    args.insert(args.end(), door.begin(), door.end());
    args.insert(args.end(), {"-vn", "-sn", "-dn", "-ac", "1", "-ar", "16000", "-c:a", "pcm_s16le",
                             ffmpeg_file_arg(audio->temp->path())});
    FfmpegRun run;
    run.args = std::move(args);
    run.step = std::string(kExtractAudioStep);
    run.cancel = stop;
    run.progress = true;
    run.on_progress = [audio, progress, duration](double seconds) {
      double fraction = 0.4;
      if (std::isfinite(seconds) && duration > 0) {
        fraction += 0.6 * std::clamp(seconds / duration, 0.0, 1.0);
      }
      std::lock_guard lock(audio->mutex);
      if (audio->turn) {
        progress.report("audio", fraction);
      } else {
        audio->held = fraction;
      }
    };
    auto ran = run_ffmpeg(run);
    if (!ran) {
      audio->temp.reset();
      return std::unexpected(std::move(ran.error()));
    }
    return {};
  };
  step.begin = [audio, progress, display_name] {
    std::lock_guard lock(audio->mutex);
    progress.report("audio", 0.4, "กำลังแยกเสียง " + display_name);
    if (audio->held) {
      progress.report("audio", *audio->held);
    }
    audio->turn = true;
  };
  step.keep = [audio]() -> core::Status {
    if (const auto error = audio->temp->commit()) {
      audio->temp.reset();
      return std::unexpected(core::app_error_io(kSaveAudioContext, error));
    }
    return {};
  };
  step.discard = [audio] { audio->temp.reset(); };
  return step;
}

// The photo's probe data: three seconds of picture without sound.
void apply_photo_adjustments(MediaInfo& info) {
  info.audio_codec.reset();
  info.audio_sample_rate.reset();
  info.audio_channels.reset();
  info.has_audio = false;
  info.duration = 3.0;
  if (!(info.fps > 0)) {
    info.fps = 30;
  }
}

// One file's import into its source folder, made and locked by the caller: what every step of it
// reads.
struct FileImport {
  const fs::path& source_folder;
  const ResolvedFile& file;
  const Fingerprint& print;
  std::string display_name;
  std::string original_text;  // the file's canonical path as the record keeps it
  const core::CancelFlag& cancel;
  const SourceFolderLock& lock;
  const FileProgress& progress;
  std::size_t max_children = 0;
};

// An earlier import of the same content, when all its files are there: answered from its record
// (moved files get their new path, older records an upgrade). Nothing when it must be imported
// afresh.
core::Result<std::optional<SourceEntry>> reuse_existing(const FileImport& import) {
  const fs::path& source_folder = import.source_folder;
  const std::string& original_text = import.original_text;
  auto manifest = read_source_manifest(source_folder);
  if (!manifest || !manifest_files_present(source_folder, *manifest)) {
    return std::optional<SourceEntry>();
  }
  const bool same_path = manifest->original_path == original_text;
  if (!same_content_as_record(*manifest, import.file.canonical, import.print.middle)) {
    // At its own path the file was rewritten since the record was made, so the record is stale
    // and the file is imported afresh; at another path the record belongs to a different file
    // whose head, tail and size happen to match, and must not be taken over.
    if (same_path) {
      return std::optional<SourceEntry>();
    }
    return std::unexpected(hash_mismatch_error());
  }
  if (!same_path) {
    if (!core::path_exists(manifest->original_path)) {
      manifest->original_path = original_text;
      manifest->mtime_ms = import.file.mtime_ms;
      TRY(write_source_manifest(source_folder, *manifest));
    }
  }
  if (manifest->version < kManifestVersion) {
    auto upgraded = TRY(upgrade_source_manifest(source_folder, import.cancel, import.lock));
    if (upgraded) {
      manifest = std::move(upgraded->manifest);
    }
  }
  import.progress.report("done", 1);
  return std::optional<SourceEntry>(source_entry_from_manifest(source_folder, *manifest, true));
}

}  // namespace

bool is_accepted_media_extension(std::string_view extension) {
  constexpr std::array<std::string_view, 25> kAccepted = {
      "mp4", "mov",  "m4v", "mkv",  "avi", "webm", "mts", "m2ts", "ts",
      "3gp", "mxf",  "flv", "wmv",  "mpg", "mpeg", "mp3", "wav",  "m4a",
      "aac", "flac", "ogg", "opus", "wma", "aif",  "aiff"};
  return std::find(kAccepted.begin(), kAccepted.end(), extension) != kAccepted.end();
}

core::AppError classify_import_failure(const fs::path& canonical, core::AppError error) {
  if (!has_code(error, "probe_failed") && !has_code(error, "ffmpeg_failed")) {
    return error;
  }
  const std::string extension = files::path_ext_lower(canonical);
  std::string detail = error.detail.value_or(std::string());
  if (is_image_path(canonical.string()) || is_heic_path(canonical)) {
    return core::error_with_detail(photo_unreadable_error(extension), std::move(detail));
  }
  if (is_accepted_media_extension(extension)) {
    return error;
  }
  return core::error_with_detail(unsupported_format_error(extension), std::move(detail));
}

bool manifest_files_present(const fs::path& source_folder, const Manifest& manifest) {
  std::vector<std::string> names = manifest.filmstrip;
  for (const auto* name : {&manifest.poster, &manifest.audio, &manifest.still}) {
    if (*name) {
      names.push_back(**name);
    }
  }
  return std::all_of(names.begin(), names.end(), [&](const std::string& name) {
    return core::path_exists(source_folder / name);
  });
}

namespace {

// What is probed and previewed: the file itself, or for a photo the still made from it.
struct ProbeInput {
  fs::path path;
  bool photo = false;
  std::optional<std::string> still;
};

// A photo is turned into a still in the source folder first (HEIC becomes JPG); other files are
// probed as they are.
core::Result<ProbeInput> prepare_probe_input(const FileImport& import) {
  const ResolvedFile& file = import.file;
  const bool heic = is_heic_path(file.canonical);
  ProbeInput input{file.canonical, heic || is_image_path(file.canonical.string()), std::nullopt};
  if (!input.photo) {
    return input;
  }
  import.progress.report(
      "probe", 0.05,
      std::string(heic ? "กำลังแปลง HEIC เป็น JPG" : "กำลังเตรียมรูป") + " " + import.display_name);
  auto made = make_still(file.canonical, import.source_folder, import.cancel);
  if (!made) {
    return std::unexpected(classify_import_failure(file.canonical, std::move(made.error())));
  }
  input.still = std::move(*made);
  if (input.still) {
    input.path = import.source_folder / *input.still;
  }
  return input;
}

Manifest fresh_manifest(const ResolvedFile& file, const std::string& original_text,
                        const Fingerprint& print, MediaInfo info,
                        std::optional<std::string> still) {
  Manifest manifest;
  manifest.version = kManifestVersion;
  manifest.hash = print.hash;
  manifest.original_path = original_text;
  manifest.size = file.size;
  manifest.mtime_ms = file.mtime_ms;
  manifest.imported_at = core::unix_millis_now();
  manifest.info = std::move(info);
  manifest.still = std::move(still);
  manifest.middle_hash = print.middle;
  return manifest;
}

// A preview step whose failures read as the user should see them for this file.
OrderedStep classified(OrderedStep step, const fs::path& original) {
  step.run = [run = std::move(step.run), original](const core::CancelFlag& stop) -> core::Status {
    if (auto ran = run(stop); !ran) {
      return std::unexpected(classify_import_failure(original, std::move(ran.error())));
    }
    return {};
  };
  step.keep = [keep = std::move(step.keep), original]() -> core::Status {
    if (auto kept = keep(); !kept) {
      return std::unexpected(classify_import_failure(original, std::move(kept.error())));
    }
    return {};
  };
  return step;
}

// The poster and filmstrip of a source with a picture and the speech audio of one with sound,
// named into its manifest. Their children run side by side; the files are put in place, and the
// progress reported, in that order.
core::Status add_derived_files(Manifest& manifest, const ProbeInput& input,
                               const FileImport& import) {
  const fs::path& source_folder = import.source_folder;
  const std::string& display_name = import.display_name;
  const FileProgress& progress = import.progress;
  const fs::path& original = import.file.canonical;
  std::vector<OrderedStep> steps;
  std::optional<PreviewNames> previews;
  if (manifest.info.has_video) {
    progress.report("thumbs", 0.1, "กำลังสร้างภาพตัวอย่าง " + display_name);
    const PreviewSource previewed{
        .input = input.path, .info = manifest.info, .source_folder = source_folder, .suffix = ""};
    auto plan =
        input.photo
            ? plan_image_thumbs(previewed)
            : plan_video_thumbs(previewed, [progress](std::size_t frame) {
                progress.report("thumbs",
                                std::min(1.0, 0.1 + 0.3 * static_cast<double>(frame + 1) / 6.0));
              });
    for (auto& step : plan.steps) {
      steps.push_back(classified(std::move(step), original));
    }
    previews = std::move(plan.names);
  }
  if (manifest.info.has_audio) {
    steps.push_back(
        speech_audio_step(original, source_folder, manifest.info.duration, display_name, progress));
  }
  if (auto ran = run_steps_in_order(std::move(steps), import.max_children, import.cancel); !ran) {
    return ran;
  }
  if (previews) {
    manifest.poster = std::move(previews->poster);
    manifest.filmstrip = std::move(previews->filmstrip);
  }
  if (manifest.info.has_audio) {
    manifest.audio = std::string(kAudioName);
  }
  return {};
}

// Imports the file into its source folder.
core::Result<SourceEntry> import_into_folder(const FileImport& import) {
  const ResolvedFile& file = import.file;
  auto reused = TRY(reuse_existing(import));
  if (reused) {
    return std::move(*reused);
  }

  auto input = TRY(prepare_probe_input(import));
  auto info = probe_media(input.path, import.cancel);
  if (!info) {
    return std::unexpected(classify_import_failure(file.canonical, std::move(info.error())));
  }
  if (input.photo && info->has_video) {
    apply_photo_adjustments(*info);
  }
  Manifest manifest = fresh_manifest(file, import.original_text, import.print, std::move(*info),
                                     std::move(input.still));

  TRY(add_derived_files(manifest, input, import));
  TRY(write_source_manifest(import.source_folder, manifest));
  import.progress.report("done", 1);
  return source_entry_from_manifest(import.source_folder, manifest, false);
}

// Removes the source folder `hash` of the project's media folder when it holds no record (an
// import that failed or was cancelled before it wrote `source.json`): the poster and filmstrips
// made so far describe nothing, and nothing else takes them away. A folder with a record (an
// earlier import this one reused or upgraded) stays whole, and so does a link. Never through a
// link out of the project; the caller holds the folder's lock.
void remove_if_incomplete(const fs::path& project, const std::string& hash) {
  const auto media = files::open_folder_beneath(project, "media", false);
  if (!media) {
    return;
  }
  const core::UniqueFd folder(
      ::openat(media->fd(), hash.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat record {};
  if (!folder || ::fstatat(folder.get(), std::string(kManifestFileName).c_str(), &record,
                           AT_SYMLINK_NOFOLLOW) == 0) {
    return;
  }
  (void)core::remove_tree_at(media->fd(), hash);
}

}  // namespace

core::Result<SourceEntry> import_source(const fs::path& project, const std::string& path,
                                        const core::JobContext& job, core::ProgressShare share,
                                        std::size_t max_children) {
  const FileProgress progress(job.progress, share);
  const core::CancelFlag& cancel = job.cancel;
  auto file = TRY(resolve_file(path));
  const std::string display_name = storage::path_text(file.canonical.filename());
  progress.report("probe", 0, "กำลังอ่านไฟล์ " + display_name);

  auto print = TRY(fingerprint(file.canonical));
  // Another import, relink or upgrade of the same content writes the same files. The folder is
  // made under the lock, so that one whose import failed can be taken away again before the next
  // holder of the lock finds it.
  auto lock = TRY(lock_source_folder(media_source_dir(project, print.hash), cancel));
  // Everything of the source is written into this folder, so it must not lead out of the project.
  auto checked = TRY(files::checked_folder_beneath(
      project, media_source_dir(fs::path(), print.hash), true, kMediaFolderContext));
  auto imported = import_into_folder({.source_folder = checked,
                                      .file = file,
                                      .print = print,
                                      .display_name = display_name,
                                      .original_text = storage::path_text(file.canonical),
                                      .cancel = cancel,
                                      .lock = lock,
                                      .progress = progress,
                                      .max_children = max_children});
  if (!imported) {
    remove_if_incomplete(project, print.hash);
  }
  return imported;
}

namespace {

bool import_item_ok(const ImportItem& item) {
  return item.result.has_value();
}

const SourceEntry* import_item_media(const ImportItem& item) {
  return item.result ? &*item.result : nullptr;
}

const core::AppError* import_item_error(const ImportItem& item) {
  return item.result ? nullptr : &item.result.error();
}

}  // namespace

const core::record::Table& ImportItem::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ImportItem::path>("path"),
      record::computed<&import_item_ok>("ok"),
      record::computed<&import_item_media>("media", record::Empty::omit),
      record::computed<&import_item_error>("error", record::Empty::omit),
  };
  static constexpr record::Table kTable{"ImportItem", kFields};
  return kTable;
}

core::Result<std::vector<ImportItem>> import_paths(const fs::path& project,
                                                   std::span<const std::string> paths,
                                                   const core::JobContext& job) {
  TRY(files::checked_folder_beneath(project, "media", true, kMediaFolderContext));
  const double count = static_cast<double>(std::max<std::size_t>(paths.size(), 1));
  const double span = 100.0 / count;
  std::vector<ImportItem> items;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    auto result = import_source(project, paths[k], job,
                                {.base = static_cast<double>(k) * 100.0 / count, .span = span});
    if (!result && has_code(result.error(), "cancelled")) {
      return std::unexpected(std::move(result.error()));
    }
    items.push_back(ImportItem{paths[k], std::move(result)});
  }
  job.progress.report("done", 100);
  return items;
}

}  // namespace zorvik::media
