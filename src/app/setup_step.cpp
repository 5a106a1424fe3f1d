#include "app/setup_step.hpp"

#include "analytics/analytics_load.hpp"
#include "core/asset_scope.hpp"
#include "crash/crash_collector.hpp"
#include "mcp/mcp_server.hpp"

#include <mutex>

namespace zorvik::app {
namespace {

struct SoundPackSlot {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;  // guarded by mutex; set at most once
};

SoundPackSlot& sound_pack_slot() {
  static auto* slot = new SoundPackSlot();
  return *slot;
}

}  // namespace

bool record_builtin_sound_pack(const std::filesystem::path& resource_folder) {
  const auto folder = resource_folder / "sfx";
  std::error_code error;
  if (!std::filesystem::is_regular_file(folder / "manifest.json", error)) {
    return false;
  }
  auto& slot = sound_pack_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.folder) {
    slot.folder = folder;
  }
  return true;
}

std::optional<std::filesystem::path> builtin_sfx_dir() {
  auto& slot = sound_pack_slot();
  std::lock_guard lock(slot.mutex);
  return slot.folder;
}

void allow_sound_folders(const std::filesystem::path& data_folder) {
  core::asset_scope_allow_directory(data_folder / "music", core::DirectoryScope::entries);
  core::asset_scope_allow_directory(data_folder / "sfx", core::DirectoryScope::entries);
}

void setup_app_folders(const AppFolders& folders, std::shared_ptr<core::EventSink> events) {
  try {
    if (folders.resources) {
      record_builtin_sound_pack(*folders.resources);
    }
    if (folders.data) {
      allow_sound_folders(*folders.data);
      // FIXME: the music preview cache is opened here too once the music subsystem exists.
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
