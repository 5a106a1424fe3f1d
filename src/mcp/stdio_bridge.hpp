// The bridge mode (`zorvik --mcp`): JSON-RPC messages one per line on standard input, each
// forwarded to the running application's loopback endpoint with the token of `mcp.json`, the
// answers one per line on standard output. When the application cannot be reached it still
// answers the handshake and the lists itself, and every tool call with a Thai message asking the
// user to open the application and switch the connection on. It starts nothing of the
// application and never writes the data folder.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::mcp {

// A line longer than this is not read into memory: it is dropped and answered as not JSON.
inline constexpr std::size_t kMaxBridgeLineBytes = 16 * 1024 * 1024;

struct ForwardTimings {
  std::chrono::milliseconds connect{2'000};
  // Covers the server's wait for a tool.
  std::chrono::milliseconds receive{150'000};
  std::chrono::milliseconds send{10'000};
};

// Reads lines from `input_fd` and writes answers to `output_fd` until the input ends, a read
// fails or a line is not UTF-8.
void run_stdio_bridge(int input_fd, int output_fd, const ForwardTimings& timings = {});

// The application's answer to one message line: its text, nothing for an accepted notification,
// or the failure ("no data dir", "off", "connect: …", "send: …", "read: …", "bad reply",
// "HTTP <status>: <body>").
std::expected<std::optional<std::string>, std::string> mcp_forward(
    std::string_view line, const ForwardTimings& timings = {});

// The bridge's own answer to a parsed message (the shared dispatch, every tool call answered
// that the application cannot be reached); nothing for a notification.
std::optional<nlohmann::json> mcp_stdio_handle_line(const nlohmann::json& message);

}  // namespace zorvik::mcp
