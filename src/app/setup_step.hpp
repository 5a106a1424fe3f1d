// The setup step's work that needs no window: records the built-in sound pack, opens the data
// folder's music and sound folders and the music preview cache to the asset scheme, loads the
// usage-analytics state and starts its delivery task, hands the MCP server its way to the front end
// (starting it when `mcp.json` says so) and spawns the start-up crash collector. The app runs it
// from the shell's setup hook once the main window is fitted (shell_callbacks.hpp); the test host's
// `--setup` runs it before it listens.
#pragma once

#include "core/event_sink.hpp"

#include <filesystem>
#include <memory>
#include <optional>

namespace zorvik::app {

// The application's own folders as the shell knows them; an absent one skips its steps.
struct AppFolders {
  std::optional<std::filesystem::path> resources;
  std::optional<std::filesystem::path> data;
};

// The steps below in the setup's order, `events` reaching the front end (the main window's page,
// or the test host's event stream). Every failure inside it is ignored; it never stops start-up.
void setup_app_folders(const AppFolders& folders, std::shared_ptr<core::EventSink> events);

// Steps of the setup, each usable on its own.

// Allows `music` and `sfx` of the data folder, their direct entries only.
void allow_sound_folders(const std::filesystem::path& data_folder);

// Allows the music preview cache, its direct entries only, so copies made by earlier runs stay
// playable; nothing when the cache folder cannot be named.
void allow_music_previews();

}  // namespace zorvik::app
