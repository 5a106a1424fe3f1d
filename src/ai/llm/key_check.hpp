// The key check of the settings screen (`test_provider_key`): reads a provider's saved key,
// sends the cheapest authenticated request that provider offers, and answers a verdict instead
// of failing, so the screen can show the message in place.
#pragma once

#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::ai {

struct KeyTestReply {
  bool ok = false;
  std::string code;     // "ok", or the failure's kind code
  std::string message;  // Thai, for the user

  bool operator==(const KeyTestReply&) const = default;
  // {ok, code, message} in that order.
  static const core::record::Table& fields();
};

inline constexpr std::chrono::milliseconds kKeyTestTimeout = std::chrono::seconds(15);

// The verdict for a saved key; an unknown provider id refuses with "ไม่รู้จักผู้ให้บริการ <id>".
std::expected<KeyTestReply, std::string> test_provider_key(
    std::string_view provider_id, std::chrono::milliseconds timeout = kKeyTestTimeout);

}  // namespace zorvik::ai
