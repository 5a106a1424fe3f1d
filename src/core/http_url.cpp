#include "core/http_url.hpp"

#include "core/ascii_text.hpp"

#include <curl/curl.h>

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
Url parsed_url(std::string_view text) {
  Url url(curl_url());
  if (!url || text.find('\0') != std::string_view::npos ||
      curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
    return nullptr;
  }
  return url;
}

}  // namespace

std::optional<UrlParts> parse_url(std::string_view url) {
  const Url parsed = parsed_url(url);
  if (!parsed) {
    return std::nullopt;
  }
  auto scheme = get_part(parsed.get(), CURLUPART_SCHEME);
  auto host = get_part(parsed.get(), CURLUPART_HOST);
  if (!scheme || !host) {
    return std::nullopt;
  }
  UrlParts parts;
  parts.scheme = ascii_lower(*scheme);
  parts.host = ascii_lower(*host);
  parts.has_user_info = get_part(parsed.get(), CURLUPART_USER).has_value() ||
                        get_part(parsed.get(), CURLUPART_PASSWORD).has_value();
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
  std::string out = ascii_lower(*scheme) + "://" + ascii_lower(*host);
  if (const auto port = get_part(parsed.get(), CURLUPART_PORT, CURLU_NO_DEFAULT_PORT)) {
    out += ":" + *port;
  }
  const auto path = get_part(parsed.get(), CURLUPART_PATH);
  out += path && !path->empty() ? *path : "/";
  if (const auto query = get_part(parsed.get(), CURLUPART_QUERY)) {
    out += "?" + *query;
  }
  if (const auto fragment = get_part(parsed.get(), CURLUPART_FRAGMENT)) {
    out += "#" + *fragment;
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
