// The MCP server's settings file `mcp.json` in the data folder, the status both MCP commands
// answer, and the connection token. The application writes the file; the standard-input bridge,
// a second process of the same user, only reads it.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::mcp {

inline constexpr char kConfigFileName[] = "mcp.json";
inline constexpr std::uint16_t kDefaultPort = 47821;

struct McpConfig {
  bool enabled = false;
  // The loopback port the server binds and the bridge connects to.
  std::uint16_t port = kDefaultPort;
  // The bearer token every request must carry: 64 lower-case hexadecimal digits once created;
  // empty matches no request.
  std::string token;

  static const core::record::Table& fields();
};

// A missing, unreadable or malformed file gives the defaults; so does a port outside 0..65535
// or a value of the wrong type. A missing key keeps its default; other keys are ignored.
McpConfig read_mcp_config(const std::filesystem::path& folder);

// Creates the folder when needed (the data folder private to the user), then replaces the file
// with the record pretty-printed, two-space indented, in field order, readable by the user
// alone: it holds the token. The error is the operating system's text.
std::expected<void, std::string> write_mcp_config(const std::filesystem::path& folder,
                                                  const McpConfig& config);

// 32 bytes of the system's random source as 64 lower-case hexadecimal digits; nothing when the
// source fails.
std::optional<std::string> new_token();

// The reply of `mcp_status` and `mcp_set_enabled`. The token is never part of it.
struct McpStatus {
  bool enabled = false;
  bool running = false;
  std::uint16_t port = kDefaultPort;  // the configuration's
  std::optional<std::string> error;   // the last start's failure; null when none

  static const core::record::Table& fields();
};

}  // namespace zorvik::mcp
