#include "ai/agent/agent_request.hpp"

#include "ai/member_read.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace zorvik::ai {

namespace {

using core::json_reader::Fault;
using core::json_reader::invalid_type_text;
using core::json_reader::missing_field_text;
using core::json_reader::Read;
using core::json_reader::read_bool;
using core::json_reader::read_list;
using core::json_reader::read_path;
using core::json_reader::read_string;
using core::json_reader::read_unsigned;
using core::json_reader::under;
using nlohmann::json;

// Reads the members of one record, given as an object or as an array of its member values in
// declaration order. Each `take` names a member and says how to read it; absent members are left
// alone (or refused when required), null only passes where it means absent.
class RecordReader {
 public:
  RecordReader(const json& value, std::string_view record,
               std::initializer_list<std::string_view> members)
      : value_(value), record_(record), members_(members) {}

  std::optional<Fault> check_object() const {
    if (value_.is_array()) {
      if (value_.size() > members_.size()) {
        return Fault{
            {}, fmt::format("invalid length {}, expected fewer elements in array", value_.size())};
      }
      return std::nullopt;
    }
    if (!value_.is_object()) {
      return Fault{{}, invalid_type_text(value_, fmt::format("struct {}", record_))};
    }
    return std::nullopt;
  }

  // The member, or null when absent.
  const json* find(std::string_view key) const {
    if (value_.is_array()) {
      const auto at = std::find(members_.begin(), members_.end(), key);
      const auto index = static_cast<std::size_t>(at - members_.begin());
      return index < value_.size() ? &value_[index] : nullptr;
    }
    const auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
  }

  // Runs `apply` on the member when present; `required` refuses its absence.
  template <typename Apply>
  std::optional<Fault> take(std::string_view key, bool required, Apply&& apply) const {
    const json* member = find(key);
    if (member == nullptr) {
      if (!required) {
        return std::nullopt;
      }
      if (value_.is_array()) {
        return Fault{{},
                     fmt::format("invalid length {}, expected struct {} with {} elements",
                                 value_.size(), record_, members_.size())};
      }
      return Fault{{}, missing_field_text(key)};
    }
    std::optional<Fault> failed = apply(*member);
    if (failed) {
      return under(key, std::move(*failed));
    }
    return std::nullopt;
  }

 private:
  const json& value_;
  std::string_view record_;
  std::vector<std::string_view> members_;  // declaration order: the positions of the array form
};

// Ends the reader of a record with the fault of one of its members.
#define ZV_TRY_MEMBER(expression)                \
  if (auto failed_ = (expression); failed_) {    \
    return std::unexpected(std::move(*failed_)); \
  }

Read<ToolCall> read_tool_call(const json& value) {
  RecordReader reader(value, "ToolCall", {"id", "name", "args"});
  if (auto failed = reader.check_object()) {
    return std::unexpected(std::move(*failed));
  }
  ToolCall call;
  ZV_TRY_MEMBER(
      reader.take("id", true, [&](const json& v) { return store_read(read_string(v), call.id); }));
  ZV_TRY_MEMBER(reader.take("name", true,
                            [&](const json& v) { return store_read(read_string(v), call.name); }));
  ZV_TRY_MEMBER(reader.take("args", true, [&](const json& v) -> std::optional<Fault> {
    call.args = v;
    return std::nullopt;
  }));
  return call;
}

Read<ToolResult> read_tool_result(const json& value) {
  RecordReader reader(value, "ToolResult", {"id", "name", "content", "isError"});
  if (auto failed = reader.check_object()) {
    return std::unexpected(std::move(*failed));
  }
  ToolResult result;
  ZV_TRY_MEMBER(reader.take("id", true,
                            [&](const json& v) { return store_read(read_string(v), result.id); }));
  ZV_TRY_MEMBER(reader.take(
      "name", true, [&](const json& v) { return store_read(read_string(v), result.name); }));
  ZV_TRY_MEMBER(reader.take(
      "content", true, [&](const json& v) { return store_read(read_string(v), result.content); }));
  ZV_TRY_MEMBER(reader.take(
      "isError", false, [&](const json& v) { return store_read(read_bool(v), result.is_error); }));
  return result;
}

Read<AgentTool> read_tool(const json& value) {
  RecordReader reader(value, "AgentTool", {"name", "description", "inputSchema"});
  if (auto failed = reader.check_object()) {
    return std::unexpected(std::move(*failed));
  }
  AgentTool tool;
  ZV_TRY_MEMBER(reader.take("name", true,
                            [&](const json& v) { return store_read(read_string(v), tool.name); }));
  ZV_TRY_MEMBER(reader.take("description", true, [&](const json& v) {
    return store_read(read_string(v), tool.description);
  }));
  ZV_TRY_MEMBER(reader.take("inputSchema", true, [&](const json& v) -> std::optional<Fault> {
    tool.input_schema = v;
    return std::nullopt;
  }));
  return tool;
}

Read<AgentMessage> read_agent_message(const json& value) {
  RecordReader reader(value, "AgentMessage",
                      {"role", "text", "toolResults", "images", "toolCalls", "raw", "rawProvider"});
  if (auto failed = reader.check_object()) {
    return std::unexpected(std::move(*failed));
  }
  AgentMessage message;
  ZV_TRY_MEMBER(reader.take("role", false, [&](const json& v) -> std::optional<Fault> {
    if (v.is_null()) {
      return std::nullopt;
    }
    auto role = decode_chat_role(v);
    if (!role) {
      return Fault{{}, std::move(role.error())};
    }
    message.role = *role;
    return std::nullopt;
  }));
  ZV_TRY_MEMBER(reader.take(
      "text", false, [&](const json& v) { return store_read(read_string(v), message.text); }));
  ZV_TRY_MEMBER(reader.take("toolResults", false, [&](const json& v) {
    return store_read(read_list<ToolResult>(v, read_tool_result), message.tool_results);
  }));
  ZV_TRY_MEMBER(reader.take("images", false, [&](const json& v) {
    return store_read(read_list<std::string>(v, read_path), message.images);
  }));
  ZV_TRY_MEMBER(reader.take("toolCalls", false, [&](const json& v) {
    return store_read(read_list<ToolCall>(v, read_tool_call), message.tool_calls);
  }));
  ZV_TRY_MEMBER(reader.take("raw", false, [&](const json& v) -> std::optional<Fault> {
    if (!v.is_null()) {
      message.raw = v;
    }
    return std::nullopt;
  }));
  ZV_TRY_MEMBER(reader.take("rawProvider", false, [&](const json& v) {
    return store_optional_read(v, message.raw_provider, read_string);
  }));
  return message;
}

#undef ZV_TRY_MEMBER

}  // namespace

std::expected<AgentRequest, std::string> decode_agent_request(const json& value) {
  RecordReader reader(value, "AgentRequest", {"system", "messages", "tools", "maxTokens"});
  if (auto failed = reader.check_object()) {
    return std::unexpected(failed->message());
  }
  AgentRequest request;
  const std::optional<Fault> failed = [&]() -> std::optional<Fault> {
    if (auto f = reader.take("system", false, [&](const json& v) {
          return store_read(read_string(v), request.system);
        })) {
      return f;
    }
    if (auto f = reader.take("messages", true, [&](const json& v) {
          return store_read(read_list<AgentMessage>(v, read_agent_message), request.messages);
        })) {
      return f;
    }
    if (auto f = reader.take("tools", false, [&](const json& v) {
          return store_read(read_list<AgentTool>(v, read_tool), request.tools);
        })) {
      return f;
    }
    return reader.take("maxTokens", false, [&](const json& v) {
      return store_optional_read(v, request.max_tokens, [](const json& number) {
        return read_unsigned<std::uint32_t>(number, "u32");
      });
    });
  }();
  if (failed) {
    return std::unexpected(failed->message());
  }
  return request;
}

const nlohmann::json* raw_for_provider(const AgentMessage& message, std::string_view provider_id) {
  if (message.raw && message.raw_provider && *message.raw_provider == provider_id) {
    return &*message.raw;
  }
  return nullptr;
}

}  // namespace zorvik::ai
