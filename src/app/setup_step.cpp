#include "app/setup_step.hpp"

#include "analytics/analytics_load.hpp"
#include "core/asset_scope.hpp"
#include "crash/crash_collector.hpp"
#include "mcp/mcp_server.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_pack.hpp"

namespace zorvik::app {

void allow_sound_folders(const std::filesystem::path& data_folder) {
  core::asset_scope_allow_directory(data_folder / "music", core::DirectoryScope::entries);
  core::asset_scope_allow_directory(data_folder / "sfx", core::DirectoryScope::entries);
}

void allow_music_previews() {
  if (const auto previews = sound::music_preview_dir()) {
    core::asset_scope_allow_directory(*previews, core::DirectoryScope::entries);
  }
}

void setup_app_folders(const AppFolders& folders, std::shared_ptr<core::EventSink> events) {
  try {
    if (folders.resources) {
      sound::record_builtin_sound_pack(*folders.resources);
    }
    if (folders.data) {
      allow_sound_folders(*folders.data);
    }
    allow_music_previews();
    if (folders.data) {
      analytics::analytics_load(*folders.data);
    }
    // The MCP server finds its own folder; it is started whether or not the shell knows one.
    mcp::mcp_setup_hook(mcp::McpState::instance(), std::move(events));
    // After the MCP start, as the last step.
    crash::spawn_crash_collector();
  } catch (...) {
    // The setup never makes start-up fail.
  }
}

}  // namespace zorvik::app
