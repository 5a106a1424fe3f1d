// The request side of the raw-body card-frame push: its two headers and its body, checked by the
// command surface. The push's handler checks in this order: the session header, the repeat
// header, the session look-up, then (without a repeat count) the body. The look-up and
// everything after it (frame sizes and counts, the encoder) are the card feature's, in
// src/cards/, which never sees the request.
#pragma once

#include "commands/call_context.hpp"
#include "commands/command_call.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::commands {

inline constexpr std::string_view kCardSessionHeader = "x-card-session";
inline constexpr std::string_view kCardRepeatHeader = "x-card-repeat";

inline constexpr std::string_view kCardSessionMissing = "ไม่ได้ระบุงานสร้างการ์ด";
inline constexpr std::string_view kCardFramesNotRaw = "ต้องส่งภาพเป็นข้อมูลดิบ (raw body)";

struct CardPushHeaders {
  std::string session;                  // may be empty: an empty id is simply unknown
  std::optional<std::uint32_t> repeat;  // absent: the body carries new frames
};

// The session header must be present and hold only tabs and visible ASCII (space included);
// otherwise the refusal text. A repeat header that is not an unsigned 32-bit decimal count
// (an optional leading "+") counts as no repeat.
std::expected<CardPushHeaders, std::string> read_card_push_headers(const Headers& headers);

// "123" and "+123" within the 32-bit range; anything else is no count.
std::optional<std::uint32_t> parse_card_repeat(std::string_view text);

// The frames of a push without a repeat count: the raw body, or the refusal when the call
// carried JSON arguments instead.
std::expected<std::string_view, std::string> card_push_frames(const CallContext& call);

}  // namespace zorvik::commands
