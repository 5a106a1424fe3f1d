/*
 * Downloads, installs and deletes speech models and engine packs by id. `download_item` routes the
 * id to the model or the pack steps; both take the item's download guard, skip the fetch when the
 * item is installed, check disk space against what is left to fetch, then fetch against a pinned
 * size and digest. A model is then marked and, when no installed one is selected, written to the
 * settings. A pack is unzipped into a staging folder, recorded and swapped in for the old one.
 * `delete_item` refuses while the same id is downloading.
 */
#include "stt/model_downloads.hpp"

#include "core/download_verified.hpp"

#include "core/atomic_file.hpp"
#include "core/file_copy.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "storage/paths.hpp"
#include "stt/download_set.hpp"

#include <fmt/format.h>
#include <zip.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <memory>
#include <mutex>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kFreeSpaceMargin = 200'000'000;

core::AppError not_for_this_machine() {
  return core::app_error_new("invalid_request", "ชุดนี้ใช้กับเครื่องนี้ไม่ได้");
}

// Selects `id` unless the settings already name an installed model. A selection whose file was
// deleted, or whose id the catalogue does not know, counts as unset. The first look spares the
// lock when there is nothing to do; the second, under the lock, decides, because another change
// may have landed in between. Saving the settings from the first read could undo that change.
core::Status select_if_unset(std::string_view id, const SttPaths& paths) {
  const auto installed = [&](const SttSettings& settings) {
    if (!settings.model) {
      return false;
    }
    const auto model = find_model(*settings.model);
    return model && model_installed(paths.stt_folder, *model);
  };
  if (installed(read_stt_settings(paths.settings_file))) {
    return {};
  }
  const std::lock_guard lock(stt_settings_lock());
  SttSettings settings = read_stt_settings(paths.settings_file);
  if (installed(settings)) {
    return {};
  }
  settings.model = std::string(id);
  if (auto saved = save_stt_settings(paths.settings_file, settings); !saved) {
    return std::unexpected(settings_save_error(saved.error()));
  }
  return {};
}

core::Status download_model(const ModelSpec& model, const SttPaths& paths,
                            const core::JobContext& job) {
  // Held until the function returns, so the item still counts as downloading while the settings
  // are saved.
  auto guard = begin_download(model.id);
  if (!guard) {
    return std::unexpected(guard.error());
  }
  const fs::path stt = paths.stt_folder;
  // An installed model skips the fetch but still reaches `select_if_unset`, so asking for it again
  // can repair a lost selection. Retirement blocks new downloads, not a copy already on disk.
  if (!model_installed(stt, model)) {
    if (model.retired) {
      return std::unexpected(
          core::app_error_new("invalid_request", "รุ่นนี้เลิกให้ดาวน์โหลดแล้ว เลือก Large v3 Turbo แทน"));
    }
    const fs::path destination = model_file_path(stt, model);
    // Bytes in the part file already occupy the disk: a 1600 MB model with 600 MB fetched asks for
    // 1000 MB plus the margin. The comparison below keeps the unsigned subtraction from wrapping
    // when the part is larger than the expected size.
    const std::uint64_t have = partial_download_bytes(destination);
    if (auto space = check_free_space(models_folder(stt),
                                      model.size_bytes > have ? model.size_bytes - have : 0);
        !space) {
      return space;
    }
    if (auto fetched = fetch_verified(catalogue().model_base_url + model.file_name, destination,
                                      model.size_bytes, model.sha256, {.base = 0, .span = 99}, job);
        !fetched) {
      return fetched;
    }
    // Written after the fetch has succeeded, so the recorded digest belongs to a file that matched
    // it. The fetch had 99 points of the bar; the last one is reported here.
    write_model_marker(destination, model.sha256);
    job.progress.report("done", 100, "ดาวน์โหลดโมเดลเสร็จแล้ว");
  } else {
    job.progress.report("done", 100);
  }
  return select_if_unset(model.id, paths);
}

core::Status download_pack(const EnginePack& pack, const SttPaths& paths,
                           const core::JobContext& job) {
  // No build of this platform is pinned: nothing unverified is ever fetched and run.
  if (pack.sha256.empty()) {
    return std::unexpected(not_for_this_machine());
  }
  auto guard = begin_download(pack.id);
  if (!guard) {
    return std::unexpected(guard.error());
  }
  const fs::path stt = paths.stt_folder;
  if (engine_pack_installed(stt, pack.build_tag)) {
    job.progress.report("done", 100);
    return {};
  }
  const fs::path zip = engine_folder(stt) / (pack.build_tag + ".zip");
  const std::uint64_t have = partial_download_bytes(zip);
  // The zip and its unpacked files exist side by side until the install ends, so both sizes count.
  // A 300 MB zip with 100 MB fetched and 700 MB unpacked needs 900 MB before the margin.
  if (auto space = check_free_space(
          engine_folder(stt),
          (pack.size_bytes > have ? pack.size_bytes - have : 0) + pack.installed_size_bytes);
      !space) {
    return space;
  }
  if (auto fetched = fetch_verified(catalogue().engine_base_url + pack.download_path, zip,
                                    pack.size_bytes, pack.sha256, {.base = 0, .span = 85}, job);
      !fetched) {
    return fetched;
  }
  // The last point where a cancel is honoured: `install_engine_pack` gets no job, so a cancel
  // cannot stop the folder swap halfway.
  if (auto cancelled = core::check_cancelled(job.cancel); !cancelled) {
    return cancelled;
  }
  job.progress.report("extract", 88, "กำลังติดตั้ง");
  if (auto installed = install_engine_pack(zip, pack, paths); !installed) {
    return installed;
  }
  // The pack is in place by now, so a zip that cannot be removed does not turn success into an
  // error. A failed install returns earlier and leaves the zip.
  std::error_code ignored;
  fs::remove(zip, ignored);
  job.progress.report("done", 100, "ติดตั้งเสร็จแล้ว");
  return {};
}

}  // namespace

std::uint64_t partial_download_bytes(const std::filesystem::path& destination) {
  // The verified download keeps its fixed name so that an interrupted body resumes; the name
  // comes from core, where that download takes it too.
  std::error_code error;
  const auto size = std::filesystem::file_size(core::part_path(destination), error);
  return error ? 0 : size;
}

std::string download_job_id(std::string_view id, const std::optional<std::string>& job_id) {
  if (job_id && !job_id->empty()) {
    return *job_id;
  }
  // `large-v3` becomes `sttdl-largev3`. Ids that differ just in punctuation therefore share a job
  // id.
  std::string out = "sttdl-";
  for (const char c : id) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    }
  }
  return out;
}

core::Status check_free_space(const fs::path& folder, std::uint64_t needed) {
  const auto free = storage::disk_free_bytes(folder);
  if (!free.known || free.bytes >= needed + kFreeSpaceMargin) {
    return {};
  }
  // The error carries the margin as well, so the figure it gives is the one that was tested.
  return std::unexpected(core::disk_full_error(needed + kFreeSpaceMargin, free.bytes));
}

core::Status download_item(std::string_view id, const SttPaths& paths,
                           const core::JobContext& job) {
  // Models are looked up first, here and in `delete_item`, so an id must not name both a model and
  // a pack.
  if (const auto model = find_model(id)) {
    return download_model(*model, paths, job);
  }
  if (const auto pack = find_engine_pack(id)) {
    return download_pack(*pack, paths, job);
  }
  return std::unexpected(not_for_this_machine());
}

// Leaves the settings alone: a deleted model may still be named there, and `select_if_unset` later
// treats it as unset. Files that are absent are skipped, so deleting twice succeeds.
core::Status delete_item(std::string_view id, const SttPaths& paths) {
  if (is_downloading(id)) {
    return std::unexpected(core::app_error_new("busy", "กำลังดาวน์โหลดรายการนี้อยู่ ยกเลิกก่อนแล้วค่อยลบ"));
  }
  std::error_code error;
  if (const auto model = find_model(id)) {
    const fs::path file = model_file_path(paths.stt_folder, *model);
    const fs::path part = core::part_path(file);
    fs::path marker = file;
    marker += ".sha256";
    for (const auto& path : {file, part, marker}) {
      // Looks at the link itself, so a dangling link is found and removed instead of being passed
      // over.
      if (!fs::exists(fs::symlink_status(path, error))) {
        continue;
      }
      // `remove` returns false without an error when the file vanished after the check, which
      // counts as deleted.
      if (!fs::remove(path, error) && error) {
        return std::unexpected(core::app_error_io("ลบโมเดล", error));
      }
    }
    return {};
  }
  if (const auto pack = find_engine_pack(id)) {
    const fs::path folder = engine_pack_dir(paths.stt_folder, pack->build_tag);
    if (fs::exists(fs::symlink_status(folder, error))) {
      fs::remove_all(folder, error);
      if (error) {
        return std::unexpected(core::app_error_io("ลบตัวถอดเสียง", error));
      }
    }
    const fs::path zip = engine_folder(paths.stt_folder) / (pack->build_tag + ".zip");
    // The pack folder is already gone, so errors on these leftovers are dropped.
    fs::remove(core::part_path(zip), error);
    fs::remove(zip, error);
    return {};
  }
  return std::unexpected(core::app_error_new("invalid_request", "ไม่รู้จักรายการนี้"));
}

// ASCII case is ignored. The program's name must match whole, a library's by its beginning and its
// suffix: `libggml-base.so.1` passes, `libggml.txt` does not.
bool is_engine_file(std::string_view name) {
  std::string lower;
  for (const char c : name) {
    lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  const auto library = [&](std::string_view stem) {
    return lower.starts_with(stem) &&
           (lower.ends_with(".so") || lower.find(".so.") != std::string::npos);
  };
  return lower == "whisper-cli" || library("libwhisper") || library("libggml") ||
         library("libcudart") || library("libcublas") || library("libcublaslt");
}

// The base name alone decides where an entry lands: `bin/whisper-cli` and `lib/libggml.so` both
// end up directly in `target`, and of two entries with the same base name the later overwrites the
// earlier. Entries that fail the name tests are skipped without an error. A read or write failure
// ends the run and leaves the files written so far in `target`.
std::expected<std::size_t, std::string> unzip_engine_pack(const fs::path& zip,
                                                          const fs::path& target) {
  int code = 0;
  // Declared before the entries and so destroyed after them: each entry is closed while its
  // archive is still open.
  std::unique_ptr<zip_t, decltype(&zip_close)> archive(zip_open(zip.c_str(), ZIP_RDONLY, &code),
                                                       &zip_close);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return std::unexpected(text);
  }
  std::error_code error;
  fs::create_directories(target, error);
  if (error) {
    return std::unexpected(error.message());
  }
  std::size_t written = 0;
  const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < entries; ++i) {
    const char* raw_name =
        zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw_name == nullptr) {
      continue;
    }
    const std::string name(raw_name);
    if (name.empty() || name.ends_with('/') || name.ends_with('\\')) {
      continue;
    }
    // A safe relative path only: no root, no drive, never more ".." than folders before it.
    if (name.starts_with('/') || name.starts_with('\\') || name.find(':') != std::string::npos) {
      continue;
    }
    // Both slashes separate parts; empty parts and "." do not count. `a/../whisper-cli` goes 1, 0,
    // 1 and passes. `a/../../whisper-cli` goes 1, 0, -1 and is refused, and `safe` then stays
    // false whatever follows.
    int depth = 0;
    bool safe = true;
    std::size_t begin = 0;
    while (begin <= name.size()) {
      const auto end = name.find_first_of("/\\", begin);
      const std::string part = name.substr(begin, end == std::string::npos ? end : end - begin);
      if (part == "..") {
        safe = safe && --depth >= 0;
      } else if (!part.empty() && part != ".") {
        ++depth;
      }
      if (end == std::string::npos) {
        break;
      }
      begin = end + 1;
    }
    const auto slash = name.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!safe || !core::is_valid_utf8(file) || file == ".." || !is_engine_file(file)) {
      continue;
    }
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(
        zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0), &zip_fclose);
    if (!entry) {
      return std::unexpected(std::string(zip_strerror(archive.get())));
    }
    const fs::path out_path = target / file;
    // Never through a link the archive or anyone else left in the staging folder.
    const core::UniqueFd out(
        ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0755));
    if (!out) {
      return std::unexpected(std::error_code(errno, std::generic_category()).message());
    }
    char buffer[8192];
    while (true) {
      const zip_int64_t n = zip_fread(entry.get(), buffer, sizeof buffer);
      if (n < 0) {
        return std::unexpected(std::string(zip_file_strerror(entry.get())));
      }
      if (n == 0) {
        break;
      }
      if (const auto failed = core::write_all(out.get(), {buffer, static_cast<std::size_t>(n)})) {
        return std::unexpected(failed.message());
      }
    }
    // The umask cuts the mode given to `open`, and a file that already existed keeps its old one,
    // so the executable bits are set again here. The sync brings a delayed write error to light
    // before the entry is counted.
    if (::fchmod(out.get(), 0755) != 0 || ::fsync(out.get()) != 0) {
      return std::unexpected(std::error_code(errno, std::generic_category()).message());
    }
    ++written;
  }
  return written;
}

// Builds the pack beside its final folder, so nothing appears under the final name until every
// file is written and recorded.
core::Status install_engine_pack(const fs::path& zip, const EnginePack& pack,
                                 const SttPaths& paths) {
  const fs::path folder = engine_pack_dir(paths.stt_folder, pack.build_tag);
  fs::path staging = folder;
  staging += ".tmp";
  fs::path aside = folder;
  aside += ".old";
  std::error_code error;
  // Clears what an earlier run left, including a half-unpacked folder after the early return
  // below.
  fs::remove_all(staging, error);
  auto written = unzip_engine_pack(zip, staging);
  if (!written) {
    return std::unexpected(core::app_error_io("แตกไฟล์", written.error()));
  }
  // A zip may hold libraries and no program, so the count alone is not enough: the engine file
  // itself must be there.
  if (*written == 0 || !fs::is_regular_file(staging / kEngineFileName, error)) {
    fs::remove_all(staging, error);
    return std::unexpected(
        core::app_error_new("download_failed", "ไฟล์ที่ดาวน์โหลดไม่มีตัวถอดเสียง ลองใหม่อีกครั้ง"));
  }
  // Recorded in staging, so the folder already carries its marker when it is moved into place.
  if (auto recorded = write_engine_marker(staging); !recorded) {
    fs::remove_all(staging, error);
    return recorded;
  }
  // The old pack stays whole until the new one is in place, and comes back if it cannot be.
  fs::remove_all(aside, error);
  // A first install has no old pack, and then a failed move below has nothing to put back.
  const bool had_old = fs::exists(fs::symlink_status(folder, error));
  if (had_old) {
    if (const auto moved = core::move_into_place(folder, aside)) {
      return std::unexpected(core::app_error_io("ติดตั้งตัวถอดเสียง", moved));
    }
  }
  if (const auto moved = core::move_into_place(staging, folder)) {
    if (had_old) {
      (void)core::move_into_place(aside, folder);
    }
    return std::unexpected(core::app_error_io("ติดตั้งตัวถอดเสียง", moved));
  }
  // The new pack already stands, so a failure here is ignored; the next install of this tag clears
  // the folder again before using it.
  fs::remove_all(aside, error);
  return {};
}

}  // namespace zorvik::stt
