// Tool calls answered by the front end: each call gets an id, goes to the page as the event
// `mcp://call` {id, name, args} and waits for the page's `mcp_reply` (at most the state's tool
// wait); the answer becomes an MCP tool result. Many calls may wait at once.
#pragma once

#include "mcp/mcp_state.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::mcp {

// The HTTP endpoint's tool-call handler, with the `enabled` flag read when the request came.
std::expected<nlohmann::json, std::string> call_tool_through_front_end(
    McpState& state, bool enabled, const std::string& name, const nlohmann::json& arguments);

// Settles the waiting call `id`: with `value` when `ok`, else with a failure text (`value`
// itself when it is a string, else its compact JSON). An unknown or already settled id is
// ignored.
void mcp_reply(McpState& state, std::uint64_t id, bool ok, const nlohmann::json& value);

// Settles every waiting call with the failure `text` and empties the map.
void settle_all_pending(McpState& state, std::string_view text);

// The tool result for the page's answer: an object with `content` as it is; otherwise a text
// item (a string as it is, anything else as two-space indented JSON), `isError` false, and the
// value as `structuredContent` when it is an object.
nlohmann::json tool_result_of(const nlohmann::json& value);

}  // namespace zorvik::mcp
