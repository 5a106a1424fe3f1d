// The setup step's part of usage analytics: the install's client id and the saved queue read from
// the data folder, then the delivery task started.
#pragma once

#include <cstddef>
#include <filesystem>

namespace zorvik::analytics {

inline constexpr char kAnalyticsIdFile[] = "analytics-id";
inline constexpr std::size_t kMaxClientIdBytes = 63;

// Under the analytics lock: the install's client id from `analytics-id` (trimmed of Unicode
// white space; 1 to 63 bytes of text, else the state's own id is written there), the saved queue
// in front of what was queued before (at most 500 kept) and the data folder. Does nothing while
// analytics is off; answers whether it loaded.
bool load_analytics_state(const std::filesystem::path& data_folder);

// `load_analytics_state`, then, when it loaded, the delivery task on the runtime.
void analytics_load(const std::filesystem::path& data_folder);

}  // namespace zorvik::analytics
