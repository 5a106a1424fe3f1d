// How an imported source is described to the front end (its record with absolute paths the web
// view can load) and how the audio consumers find a source's extracted speech audio.
#pragma once

#include "core/app_error.hpp"
#include "media/media_info.hpp"
#include "media/source_manifest.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::media {

struct SourceEntry {
  std::string hash;
  std::string path;  // what to play or show: the still when there is one, else the file itself
  std::string original_path;
  std::string dir;  // the source folder
  MediaInfo info;
  std::optional<std::string> poster;  // absolute paths from here on
  std::vector<std::string> filmstrip;
  std::optional<std::string> audio_wav;
  bool transcribed = false;  // `transcript.json` exists in the folder
  bool cached = false;       // from an existing record rather than a fresh import

  bool operator==(const SourceEntry&) const = default;
  // hash, path, originalPath, dir, info, poster, filmstrip, audioWav, transcribed, cached; none
  // as null.
  static const core::record::Table& fields();
};

// Built from the record alone: only `transcript.json` is looked for on disk.
SourceEntry source_entry_from_manifest(const std::filesystem::path& source_folder,
                                       const Manifest& manifest, bool cached);

struct ImportedSource {
  Manifest manifest;
  std::filesystem::path audio;  // absolute path of the extracted speech audio
};

// `not_imported` without a readable record, `no_audio` when it names no audio, or the file it names
// is not a regular file in the folder (gone, a link, a folder).
core::Result<ImportedSource> load_imported_source(const std::filesystem::path& source_folder);

}  // namespace zorvik::media
