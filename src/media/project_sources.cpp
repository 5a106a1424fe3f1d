/*
 * Compares a project's source records with the files they point to, and moves a record to a new
 * path. The scan walks the media folder, skips what is not a usable source and lets check_file
 * judge the rest; it takes no lock and writes nothing. relink_source holds the source's lock while
 * it proves that the new file has the recorded content, and rewrites the manifest only after every
 * check has passed.
 */
#include "media/project_sources.hpp"

#include "core/clock.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "media/media_errors.hpp"
#include "media/quick_hash.hpp"
#include "media/source_identity.hpp"
#include "media/source_lock.hpp"
#include "storage/path_text.hpp"

#include <algorithm>
#include <array>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// In the order of SourceStatus, whose values start at 1: changed is 3 and reads index 2. A new
// status needs its word at the matching place.
constexpr std::array<std::string_view, 3> kSourceStatusWords = {"ok", "missing", "changed"};

// Goes from cheap to costly: another size means changed without reading the file, and the same
// size and time mean ok. The quick hash is taken only when the size fits but the time does not, so
// a fresh copy with a new time still comes out as ok.
SourceStatus check_file(const Manifest& manifest) {
  const fs::path file(manifest.original_path);
  std::error_code error;
  const auto status = fs::status(file, error);
  if (error || !fs::is_regular_file(status)) {
    return SourceStatus::missing;
  }
  const auto size = fs::file_size(file, error);
  if (error) {
    return SourceStatus::missing;
  }
  if (size != manifest.size) {
    return SourceStatus::changed;
  }
  // An unreadable time is not a failure; it just leaves the decision to the hash.
  const auto mtime = fs::last_write_time(file, error);
  if (!error && core::unix_millis(mtime) == manifest.mtime_ms) {
    return SourceStatus::ok;
  }
  const auto hash = quick_file_hash(file);
  if (!hash) {
    return SourceStatus::missing;
  }
  return *hash == manifest.hash ? SourceStatus::ok : SourceStatus::changed;
}

}  // namespace

std::string_view source_status_name(SourceStatus status) {
  // at() throws for a value without a word; 0 wraps round to a huge index and throws too.
  return kSourceStatusWords.at(static_cast<std::size_t>(status) - 1);
}

core::record::Words record_words(SourceStatus) {
  return {kSourceStatusWords, 1};
}

const core::record::Table& SourceCheck::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SourceCheck::hash>("hash"),
      record::written<&SourceCheck::path>("path"),
      record::written<&SourceCheck::status>("status"),
      record::written<&SourceCheck::media>("media", record::Empty::omit),
  };
  static constexpr record::Table kTable{"SourceCheck", kFields};
  return kTable;
}

std::vector<SourceCheck> scan_project_sources(const fs::path& project) {
  std::vector<SourceCheck> checks;
  std::error_code error;
  fs::directory_iterator it(project / "media", error);
  if (error) {
    return checks;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    // A failed step ends the walk and keeps the checks gathered so far.
    if (error) {
      break;
    }
    // A source's derived files are brought up to date in its folder later, so a folder that
    // leads out of the project is no source of it.
    if (!files::open_folder_beneath(project, "media" / it->path().filename(), false)) {
      continue;
    }
    const auto manifest = read_source_manifest(it->path());
    if (!manifest) {
      continue;
    }
    checks.push_back(
        SourceCheck{manifest->hash, manifest->original_path, check_file(*manifest), std::nullopt});
  }
  // Directory order is unspecified, so sorting gives the list a steady order by path.
  std::stable_sort(checks.begin(), checks.end(),
                   [](const SourceCheck& a, const SourceCheck& b) { return a.path < b.path; });
  return checks;
}

core::Result<SourceEntry> relink_source(const fs::path& project, std::string_view hash,
                                        const std::string& new_path) {
  // The hash becomes part of a path below, so its form is checked before anything uses it.
  if (!is_source_id(hash)) {
    return std::unexpected(bad_source_hash_error());
  }
  const fs::path source_folder = media_source_dir(project, hash);
  if (auto checked = files::open_folder_beneath(project, media_source_dir(fs::path(), hash), false);
      !checked && checked.error() == std::errc::cross_device_link) {
    return std::unexpected(files::folder_beneath_error(checked.error(), kRelinkContext));
  }
  // Nobody cancels a relink; the lock only keeps an import or upgrade of the source apart.
  const core::CancelFlag nobody_cancels;
  auto lock = TRY(lock_source_folder(source_folder, nobody_cancels));
  // Read under the lock, so an import or upgrade cannot change the record between this read and
  // the write at the end.
  auto manifest = read_source_manifest(source_folder);
  if (!manifest) {
    return std::unexpected(not_imported_error());
  }
  std::error_code error;
  // Resolves links and relative parts, so the record gets an absolute path, and fails when nothing
  // is there.
  const fs::path resolved = fs::canonical(new_path, error);
  if (error) {
    return std::unexpected(files::file_missing_error(new_path));
  }
  const fs::path file(core::strip_verbatim_prefix(resolved.string()));
  // Opened without waiting (this call holds the source's lock): a named pipe, which no writer
  // would ever fill, is refused at once like a folder, as a file that cannot be read.
  const auto new_hash = quick_file_hash(file);
  if (!new_hash) {
    return std::unexpected(core::app_error_io(kReadFileContext, new_hash.error()));
  }
  if (*new_hash != hash) {
    return std::unexpected(hash_mismatch_error());
  }
  // A matching quick hash is not enough: the middle block is hashed as well and compared with the
  // record.
  const auto middle = middle_block_hash(file);
  if (!middle) {
    return std::unexpected(core::app_error_io(kReadFileContext, middle.error()));
  }
  if (!same_content_as_record(*manifest, file, *middle)) {
    return std::unexpected(hash_mismatch_error());
  }
  // Storing the new file's time lets the next scan answer ok from size and time, without hashing.
  const auto mtime = fs::last_write_time(file, error);
  if (error) {
    return std::unexpected(core::app_error_io(kReadFileContext, error));
  }
  manifest->original_path = storage::path_text(file);
  manifest->mtime_ms = core::unix_millis(mtime);
  TRY(write_source_manifest(source_folder, *manifest));
  return source_entry_from_manifest(source_folder, *manifest, true);
}

}  // namespace zorvik::media
