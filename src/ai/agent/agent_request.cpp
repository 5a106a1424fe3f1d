#include "ai/agent/agent_request.hpp"

#include "core/json_reader.hpp"

#include <fmt/format.h>

#include <cstddef>

namespace zorvik::ai {

namespace {

namespace record = core::record;
using nlohmann::json;
using record::Read;

// A record of the request: the array form may not hold more values than the record has fields,
// and says so in words of its own; the rest is the table's.
template <record::Record R>
Read<R> read_request_record(const json& value) {
  if (value.is_array() && value.size() > R::fields().fields.size()) {
    return core::json_reader::fault(
        fmt::format("invalid length {}, expected fewer elements in array", value.size()));
  }
  return record::read<R>(value);
}

template <record::Record R>
constexpr auto kListOf = &record::list_of<R, &read_request_record<R>>;

}  // namespace

const core::record::Table& ToolCall::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&ToolCall::id>("id"),
      record::required<&ToolCall::name>("name"),
      record::required<&ToolCall::args>("args"),
  };
  static constexpr record::Table kTable{"ToolCall", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& ToolResult::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&ToolResult::id>("id"),
      record::required<&ToolResult::name>("name"),
      record::required<&ToolResult::content>("content"),
      record::defaulted<&ToolResult::is_error>("isError"),
  };
  static constexpr record::Table kTable{"ToolResult", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& AgentTool::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&AgentTool::name>("name"),
      record::required<&AgentTool::description>("description"),
      record::required<&AgentTool::input_schema>("inputSchema"),
  };
  static constexpr record::Table kTable{"AgentTool", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& AgentMessage::fields() {
  static constexpr record::Field kFields[] = {
      record::optional<&AgentMessage::role, &read_chat_role>("role"),
      record::defaulted<&AgentMessage::text>("text"),
      record::defaulted<&AgentMessage::tool_results, kListOf<ToolResult>>("toolResults"),
      record::defaulted<&AgentMessage::images, &record::list_of<std::string, &record::read_path>>(
          "images"),
      record::defaulted<&AgentMessage::tool_calls, kListOf<ToolCall>>("toolCalls"),
      record::optional<&AgentMessage::raw>("raw"),
      record::optional<&AgentMessage::raw_provider>("rawProvider"),
  };
  static constexpr record::Table kTable{"AgentMessage", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& AgentRequest::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&AgentRequest::system>("system"),
      record::required<&AgentRequest::messages, kListOf<AgentMessage>>("messages"),
      record::defaulted<&AgentRequest::tools, kListOf<AgentTool>>("tools"),
      record::optional<&AgentRequest::max_tokens>("maxTokens"),
  };
  static constexpr record::Table kTable{"AgentRequest", kFields, record::Form::object_or_list};
  return kTable;
}

std::expected<AgentRequest, std::string> decode_agent_request(const json& value) {
  return record::message_of(read_request_record<AgentRequest>(value));
}

const nlohmann::json* raw_for_provider(const AgentMessage& message, std::string_view provider_id) {
  if (message.raw && message.raw_provider && *message.raw_provider == provider_id) {
    return &*message.raw;
  }
  return nullptr;
}

}  // namespace zorvik::ai
