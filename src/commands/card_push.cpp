/*
 * Turns a frame push's headers and body into typed values; a bad session header or a JSON body is
 * refused, a bad repeat header is not.
 */
#include "commands/card_push.hpp"

#include "core/number_text.hpp"

#include <algorithm>

namespace zorvik::commands {

std::expected<CardPushHeaders, std::string> read_card_push_headers(const Headers& headers) {
  const auto session = headers.find(kCardSessionHeader);
  // An empty value passes, as `all_of` holds for no characters. Bytes from 0x80 up fail whether
  // `char` is signed or not.
  if (session == headers.end() || !std::ranges::all_of(session->second, [](char c) {
        return c == '\t' || (c >= 0x20 && c <= 0x7e);
      })) {
    return std::unexpected(std::string(kCardSessionMissing));
  }
  CardPushHeaders out{session->second, std::nullopt};
  if (const auto repeat = headers.find(kCardRepeatHeader); repeat != headers.end()) {
    out.repeat = parse_card_repeat(repeat->second);
  }
  return out;
}

std::optional<std::uint32_t> parse_card_repeat(std::string_view text) {
  // One sign is removed: "+12" is parsed as "12", "++12" as "+12".
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  return core::parse_whole_integer<std::uint32_t>(text);
}

std::expected<std::string_view, std::string> card_push_frames(const CallContext& call) {
  const std::string* body = call.raw_body();
  if (body == nullptr) {
    return std::unexpected(std::string(kCardFramesNotRaw));
  }
  // No copy is made, so the view must not outlive the call.
  return std::string_view(*body);
}

}  // namespace zorvik::commands
