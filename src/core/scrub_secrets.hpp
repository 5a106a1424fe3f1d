// Cleans a text before it goes into a crash trail, a crash report or the diagnostics: secrets
// and the user's name in home-folder paths are replaced, and the text is cut to a length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::core {

// What replaces a secret value.
inline constexpr std::string_view kRedacted = "[redacted]";
// What replaces the user name in "/home/<user>/…".
inline constexpr std::string_view kRedactedUser = "[user]";

// Replaces, case-insensitively:
// - "Bearer <token>" with "Bearer [redacted]";
// - the value of a `name=value` pair (query strings, command lines, logs) and of a JSON-like
//   `"name": "value"` member whose name contains key, token, secret, password or signature
//   (api_key, access_token, client_secret, X-Amz-Signature …) with "[redacted]";
// - the user name in "/home/<user>" with "[user]".
// Invalid UTF-8 is replaced first. When the result has more than `limit` characters (code
// points) it becomes its first `limit` - 1 characters followed by "…".
std::string scrub_secrets(std::string_view text, std::size_t limit);

}  // namespace zorvik::core
