/*
 * Lists the sound files of the user's folders with their lengths, probing only those whose size or
 * last-write time differs from the saved index. A scan first collects files from the folders in
 * settings order, then probes the unknown ones in batches on the blocking pool, and last builds
 * the reply from the index, which by then holds old and new lengths alike. The path key ties these
 * steps together: it removes duplicates, finds index entries and decides what pruning keeps. The
 * index itself is changed only on the scanning thread, after a batch has finished.
 */
#include "sound/local_scan.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/runtime.hpp"
#include "media/probe.hpp"
#include "sound/local_settings.hpp"
#include "sound/sound_folders.hpp"
#include "storage/path_text.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// Together with the video list this decides what a scan collects. Entries must be lower case
// without a dot, as `lower_extension` gives them.
constexpr std::array<std::string_view, 7> kAudioExtensions = {"wav", "mp3",  "m4a", "aac",
                                                              "ogg", "flac", "opus"};
constexpr std::array<std::string_view, 5> kVideoExtensions = {"mp4", "mov", "m4v", "webm", "mkv"};
// 6,000 entries of a few hundred bytes each.
constexpr std::size_t kMaxIndexBytes = 16 * 1024 * 1024;

// Only the last extension counts: `take.1.MP3` gives `mp3`. A name without one, or ending in a
// bare dot, gives an empty text, which is in neither list.
std::string lower_extension(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext.size() > 1 ? core::ascii_lower(std::string_view(ext).substr(1)) : std::string();
}

struct FileStamp {
  std::uint64_t size = 0;
  std::uint64_t mtime_ms = 0;
};

// Both values or none: a file that vanishes between the two calls gets no stamp.
std::optional<FileStamp> stamp_of(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) {
    return std::nullopt;
  }
  const auto written = fs::last_write_time(path, error);
  if (error) {
    return std::nullopt;
  }
  return FileStamp{size, core::unix_millis(written)};
}

// The index is only a memory of earlier probes, so a file that is absent, too large or unreadable
// as a record counts as an empty one, and the scan then probes each file again.
SoundIndex read_index(const fs::path& file) {
  const auto text = read_small_file(file, kMaxIndexBytes);
  if (!text) {
    return {};
  }
  auto index = core::record::read_text<SoundIndex>(*text);
  return index ? std::move(*index) : SoundIndex{};
}

// 1.23456 s becomes 1234.56 ms, rounds to 1235 and is returned as 1.235.
double rounded_millis(double seconds) {
  return std::round(seconds * 1000) / 1000;
}

// One file found by the scan. `folder` points into the scan's settings, which must outlive it;
// `key` is the path with forward slashes, and `stamp` is taken at collection, before any probe.
struct Collected {
  const std::string* folder;  // the settings' text
  fs::path path;
  std::string key;
  FileStamp stamp;
};

// Runs the probes of `batch` side by side on the blocking pool and waits for all of them.
void probe_batch(const std::vector<const Collected*>& batch, const SoundProbe& probe,
                 SoundIndex& index) {
  struct Shared {
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;                                       // guarded by mutex
    // Two levels of "none": the outer one means the probe threw, the inner one that it ran and
    // found no sound. Only the second is remembered in the index.
    std::vector<std::optional<std::optional<double>>> results;  // guarded by mutex; none: threw
  };
  // Shared ownership, because the last worker may still be releasing the mutex when the waiting
  // thread has already seen the full count and returned.
  auto shared = std::make_shared<Shared>();
  shared->results.resize(batch.size());
  for (std::size_t i = 0; i < batch.size(); ++i) {
    // `probe` can be captured by reference since a worker calls it before raising `done`, and this
    // function does not return until all have done so. The path is copied into the task.
    core::Runtime::instance().spawn_blocking([shared, i, &probe, path = batch[i]->path] {
      std::optional<std::optional<double>> result;
      try {
        result = probe(path);
      } catch (...) {
        result.reset();  // the file gets no entry this time
      }
      std::lock_guard lock(shared->mutex);
      shared->results[i] = std::move(result);
      // Reached after a throw too; a worker that did not count itself would leave the caller
      // waiting forever.
      ++shared->done;
      shared->finished.notify_all();
    });
  }
  std::unique_lock lock(shared->mutex);
  shared->finished.wait(lock, [&] { return shared->done == batch.size(); });
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (!shared->results[i]) {
      continue;
    }
    // The stamp is read again after the probe. A file that is gone by now is stored with size 0
    // and time 0, which will not match the stamp of an ordinary file found there later.
    const FileStamp now = stamp_of(batch[i]->path).value_or(FileStamp{});
    index.insert_or_assign(batch[i]->key, IndexEntry{now.size, now.mtime_ms, *shared->results[i]});
  }
}

}  // namespace

// The keys of an entry in the saved index. `duration` alone is optional, since a file without
// sound has none.
const core::record::Table& IndexEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&IndexEntry::size>("size"),
      record::required<&IndexEntry::mtime>("mtime"),
      record::optional<&IndexEntry::duration>("duration"),
  };
  static constexpr record::Table kTable{"IndexEntry", kFields};
  return kTable;
}

const core::record::Table& LocalSoundFolder::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalSoundFolder::path>("path"),
      record::written<&LocalSoundFolder::exists>("exists"),
      record::written<&LocalSoundFolder::count>("count"),
      record::written<&LocalSoundFolder::truncated>("truncated"),
  };
  static constexpr record::Table kTable{"LocalSoundFolder", kFields};
  return kTable;
}

const core::record::Table& LocalSound::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalSound::path>("path"),
      record::written<&LocalSound::folder>("folder"),
      record::written<&LocalSound::name>("name"),
      record::written<&LocalSound::ext>("ext"),
      record::written<&LocalSound::video>("video"),
      record::written<&LocalSound::duration_sec>("durationSec", record::Empty::omit),
      record::written<&LocalSound::size>("size"),
  };
  static constexpr record::Table kTable{"LocalSound", kFields};
  return kTable;
}

const core::record::Table& LocalScanResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LocalScanResult::folders>("folders"),
      record::written<&LocalScanResult::items>("items"),
      record::written<&LocalScanResult::skipped>("skipped"),
  };
  static constexpr record::Table kTable{"LocalScanResult", kFields};
  return kTable;
}

bool is_sound_file_ext(const fs::path& path) {
  const std::string ext = lower_extension(path);
  return std::ranges::find(kAudioExtensions, ext) != kAudioExtensions.end() ||
         std::ranges::find(kVideoExtensions, ext) != kVideoExtensions.end();
}

// "Media" means video here: an `mp3` gives false. The local preparation relies on this to tell
// what needs extracting.
bool is_media_ext(const fs::path& path) {
  return std::ranges::find(kVideoExtensions, lower_extension(path)) != kVideoExtensions.end();
}

core::Result<media::MediaInfo> probe_media_with_limit(const fs::path& path,
                                                      std::chrono::seconds limit,
                                                      const core::CancelFlag& cancel) {
  // The limit becomes a fixed point in time at the call, so it covers the whole probe.
  return media::probe_media(path, cancel, std::chrono::steady_clock::now() + limit,
                            "ffprobe time limit");
}

// `files` and `budget` are shared by the whole recursion, so the budget counts files of all levels
// together. A folder that cannot be opened adds nothing and does not count as truncated.
bool walk_sound_folder(const fs::path& folder, int depth, std::vector<fs::path>& files,
                       std::size_t budget) {
  std::vector<fs::directory_entry> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    return false;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      break;
    }
    entries.push_back(*it);
  }
  // The order of a directory listing is not defined. Sorting first keeps the reply stable and
  // makes a full budget cut off at the same place each time. Files and folders are sorted
  // together: `a.wav`, the contents of `b`, then `c.wav`.
  std::ranges::sort(entries, [](const fs::directory_entry& a, const fs::directory_entry& b) {
    return a.path().filename().native() < b.path().filename().native();
  });
  bool truncated = false;
  for (const auto& entry : entries) {
    if (files.size() >= budget) {
      return true;
    }
    const std::string name = entry.path().filename().native();
    if (name.starts_with('.')) {
      continue;
    }
    // Looked at without following a link: a link is never entered nor listed.
    const auto status = entry.symlink_status(error);
    if (error || fs::is_symlink(status)) {
      continue;
    }
    if (fs::is_directory(status)) {
      // The scan starts at depth 0, so folders at depths 1 to 4 are entered; at depth 4 files are
      // still listed, but folders below are not.
      if (depth < kMaxSoundFolderDepth) {
        // The call stands before `|| truncated` so that it always runs; the other way round, an
        // earlier true would skip this folder.
        truncated = walk_sound_folder(entry.path(), depth + 1, files, budget) || truncated;
      }
      continue;
    }
    // Only regular files: a pipe or a device named like a sound would hold its probe forever.
    if (fs::is_regular_file(status) && is_sound_file_ext(entry.path())) {
      files.push_back(entry.path());
    }
  }
  return truncated;
}

// Any difference counts, not just a later time, so an older copy put back is measured again. An
// entry without a duration matches like the others: a file known to have no sound is not probed at
// each scan.
bool needs_probe(const SoundIndex& index, const std::string& key, std::uint64_t size,
                 std::uint64_t mtime_ms) {
  const auto found = index.find(key);
  return found == index.end() || found->second.size != size || found->second.mtime != mtime_ms;
}

std::optional<double> probe_sound_file(const fs::path& path) {
  const auto info = probe_media_with_limit(path, kScanProbeLimit, core::CancelFlag());
  if (!info || !info->has_audio) {
    return std::nullopt;
  }
  // A length that is not finite or is below zero becomes 0, which means "has sound, length
  // unknown". Such a file is still listed, unlike one with no value.
  return std::isfinite(info->duration) ? std::max(info->duration, 0.0) : 0.0;
}

core::Result<LocalScanResult> sfx_local_scan(const SoundProbe& probe) {
  auto settings_path = sfx_local_settings_path();
  if (!settings_path) {
    return std::unexpected(std::move(settings_path.error()));
  }
  const LocalSfxSettings settings = local_sfx_settings_from_json(*settings_path);
  auto cache = sfx_cache_dir();
  if (!cache) {
    return std::unexpected(std::move(cache.error()));
  }
  const fs::path index_file = *cache / "local-index.json";
  SoundIndex index = read_index(index_file);

  LocalScanResult result;
  std::vector<Collected> collected;
  std::set<std::string> keys;  // of the files collected so far
  for (const std::string& folder : settings.folders) {
    const fs::path root(folder);
    std::error_code error;
    // A hand-edited file may still hold a folder the settings refuse; it names no folder here.
    if (!is_sound_folder_text(folder) || !fs::is_directory(root, error)) {
      result.folders.push_back({folder, false, 0, false});
      continue;
    }
    std::vector<fs::path> files;
    // What is left of the 3,000 for this folder: after 2,990 files it is 10. The test keeps the
    // unsigned subtraction from wrapping.
    const std::size_t budget =
        collected.size() >= kMaxScannedSounds ? 0 : kMaxScannedSounds - collected.size();
    const bool truncated = walk_sound_folder(root, 0, files, budget);
    std::uint32_t count = 0;
    for (auto& file : files) {
      std::string key = to_forward_slashes(storage::path_text(file));
      // With overlapping folders a file belongs to the first that lists it: given `/a` and then
      // `/a/b`, the file `/a/b/x.wav` is counted under `/a` only.
      if (keys.contains(key)) {
        continue;
      }
      const auto stamp = stamp_of(file);
      if (!stamp) {
        continue;
      }
      // The key is copied into the set before the next line moves it away.
      keys.insert(key);
      collected.push_back({&folder, std::move(file), std::move(key), *stamp});
      ++count;
    }
    result.folders.push_back({folder, true, count, truncated});
  }

  // Pointers into `collected` are valid from here on because nothing is added to it any more.
  std::vector<const Collected*> queue;
  for (const auto& c : collected) {
    if (needs_probe(index, c.key, c.stamp.size, c.stamp.mtime_ms)) {
      queue.push_back(&c);
    }
  }
  // Each batch ends before the next begins, which keeps the limit of six: 14 files run as 6, 6 and
  // 2.
  for (std::size_t at = 0; at < queue.size(); at += kProbesAtOnce) {
    const auto end =
        queue.begin() + static_cast<std::ptrdiff_t>(std::min(queue.size(), at + kProbesAtOnce));
    probe_batch({queue.begin() + static_cast<std::ptrdiff_t>(at), end}, probe, index);
  }

  for (const auto& c : collected) {
    const auto found = index.find(c.key);
    // No entry means that the probe threw; the file is then neither listed nor counted as skipped.
    if (found == index.end()) {
      continue;
    }
    if (!found->second.duration) {
      ++result.skipped;
      continue;
    }
    const double seconds = *found->second.duration;
    result.items.push_back({.path = storage::path_text(c.path),
                            .folder = *c.folder,
                            .name = storage::path_text(c.path.stem()),
                            .ext = lower_extension(c.path),
                            .video = is_media_ext(c.path),
                            .duration_sec = seconds > 0
                                                ? std::optional<double>(rounded_millis(seconds))
                                                : std::nullopt,
                            .size = c.stamp.size});
  }

  // Up to this size, entries of files not seen this time are kept, so a folder that comes back
  // needs no new probes. Above it only this scan's keys stay, at most 3,000.
  if (index.size() > kIndexPruneAbove) {
    std::erase_if(index, [&](const auto& entry) { return !keys.contains(entry.first); });
  }
  // A failed write only means the next scan probes again.
  (void)core::write_file_replace(
      index_file, core::record::write_text(index, core::record::TextForm{.replace_invalid = true})
                      .value_or("{}"));
  return result;
}

}  // namespace zorvik::sound
