#include "app/setup_step.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "core/app_error.hpp"
#include "core/asset_scope.hpp"
#include "core/atomic_file.hpp"
#include "core/json.hpp"
#include "core/utf8.hpp"
#include "mcp/mcp_server.hpp"
#include "storage/data_dir.hpp"
#include "storage/read_file.hpp"

#include <deque>
#include <iterator>
#include <mutex>
#include <vector>

namespace zorvik::app {
namespace {

// The saved queue; an unreadable list, or one with an entry that is not a `Queued`, is empty.
std::deque<analytics::Queued> parse_queue(std::string_view text) {
  const auto json = core::parse_json(text);
  if (!json) {
    return {};
  }
  auto events = core::record::read_value<std::vector<analytics::Queued>>(*json);
  if (!events) {
    return {};
  }
  return {std::make_move_iterator(events->begin()), std::make_move_iterator(events->end())};
}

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

void load_analytics_state(const std::filesystem::path& data_folder) {
  if (!analytics::analytics_enabled()) {
    return;
  }
  (void)storage::create_folder_all(data_folder);
  auto state = analytics::analytics_state_lock();

  const auto id_file = data_folder / kAnalyticsIdFile;
  const auto stored = storage::read_whole_file(id_file);
  // A file that is not text counts as unreadable; the id is trimmed of Unicode white space.
  const std::string id =
      stored && core::is_valid_utf8(*stored) ? core::trim_unicode(*stored) : std::string();
  if (!id.empty() && id.size() <= kMaxClientIdBytes) {
    state->client_id = id;
  } else {
    (void)core::write_file_replace(id_file, state->client_id);
  }

  if (const auto saved = storage::read_whole_file(data_folder / analytics::kQueueFileName)) {
    auto queue = parse_queue(*saved);
    // Events queued before the setup ran come after the saved ones.
    for (auto& event : state->queue) {
      queue.push_back(std::move(event));
    }
    state->queue = std::move(queue);
    state->trim_queue();
  }
  state->data_dir = data_folder;
}

void setup_app_folders(const AppFolders& folders, std::shared_ptr<core::EventSink> events) {
  try {
    if (folders.resources) {
      record_builtin_sound_pack(*folders.resources);
    }
    if (folders.data) {
      allow_sound_folders(*folders.data);
      // FIXME: the music preview cache is opened here too once the music subsystem exists.
      load_analytics_state(*folders.data);
      // FIXME: the analytics flush task is spawned here once analytics delivery exists.
    }
    // The MCP server finds its own folder; it is started whether or not the shell knows one.
    mcp::mcp_setup_hook(mcp::McpState::instance(), std::move(events));
    // FIXME: the start-up crash collector is spawned here, after the MCP start, once it exists.
  } catch (...) {
    // The setup never makes start-up fail.
  }
}

}  // namespace zorvik::app
