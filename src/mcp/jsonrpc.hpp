// The protocol layer that the HTTP endpoint and the standard-input bridge share: one JSON-RPC 2.0
// message in, its answer (or none) out. It answers the MCP handshake, `ping` and the lists
// itself and hands a checked `tools/call` to the caller's handler. It keeps nothing between
// messages and is safe to run for many at once.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::mcp {

// Supported protocol versions, newest first.
inline constexpr std::array<std::string_view, 4> kProtocolVersions = {"2026-07-28", "2025-11-25",
                                                                      "2025-06-18", "2025-03-26"};
inline constexpr std::string_view kDefaultProtocolVersion = "2025-11-25";

inline constexpr int kParseErrorCode = -32700;
inline constexpr int kInvalidRequestCode = -32600;
inline constexpr int kMethodNotFoundCode = -32601;
inline constexpr int kInvalidParamsCode = -32602;
inline constexpr int kUnsupportedVersionCode = -32022;

// Runs a tool that the layer has checked (a manifest name, arguments an object): a tool result
// object, or the text of a tool failure, which becomes a tool error result. Never a JSON-RPC
// error.
using ToolCallHandler = std::function<std::expected<nlohmann::json, std::string>(
    const std::string& name, const nlohmann::json& arguments)>;

// How a text that is not JSON is answered: "parse error" over HTTP; "parse error: " and the
// reader's description through the bridge.
enum class ParseWording { http = 1, bridge };

// The message, or the -32700 answer (with `id` null) when `text` is not UTF-8 JSON.
std::expected<nlohmann::json, nlohmann::json> mcp_parse(std::string_view text,
                                                        ParseWording wording);

struct Answer {
  nlohmann::json message;
  // The -32022 answer, which the HTTP endpoint sends with status 400.
  bool version_refused = false;
};

// The answer to one parsed message; nothing for a notification or a client's reply.
std::optional<Answer> mcp_dispatch(const nlohmann::json& message, const ToolCallHandler& call_tool);

// A tool error result: the text as its one content item, `isError` true.
nlohmann::json tool_failure_result(std::string_view text);

// An answer written compactly, as it goes on the wire.
std::string answer_text(const nlohmann::json& answer);

}  // namespace zorvik::mcp
