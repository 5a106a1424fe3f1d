// The server's lifecycle and the two commands that show and switch it: the listener on
// 127.0.0.1 at the configured port (or any free one when that is taken, saved for the bridge),
// started at start-up when the settings say so and on `mcp_set_enabled`, stopped with every
// waiting tool call settled.
#pragma once

#include "core/event_sink.hpp"
#include "mcp/mcp_config.hpp"
#include "mcp/mcp_state.hpp"

#include <expected>
#include <memory>
#include <string>

namespace zorvik::mcp {

// The listen backlog and the cap on connections served at once.
inline constexpr int kListenBacklog = 128;
inline constexpr std::size_t kMaxConnections = 64;
static_assert(kMaxWaitingToolCalls + 8 <= kMaxConnections,
              "places are kept for the requests that do not wait on the page");

McpStatus mcp_status(const McpState& state);

// Switches the server on (a new token when it was off or had none) or off, saves the choice and
// answers the new status; rejects with a Thai text when the settings cannot be saved (no data
// folder included: nothing changes then) or no token could be made. `events` is kept as the
// way to the front end when none is stored yet.
std::expected<McpStatus, std::string> mcp_set_enabled(McpState& state, bool enabled,
                                                      std::shared_ptr<core::EventSink> events);

// (Re)starts the listener; a failure to bind any port is kept as the last error.
void mcp_start_server(McpState& state);

// Stops the listener and ends every waiting tool call with the "switched off" text.
void mcp_stop_server(McpState& state);

// The setup step's part: stores the way to the front end, and starts the server on the
// blocking pool when the settings say it is on. Nothing else; no token is made here.
void mcp_setup_hook(const std::shared_ptr<McpState>& state,
                    std::shared_ptr<core::EventSink> events);

}  // namespace zorvik::mcp
