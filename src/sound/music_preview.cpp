/*
 * Makes audio files playable in the page, either a search hit fetched into the preview cache or a
 * local file the user has. Both entry points first settle on a real file and open it to the page
 * as their last step, so a failed call opens nothing. The cached copy is stored under the same
 * stem that `music_add` looks up later.
 */
#include "sound/music_preview.hpp"

#include "core/ascii_text.hpp"
#include "core/asset_scope.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"
#include "storage/path_text.hpp"

#include <algorithm>
#include <array>
#include <filesystem>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 6> kPlayableExtensions = {"mp3", "wav", "m4a",
                                                                 "aac", "ogg", "flac"};

bool playable_extension(const fs::path& file) {
  const std::string ext = file.extension().string();
  // The size test comes first because `substr(1)` throws on an empty text. "song.MP3" passes;
  // "song", "song." and a file named just ".mp3" have no usable extension and fail.
  return ext.size() > 1 && std::ranges::any_of(kPlayableExtensions, [&](std::string_view known) {
           return core::ascii_equal_nocase(std::string_view(ext).substr(1), known);
         });
}

}  // namespace

core::Result<std::string> music_preview(const MusicResult& result, const PreviewRun& run) {
  auto folder = music_preview_dir();
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  auto stem = openverse_file_stem(result.id);
  if (!stem) {
    return std::unexpected(std::move(stem.error()));
  }
  // The track's lock is held across the download: a preview that ends by its deadline or its
  // cancel lets the next caller of the same track in.
  auto held = lock_track(*folder / *stem, run.cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  // Looked up only once the lock is held, so a caller that waited for another's download reuses
  // that file.
  auto copy = find_cached_track(*folder, *stem);
  if (!copy) {
    auto downloaded = download_track(result.audio_url, *folder, *stem, run.cancel, nullptr,
                                     run.wait, run.deadline);
    if (!downloaded) {
      return std::unexpected(std::move(downloaded.error()));
    }
    copy = std::move(*downloaded);
  }
  core::asset_scope_allow_file(*copy);
  return storage::path_text(*copy);
}

core::Result<std::string> music_allow(std::string_view path) {
  std::error_code error;
  const fs::path real = fs::canonical(fs::path(std::string(path)), error);
  if (error || !fs::is_regular_file(real, error) || error) {
    return std::unexpected(files::file_missing_error(core::utf8_lossy(path)));
  }
  // Judged by the resolved name: a link "a.mp3" that leads to "notes.txt" is refused.
  if (!playable_extension(real)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kOnlyAudioFiles)));
  }
  core::asset_scope_allow_file(real);
  return std::string(path);
}

}  // namespace zorvik::sound
