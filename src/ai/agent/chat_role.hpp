// Who spoke a turn of a conversation sent to a model: the agent's messages and the one-shot and
// streamed model calls share this role and its reading from the front end's JSON.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::ai {

enum class ChatRole : std::uint8_t { user = 1, assistant };

// "user" or "assistant".
std::string_view chat_role_id(ChatRole role);
core::record::Words record_words(ChatRole);

// A message's role, as a field of core's record table reads it: "user" or "assistant", or an
// object whose single key is one of them with a null value. Anything else is refused with an
// unknown-variant text listing the two names, or an invalid-type text.
core::record::Read<ChatRole> read_chat_role(const nlohmann::json& value);

}  // namespace zorvik::ai
