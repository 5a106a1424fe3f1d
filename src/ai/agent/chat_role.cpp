#include "ai/agent/chat_role.hpp"

#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <array>

namespace zorvik::ai {

namespace {

constexpr std::array<std::string_view, 2> kChatRoleIds = {"user", "assistant"};
constexpr std::string_view kExpected = "one of `user`, `assistant`";

core::record::Read<ChatRole> role_from_name(const std::string& name) {
  if (name == "user") {
    return ChatRole::user;
  }
  if (name == "assistant") {
    return ChatRole::assistant;
  }
  return core::json_reader::fault(
      fmt::format("unknown variant `{}`, expected {}", name, kExpected));
}

}  // namespace

std::string_view chat_role_id(ChatRole role) {
  return role == ChatRole::assistant ? "assistant" : "user";
}

core::record::Words record_words(ChatRole) {
  return {kChatRoleIds, 1};
}

core::record::Read<ChatRole> read_chat_role(const nlohmann::json& value) {
  if (value.is_string()) {
    return role_from_name(value.get<std::string>());
  }
  // The unit-variant object form: {"user": null}.
  if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
    return role_from_name(value.begin().key());
  }
  return core::json_reader::fault(core::json_reader::invalid_type_text(value, "enum ChatRole"));
}

}  // namespace zorvik::ai
