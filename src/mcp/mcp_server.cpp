#include "mcp/mcp_server.hpp"

#include "core/runtime.hpp"
#include "mcp/http_transport.hpp"
#include "mcp/mcp_texts.hpp"
#include "mcp/tool_calls.hpp"

namespace zorvik::mcp {
namespace {

void set_last_error(McpState& state, std::optional<std::string> text) {
  std::lock_guard lock(state.error_mutex);
  state.last_error = std::move(text);
}

core::LoopbackListener::Serve connection_server(const std::shared_ptr<McpState>& state) {
  return [weak = std::weak_ptr<McpState>(state)](core::LoopbackStream& stream) {
    // A state that is gone has no server: the connection just closes.
    if (const auto live = weak.lock()) {
      mcp_handle_connection(stream, *live);
    }
  };
}

}  // namespace

McpStatus mcp_status(const McpState& state) {
  McpStatus status;
  {
    std::lock_guard lock(state.config_mutex);
    status.enabled = state.config.enabled;
    status.port = state.config.port;
  }
  {
    std::lock_guard lock(state.run_mutex);
    status.running = state.running;
  }
  {
    std::lock_guard lock(state.error_mutex);
    status.error = state.last_error;
  }
  return status;
}

std::expected<McpStatus, std::string> mcp_set_enabled(McpState& state, bool enabled,
                                                      std::shared_ptr<core::EventSink> events) {
  if (!state.folder) {
    return std::unexpected(std::string(texts::kSaveFailed) + state.folder.error());
  }
  state.store_events(std::move(events));
  bool token_failed = false;
  {
    // Held across the save, so that two calls at once each save their own token.
    std::lock_guard lock(state.config_mutex);
    if (enabled && (!state.config.enabled || state.config.token.empty())) {
      auto token = new_token();
      token_failed = !token;
      state.config.token = token.value_or(std::string());
    }
    state.config.enabled = enabled;
    if (auto saved = write_mcp_config(*state.folder, state.config); !saved) {
      return std::unexpected(std::string(texts::kSaveFailed) + saved.error());
    }
  }
  if (token_failed) {
    return std::unexpected(std::string(texts::kTokenFailed));
  }
  if (enabled) {
    mcp_start_server(state);
  } else {
    mcp_stop_server(state);
  }
  return mcp_status(state);
}

namespace {

void stop_locked(McpState& state) {
  std::unique_ptr<core::LoopbackListener> listener;
  {
    std::lock_guard lock(state.listener_mutex);
    listener = std::move(state.listener);
  }
  // Closes the listening socket before it returns; accepted connections run on.
  listener.reset();
  {
    std::lock_guard lock(state.run_mutex);
    state.running = false;
  }
  settle_all_pending(state, texts::kSwitchedOff);
}

}  // namespace

void mcp_start_server(McpState& state) {
  std::lock_guard lifecycle(state.lifecycle_mutex);
  stop_locked(state);
  const std::uint16_t configured = state.config_copy().port;
  // Silent local connections must not fill the places: the oldest one without a request goes
  // when a newcomer arrives at the cap.
  core::LoopbackListenerSettings settings{.port = configured,
                                          .backlog = kListenBacklog,
                                          .max_connections = kMaxConnections,
                                          .close_idle_at_cap = true};
  const auto serve = connection_server(state.shared_from_this());
  auto listener = core::LoopbackListener::start(settings, serve);
  if (!listener) {
    settings.port = 0;
    listener = core::LoopbackListener::start(settings, serve);
  }
  if (!listener) {
    set_last_error(state, std::string(texts::kBindFailed) + listener.error().message());
    return;
  }
  const std::uint16_t bound = (*listener)->port();
  if (bound != configured && state.folder) {
    // The bridge finds the server through the file; a failed save leaves it at the old port.
    std::lock_guard lock(state.config_mutex);
    state.config.port = bound;
    (void)write_mcp_config(*state.folder, state.config);
  }
  {
    std::lock_guard lock(state.run_mutex);
    state.running = true;
    state.bound_port = bound;
  }
  set_last_error(state, std::nullopt);
  std::lock_guard lock(state.listener_mutex);
  state.listener = std::move(*listener);
}

void mcp_stop_server(McpState& state) {
  std::lock_guard lifecycle(state.lifecycle_mutex);
  stop_locked(state);
}

void mcp_setup_hook(const std::shared_ptr<McpState>& state,
                    std::shared_ptr<core::EventSink> events) {
  state->store_events(std::move(events));
  if (state->config_copy().enabled) {
    core::Runtime::instance().spawn_blocking([state] { mcp_start_server(*state); });
  }
}

}  // namespace zorvik::mcp
