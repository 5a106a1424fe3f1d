// The source folder of an imported file (`<project>/media/<sourceId>`) and its record
// `source.json`: what the file is, where it was, when it was imported, its probe result and the
// bare names of the files derived from it inside the folder (so a project moves as a whole).
#pragma once

#include "core/app_error.hpp"
#include "media/media_info.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

// Every record the import writes carries this version; older ones are upgraded when next used.
inline constexpr std::uint32_t kManifestVersion = 3;

inline constexpr std::string_view kManifestFileName = "source.json";

struct Manifest {
  std::uint32_t version = kManifestVersion;
  std::string hash;           // the source identifier, `quick_file_hash` of the file
  std::string original_path;  // canonical absolute path of the imported file, as text
  std::uint64_t size = 0;     // bytes, at import or the last relink
  std::uint64_t mtime_ms = 0;
  std::uint64_t imported_at = 0;  // milliseconds since 1970
  MediaInfo info;
  // Plain file names within the source folder: a name read from the file that is anything else
  // (a path, "..", empty) is none, and such a filmstrip name is left out, since every reader of
  // the record joins them to the folder and reads, uploads, shows or removes what they name.
  std::optional<std::string> poster;
  std::vector<std::string> filmstrip;  // in time order
  std::optional<std::string> audio;    // "audio.wav"; none without a sound track
  std::optional<std::string> still;    // "still.jpg"; left out of the JSON when none
  // `middle_block_hash` of the file when it is larger than 2 MiB, so that a record is only
  // reused for, or relinked to, a file whose middle matches too. Left out when none (small
  // files, and records written before it existed).
  std::optional<std::string> middle_hash;

  bool operator==(const Manifest&) const = default;
  // version, hash, originalPath, size, mtimeMs, importedAt, info, poster, filmstrip, audio,
  // still?, middleHash? in that order; `poster` and `audio` as null when none.
  static const core::record::Table& fields();
};

// The record from a JSON text, or the reader's reason: required keys with their types, no key
// given twice, nothing after the closing brace; unknown keys ignored; any version accepted.
// Derived files' names that are no plain file names read as none (above).
std::expected<Manifest, std::string> parse_manifest(std::string_view text);

// A name of one file directly in a folder: not empty, not "." or "..", no "/" and no NUL.
bool is_plain_file_name(std::string_view name);

// `project`/media/`source_id`; checks and creates nothing.
std::filesystem::path media_source_dir(const std::filesystem::path& project,
                                       std::string_view source_id);

// Exactly 32 characters of 0-9 and a-f.
bool is_source_id(std::string_view text);

// The folder's record, or none when `source.json` is missing, unreadable or malformed.
std::optional<Manifest> read_source_manifest(const std::filesystem::path& source_folder);

// Pretty JSON (two-space indent, no final newline) stored as the folder's `source.json`
// through core's whole-file writer; failure: `io` with "บันทึกไฟล์" and the system's text.
core::Status write_source_manifest(const std::filesystem::path& source_folder,
                                   const Manifest& manifest);

// `io` with `context` for a failure of the JSON writer or reader; its text is the detail.
core::AppError app_error_io_path(std::string_view context, std::string json_error_text);

}  // namespace zorvik::media
