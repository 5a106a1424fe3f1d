// The rule every Rorov base-address override must meet, whether it comes from the settings
// file, the endpoint command or the environment.
#include "aicore/ai_settings.hpp"

#include "aicore/ai_error.hpp"
#include "core/app_error.hpp"

namespace zorvik::aicore {
namespace {

constexpr std::size_t kMaxEndpointBytes = 512;

// Decodes the code point at `pos` of valid UTF-8 text and advances past it. The text comes from
// a JSON parse, a command argument or a checked environment value, all valid UTF-8; a stray
// byte reads as itself so the checks below still see it.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : 4;
  if (lead < 0x80 || pos + length > text.size()) {
    ++pos;
    return lead;
  }
  char32_t cp = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
  }
  pos += length;
  return cp;
}

bool has_forbidden_character(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t cp = next_code_point(text, pos);
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || core::is_unicode_space(cp)) {
      return true;
    }
  }
  return false;
}

// Plain http is allowed only to this machine, for testing a local deployment.
bool is_loopback_http(std::string_view address) {
  constexpr std::string_view kScheme = "http://";
  if (!address.starts_with(kScheme)) {
    return false;
  }
  std::string_view authority = address.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  std::string host;
  if (authority.starts_with('[')) {
    const auto close = authority.find(']');
    host = std::string(authority.substr(0, close)) + "]";
  } else {
    host = std::string(authority.substr(0, authority.find(':')));
  }
  return host == "localhost" || host == "127.0.0.1" || host == "[::1]" ||
         host.ends_with(".localhost");
}

}  // namespace

std::expected<std::string, std::string> validate_endpoint_url(std::string_view text) {
  std::string address = core::trim_unicode(text);
  while (address.ends_with('/')) {
    address.pop_back();
  }
  const auto refuse = [] { return std::unexpected(std::string(texts::kInvalidEndpoint)); };
  if (address.empty() || address.size() > kMaxEndpointBytes || has_forbidden_character(address) ||
      address.find_first_of("?#@") != std::string::npos) {
    return refuse();
  }
  constexpr std::string_view kHttps = "https://";
  if (address.starts_with(kHttps)) {
    if (address.size() > kHttps.size() && address[kHttps.size()] != '/') {
      return address;
    }
    return refuse();
  }
  if (is_loopback_http(address)) {
    return address;
  }
  return refuse();
}

}  // namespace zorvik::aicore
