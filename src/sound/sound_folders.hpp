// Where music and sound effects live: the music library folders of the data folder (`music`,
// `sfx`), the user's settings file `sfx-local.json` beside them, and the cache folder's sound
// cache (`sfx`) and music preview copies (`music-preview`). None of them is created here.
#pragma once

#include "core/app_error.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::sound {

// The data folder, or `internal` "หาโฟลเดอร์ข้อมูลแอปไม่พบ" with the resolver's text as detail.
core::Result<std::filesystem::path> sound_data_folder();

// The cache folder joined with `sfx`: synthetic sounds, the local sound index and the prepared
// sounds of videos. `internal` "หาโฟลเดอร์แคชไม่พบ" when the cache folder cannot be named.
core::Result<std::filesystem::path> sfx_cache_dir();

// The cache folder joined with `music-preview`, with the same failure.
core::Result<std::filesystem::path> music_preview_dir();

// `sfx-local.json` in the data folder.
core::Result<std::filesystem::path> sfx_local_settings_path();

// The whole content of a small file the program reads back (a manifest, settings, an index, a
// sidecar): nothing when it cannot be opened or read, is not a regular file, or holds more than
// `max_bytes`, so a hostile file never fills memory.
std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes);

}  // namespace zorvik::sound
