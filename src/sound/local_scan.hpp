// `sfx_local_scan`: the sound files of the user's sound folders (at most 3,000, four folder
// levels deep, links and hidden entries skipped, each file once), each measured once by ffprobe
// and remembered in `local-index.json` in the sound cache, so an unchanged file is never probed
// again. Also the pieces the local preparation and the editor export share: the extension tests
// and the time-limited probe.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"
#include "media/media_info.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::sound {

inline constexpr std::size_t kMaxScannedSounds = 3000;
inline constexpr int kMaxSoundFolderDepth = 4;
inline constexpr std::size_t kProbesAtOnce = 6;
inline constexpr std::chrono::seconds kScanProbeLimit{20};
inline constexpr std::size_t kIndexPruneAbove = 6000;

// The extension, lower-cased, is one of wav mp3 m4a aac ogg flac opus mp4 mov m4v webm mkv.
bool is_sound_file_ext(const std::filesystem::path& path);
// The extension, lower-cased, is one of the video ones: mp4 mov m4v webm mkv.
bool is_media_ext(const std::filesystem::path& path);

// The probe, stopped with `timeout` once `limit` has passed.
core::Result<media::MediaInfo> probe_media_with_limit(const std::filesystem::path& path,
                                                      std::chrono::seconds limit,
                                                      const core::CancelFlag& cancel);

// Appends the sound files below `folder` to `files` in name order (bytes), never through a link,
// hidden entries skipped, folders entered down to depth 4; answers true when it stopped because
// `files` reached `budget`.
bool walk_sound_folder(const std::filesystem::path& folder, int depth,
                       std::vector<std::filesystem::path>& files, std::size_t budget);

// What the index remembers of a file.
struct IndexEntry {
  std::uint64_t size = 0;
  std::uint64_t mtime = 0;         // milliseconds since 1970
  std::optional<double> duration;  // seconds; none when the probe found no sound
  static const core::record::Table& fields();
};
using SoundIndex = std::map<std::string, IndexEntry>;  // by path key

// False only when the index knows the file at this size and last-write time.
bool needs_probe(const SoundIndex& index, const std::string& key, std::uint64_t size,
                 std::uint64_t mtime_ms);

// The length of a file's sound: none when ffprobe cannot read it in 20 s or finds no audio.
std::optional<double> probe_sound_file(const std::filesystem::path& path);

struct LocalSoundFolder {
  std::string path;  // as the settings hold it
  bool exists = false;
  std::uint32_t count = 0;
  bool truncated = false;
  static const core::record::Table& fields();
};

struct LocalSound {
  std::string path;
  std::string folder;  // the settings folder it was found under
  std::string name;    // the file name without its last extension
  std::string ext;
  bool video = false;
  std::optional<double> duration_sec;  // left out when not above 0
  std::uint64_t size = 0;
  static const core::record::Table& fields();
};

struct LocalScanResult {
  std::vector<LocalSoundFolder> folders;
  std::vector<LocalSound> items;
  std::uint32_t skipped = 0;  // collected files without a usable sound track
  static const core::record::Table& fields();
};

// How the scan measures one file; the scan runs at most six at once on the blocking pool.
using SoundProbe = std::function<std::optional<double>(const std::filesystem::path&)>;

core::Result<LocalScanResult> sfx_local_scan(const SoundProbe& probe = probe_sound_file);

}  // namespace zorvik::sound
