// Addresses read with the HTTP layer's own URL parser, so that the host a caller checks is the
// host a request then connects to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core::http {

struct UrlParts {
  std::string scheme;               // lower case
  std::string host;                 // ASCII lower case; other scripts in their IDNA form
  bool has_user_info = false;       // a user name or a password before the host
  std::optional<std::string> port;  // written out and not the scheme's default
  std::string user;                 // as written, percent escapes kept; empty when none
  std::string password;             // the same
};

// The parts of an absolute address; nothing when it does not parse or has no host.
std::optional<UrlParts> parse_url(std::string_view url);

// Which schemes an address may have: those the HTTP layer speaks, or any (a browser's request
// to "wss://…", judged by its host alone).
enum class UrlSchemes : std::uint8_t { http_family = 1, any };
std::optional<UrlParts> parse_url(std::string_view url, UrlSchemes schemes);

// The absolute address written out again in normal form: scheme and host in ASCII lower case
// (a name in another script in its IDNA form), the scheme's default port left out, "/" for an
// empty path, non-ASCII and the URL standard's reserved characters of path, query and fragment
// percent-encoded; nothing when it does not parse or has no host.
std::optional<std::string> normalized_url(std::string_view url);

// `location` (absolute or relative, as a redirect gives it) resolved against the absolute
// `base`; nothing when either does not parse.
std::optional<std::string> resolve_url(std::string_view base, std::string_view location);

}  // namespace zorvik::core::http
