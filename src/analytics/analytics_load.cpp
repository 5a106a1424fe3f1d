#include "analytics/analytics_load.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/delivery.hpp"
#include "core/app_error.hpp"
#include "core/atomic_file.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/utf8.hpp"
#include "storage/data_dir.hpp"

#include <deque>
#include <iterator>
#include <vector>

namespace zorvik::analytics {
namespace {

// The saved queue holds at most `kMaxQueuedEvents` small events; the id is one line.
constexpr std::uint64_t kMaxAnalyticsFileBytes = 16 * 1024 * 1024;

// The saved queue; an unreadable list, or one with an entry that is not a `Queued`, is empty.
std::deque<Queued> parse_queue(std::string_view text) {
  const auto json = core::parse_json(text);
  if (!json) {
    return {};
  }
  auto events = core::record::read_value<std::vector<Queued>>(*json);
  if (!events) {
    return {};
  }
  return {std::make_move_iterator(events->begin()), std::make_move_iterator(events->end())};
}

}  // namespace

bool load_analytics_state(const std::filesystem::path& data_folder) {
  if (!analytics_enabled()) {
    return false;
  }
  (void)storage::create_folder_all(data_folder);
  auto state = analytics_state_lock();

  const auto id_file = data_folder / kAnalyticsIdFile;
  const auto stored = core::read_file(id_file, kMaxAnalyticsFileBytes);
  // A file that is not text counts as unreadable; the id is trimmed of Unicode white space.
  const std::string id =
      stored && core::is_valid_utf8(*stored) ? core::trim_unicode(*stored) : std::string();
  if (!id.empty() && id.size() <= kMaxClientIdBytes) {
    state->client_id = id;
  } else {
    (void)core::write_file_replace(id_file, state->client_id);
  }

  if (const auto saved = core::read_file(data_folder / kQueueFileName, kMaxAnalyticsFileBytes)) {
    auto queue = parse_queue(*saved);
    // Events queued before the setup ran come after the saved ones.
    for (auto& event : state->queue) {
      queue.push_back(std::move(event));
    }
    state->queue = std::move(queue);
    state->trim_queue();
  }
  state->data_dir = data_folder;
  return true;
}

void analytics_load(const std::filesystem::path& data_folder) {
  if (load_analytics_state(data_folder)) {
    start_analytics_flush_task();
  }
}

}  // namespace zorvik::analytics
