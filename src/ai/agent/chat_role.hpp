// Who spoke a turn of a conversation sent to a model: the agent's messages and the one-shot and
// streamed model calls share this role and its reading from the front end's JSON.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::ai {

enum class ChatRole : std::uint8_t { user = 1, assistant };

// "user" or "assistant".
std::string_view chat_role_id(ChatRole role);

// Reads "user" or "assistant", or an object whose single key is one of them with a null value.
// Anything else gives the reader's text: an unknown-variant text listing the two names, or an
// invalid-type text.
std::expected<ChatRole, std::string> decode_chat_role(const nlohmann::json& value);

}  // namespace zorvik::ai
