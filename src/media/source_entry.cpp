/*
 * Turns a source's stored manifest into the entry the front end receives, and finds the extracted
 * audio for those that need it. The manifest names its files relative to the source folder, and
 * both functions join them to it, so the resulting paths are absolute only if that folder is.
 */
#include "media/source_entry.hpp"

#include "core/quiet_fs.hpp"
#include "media/media_errors.hpp"
#include "media/still.hpp"
#include "storage/path_text.hpp"

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

}  // namespace

const core::record::Table& SourceEntry::fields() {
  namespace record = core::record;
  // Static, because the table is returned by reference and must outlive the call.
  static constexpr record::Field kFields[] = {
      record::written<&SourceEntry::hash>("hash"),
      record::written<&SourceEntry::path>("path"),
      record::written<&SourceEntry::original_path>("originalPath"),
      record::written<&SourceEntry::dir>("dir"),
      record::written<&SourceEntry::info>("info"),
      record::written<&SourceEntry::poster>("poster"),
      record::written<&SourceEntry::filmstrip>("filmstrip"),
      record::written<&SourceEntry::audio_wav>("audioWav"),
      record::written<&SourceEntry::transcribed>("transcribed"),
      record::written<&SourceEntry::cached>("cached"),
  };
  static constexpr record::Table kTable{"SourceEntry", kFields};
  return kTable;
}

SourceEntry source_entry_from_manifest(const fs::path& source_folder, const Manifest& manifest,
                                       bool cached) {
  SourceEntry entry;
  entry.hash = manifest.hash;
  // May differ from original_path: a source with a still is shown through that still.
  entry.path = storage::path_text(source_input_path(source_folder, manifest));
  entry.original_path = manifest.original_path;
  entry.dir = storage::path_text(source_folder);
  entry.info = manifest.info;
  if (manifest.poster) {
    entry.poster = storage::path_text(source_folder / *manifest.poster);
  }
  for (const auto& name : manifest.filmstrip) {
    entry.filmstrip.push_back(storage::path_text(source_folder / name));
  }
  if (manifest.audio) {
    entry.audio_wav = storage::path_text(source_folder / *manifest.audio);
  }
  // Looked up at each call, since the manifest does not say whether a transcript exists.
  entry.transcribed = core::path_exists(source_folder / "transcript.json");
  entry.cached = cached;
  return entry;
}

core::Result<ImportedSource> load_imported_source(const fs::path& source_folder) {
  // Whatever kept the record from being read, the caller gets the same not-imported error.
  auto manifest = read_source_manifest(source_folder);
  if (!manifest) {
    return std::unexpected(not_imported_error());
  }
  // A plain name (the record's reader sees to that) of a regular file that is itself in the
  // folder: a link there could lead the upload and the analyses to any file.
  if (manifest->audio) {
    auto audio = source_folder / *manifest->audio;
    std::error_code error;
    // symlink_status looks at the link itself, where status would follow it and report the target
    // as regular. A missing file fails the same test and ends in the no-audio error.
    if (fs::symlink_status(audio, error).type() == fs::file_type::regular && !error) {
      return ImportedSource{std::move(*manifest), std::move(audio)};
    }
  }
  return std::unexpected(no_audio_error());
}

}  // namespace zorvik::media
