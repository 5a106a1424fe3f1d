#include "ai/agent/chat_role.hpp"

#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zorvik::ai {

namespace {

constexpr std::string_view kExpected = "one of `user`, `assistant`";

std::expected<ChatRole, std::string> role_from_name(const std::string& name) {
  if (name == "user") {
    return ChatRole::user;
  }
  if (name == "assistant") {
    return ChatRole::assistant;
  }
  return std::unexpected(fmt::format("unknown variant `{}`, expected {}", name, kExpected));
}

}  // namespace

std::string_view chat_role_id(ChatRole role) {
  return role == ChatRole::assistant ? "assistant" : "user";
}

std::expected<ChatRole, std::string> decode_chat_role(const nlohmann::json& value) {
  if (value.is_string()) {
    return role_from_name(value.get<std::string>());
  }
  // The unit-variant object form: {"user": null}.
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    return role_from_name(value.begin().key());
  }
  return std::unexpected(core::json_reader::invalid_type_text(value, "enum ChatRole"));
}

}  // namespace zorvik::ai
