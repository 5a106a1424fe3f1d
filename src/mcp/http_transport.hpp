// The MCP endpoint's HTTP: one POST to /mcp per connection, read under a deadline with bounded
// head and body, checked (path, method, Host, Origin, bearer token) before the body is read,
// handed to the JSON-RPC layer, answered once with "Connection: close".
#pragma once

#include "core/loopback_server.hpp"
#include "mcp/mcp_state.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::mcp {

inline constexpr std::size_t kMaxHeadBytes = 16384;
inline constexpr std::size_t kMaxBodyBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kReadPieceBytes = 8192;

// The host a Host or Origin value names: the text inside "[...]" (an IPv6 literal); else the
// text before a colon followed only by digits; else the whole value (trimmed).
std::string host_of(std::string_view value);
// "127.0.0.1", "localhost" or "::1", in any letter case; no other address of 127.0.0.0/8.
bool is_loopback_host(std::string_view host);
// An Origin whose host (after "://", up to the next "/") is loopback; "null" is not.
bool is_loopback_origin(std::string_view origin);

// Serves one connection to its end.
void mcp_handle_connection(core::LoopbackStream& stream, McpState& state);

}  // namespace zorvik::mcp
