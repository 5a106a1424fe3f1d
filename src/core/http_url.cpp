#include "core/http_url.hpp"

#include "core/ascii_text.hpp"
#include "core/percent_encoding.hpp"

#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <memory>

namespace zorvik::core::http {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
  char* text = nullptr;
  CurlText() = default;
  CurlText(const CurlText&) = delete;
  CurlText& operator=(const CurlText&) = delete;
  ~CurlText() { curl_free(text); }
};

std::optional<std::string> get_part(CURLU* url, CURLUPart part, unsigned int flags = 0) {
  CurlText value;
  if (curl_url_get(url, part, &value.text, flags) != CURLUE_OK || value.text == nullptr) {
    return std::nullopt;
  }
  return std::string(value.text);
}

// The address parsed, or nothing. curl reads only NUL-terminated text, so a text holding a NUL
// is refused rather than cut short.
Url parsed_url(std::string_view text, unsigned int flags = 0) {
  Url url(curl_url());
  if (!url || text.find('\0') != std::string_view::npos ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), flags) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

// The host as a browser writes it: ASCII lower case, and a name with letters of other scripts in
// its ASCII form (IDNA2008 with the TR46 mapping, as the URL standard asks); nothing when the
// name cannot be written so.
std::optional<std::string> ascii_host(std::string_view host) {
  const bool ascii = std::ranges::all_of(host, [](char c) { return (c & 0x80) == 0; });
  std::string lower = ascii_lower(host);
  // An ASCII name is checked too when it holds a label already in IDNA form.
  if (ascii && lower.find("xn--") == std::string::npos) {
    return lower;
  }
  char* converted = nullptr;
  const int result = idn2_to_ascii_8z(lower.c_str(), &converted, IDN2_NONTRANSITIONAL);
  if (result != IDN2_OK || converted == nullptr) {
    idn2_free(converted);
    return std::nullopt;
  }
  std::string out = ascii_lower(converted);
  idn2_free(converted);
  return out;
}

// The part with every byte of `encode` and every byte outside printable ASCII written as %XX
// (upper-case hexadecimal); what is already percent-encoded stays as it is.
std::string percent_encoded(std::string_view part, std::string_view encode) {
  std::string out;
  out.reserve(part.size());
  for (const char c : part) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || encode.find(c) != std::string_view::npos) {
      append_percent_escape(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

// The URL standard's percent-encode sets of a special scheme's path, query and fragment, beyond
// controls, space and non-ASCII.
constexpr std::string_view kPathEncodeSet = "\"#<>?`{}";
constexpr std::string_view kQueryEncodeSet = "\"#<>'";
constexpr std::string_view kFragmentEncodeSet = "\"<>`";

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
  return parse_url(url, UrlSchemes::http_family);
}

std::optional<UrlParts> parse_url(std::string_view url, UrlSchemes schemes) {
  const Url parsed = parsed_url(url, schemes == UrlSchemes::any ? CURLU_NON_SUPPORT_SCHEME : 0U);
  if (!parsed) {
    return std::nullopt;
  }
  auto scheme = get_part(parsed.get(), CURLUPART_SCHEME);
  auto host = get_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) {
    return std::nullopt;
  }
  auto ascii = ascii_host(*host);
  if (!ascii) {
    return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = ascii_lower(*scheme);
  parts.host = std::move(*ascii);
  auto user = get_part(parsed.get(), CURLUPART_USER);
  auto password = get_part(parsed.get(), CURLUPART_PASSWORD);
  parts.has_user_info = user.has_value() || password.has_value();
  parts.user = std::move(user).value_or("");
  parts.password = std::move(password).value_or("");
  parts.port = get_part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
  return parts;
}

std::optional<std::string> normalized_url(std::string_view url) {
  const Url parsed = parsed_url(url);
  if (!parsed) {
    return std::nullopt;
  }
  const auto scheme = get_part(parsed.get(), CURLUPART_SCHEME);
  const auto host = get_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) {
    return std::nullopt;
  }
  const auto ascii = ascii_host(*host);
  if (!ascii) {
    return std::nullopt;
  }
  std::string out = ascii_lower(*scheme) + "://" + *ascii;
  if (const auto port = get_part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) {
    out += ":" + *port;
  }
  const auto path = get_part(parsed.get(), CURLUPART_PATH);
  out += path && !path->empty() ? percent_encoded(*path, kPathEncodeSet) : "/";
  if (const auto query = get_part(parsed.get(), CURLUPART_QUERY)) {
    out += "?" + percent_encoded(*query, kQueryEncodeSet);
  }
  if (const auto fragment = get_part(parsed.get(), CURLUPART_FRAGMENT)) {
    out += "#" + percent_encoded(*fragment, kFragmentEncodeSet);
  }
  return out;
}

std::optional<std::string> resolve_url(std::string_view base, std::string_view location) {
  const Url parsed = parsed_url(base);
  if (!parsed || location.find('\0') != std::string_view::npos ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(location).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return get_part(parsed.get(), CURLUPART_URL);
}

}  // namespace zorvik::core::http
