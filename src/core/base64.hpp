// Standard base64 (the RFC 4648 alphabet with "=" padding), the one encoder and decoder of the
// program: image attachments sent to the AI providers, minisign keys and signatures, pasted
// images from the page, the OAuth sign-in's PKCE values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core {

// Padded to whole groups of four characters; the empty input gives the empty text.
std::string base64_encode(std::string_view bytes);

// The URL-safe alphabet of RFC 4648 section 5 ("-" and "_" for "+" and "/") without padding,
// as OAuth's PKCE values and state are written.
std::string base64url_encode_unpadded(std::string_view bytes);

// Strict: padded to whole groups, no white space or other stray character, "=" only at the end
// and no set bit left over in the last digit, so that only text a standard encoder makes is
// read. Nothing when the text is malformed.
std::optional<std::string> base64_decode(std::string_view text);

// Lenient, for audio that providers and the page send as text: both alphabets ("+" or "-" for 62,
// "/" or "_" for 63), line feeds, carriage returns, spaces and "=" skipped wherever they stand,
// and bits left over at the end dropped. Any other byte fails the whole text.
std::optional<std::string> base64_decode_lenient(std::string_view text);

}  // namespace zorvik::core
