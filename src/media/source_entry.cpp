#include "media/source_entry.hpp"

#include "core/quiet_fs.hpp"
#include "media/media_errors.hpp"
#include "media/still.hpp"
#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

}  // namespace

nlohmann::ordered_json to_json(const SourceEntry& entry) {
  nlohmann::ordered_json out;
  out["hash"] = entry.hash;
  out["path"] = entry.path;
  out["originalPath"] = entry.original_path;
  out["dir"] = entry.dir;
  out["info"] = to_json(entry.info);
  out["poster"] = entry.poster ? nlohmann::ordered_json(*entry.poster) : nullptr;
  out["filmstrip"] = entry.filmstrip;
  out["audioWav"] = entry.audio_wav ? nlohmann::ordered_json(*entry.audio_wav) : nullptr;
  out["transcribed"] = entry.transcribed;
  out["cached"] = entry.cached;
  return out;
}

SourceEntry source_entry_from_manifest(const fs::path& source_folder, const Manifest& manifest,
                                       bool cached) {
  SourceEntry entry;
  entry.hash = manifest.hash;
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
  entry.transcribed = core::path_exists(source_folder / "transcript.json");
  entry.cached = cached;
  return entry;
}

core::Result<ImportedSource> load_imported_source(const fs::path& source_folder) {
  auto manifest = read_source_manifest(source_folder);
  if (!manifest) {
    return std::unexpected(not_imported_error());
  }
  if (manifest->audio) {
    auto audio = source_folder / *manifest->audio;
    if (core::path_exists(audio)) {
      return ImportedSource{std::move(*manifest), std::move(audio)};
    }
  }
  return std::unexpected(no_audio_error());
}

}  // namespace zorvik::media
