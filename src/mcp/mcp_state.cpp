#include "mcp/mcp_state.hpp"

#include "mcp/mcp_server.hpp"
#include "storage/data_dir.hpp"

namespace zorvik::mcp {

McpState::McpState(std::expected<std::filesystem::path, std::string> folder_in,
                   McpTimings timings_in)
    : folder(std::move(folder_in)), timings(timings_in) {
  // Without a data folder the settings keep their defaults: no other place is trusted with the
  // token (a shared temporary folder would let another user read or plant it).
  if (folder) {
    config = read_mcp_config(*folder);
  }
}

McpState::~McpState() {
  // Connections hold the state while they run, so none is left when it goes.
  std::lock_guard lock(listener_mutex);
  listener.reset();
}

const std::shared_ptr<McpState>& McpState::instance() {
  // Never destroyed: connections and tool calls may still run while static destructors do.
  static const auto* state = new std::shared_ptr<McpState>(create(storage::resolve_app_data_dir()));
  return *state;
}

std::shared_ptr<McpState> McpState::create(std::expected<std::filesystem::path, std::string> folder,
                                           McpTimings timings) {
  return std::shared_ptr<McpState>(new McpState(std::move(folder), timings));
}

void McpState::store_events(std::shared_ptr<core::EventSink> sink) {
  std::lock_guard lock(events_mutex_);
  if (!events_ && sink) {
    events_ = std::move(sink);
  }
}

std::shared_ptr<core::EventSink> McpState::events() const {
  std::lock_guard lock(events_mutex_);
  return events_;
}

McpConfig McpState::config_copy() const {
  std::lock_guard lock(config_mutex);
  return config;
}

}  // namespace zorvik::mcp
