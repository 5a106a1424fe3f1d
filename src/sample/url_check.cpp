#include "sample/redirect.hpp"
#include "sample/sample_download.hpp"

#include <curl/curl.h>

#include <memory>

namespace zorvik::sample {
namespace {

// curl's own parser, so that the host checked is the host the download then connects to.
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
  char* text = nullptr;
  ~CurlText() { curl_free(text); }
};

bool has_part(CURLU* url, CURLUPart part) {
  CurlText value;
  return curl_url_get(url, part, &value.text, 0) == CURLUE_OK;
}

std::string lower_ascii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  return text;
}

}  // namespace

std::span<const std::string_view> sample_allowed_hosts() {
  static constexpr std::string_view kHosts[] = {ZORVIK_SAMPLE_VIDEO_HOST,
                                                ZORVIK_SAMPLE_DOWNLOAD_HOST};
  return kHosts;
}

bool https_host_allowed(std::string_view url, std::span<const std::string_view> domains) {
  Url parsed(curl_url());
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) {
    return false;
  }
  CurlText scheme;
  CurlText host;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
      std::string_view(scheme.text) != "https" || has_part(parsed.get(), CURLUPART_USER) ||
      has_part(parsed.get(), CURLUPART_PASSWORD) ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &host.text, 0) != CURLUE_OK) {
    return false;
  }
  const std::string name = lower_ascii(host.text);
  for (const auto domain : domains) {
    if (name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                           name[name.size() - domain.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> resolve_redirect(std::string_view base, std::string_view location) {
  Url parsed(curl_url());
  if (!parsed ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(base).c_str(), 0) != CURLUE_OK ||
      curl_url_set(parsed.get(), CURLUPART_URL, std::string(location).c_str(), 0) != CURLUE_OK) {
    return std::nullopt;
  }
  CurlText resolved;
  if (curl_url_get(parsed.get(), CURLUPART_URL, &resolved.text, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  return std::string(resolved.text);
}

}  // namespace zorvik::sample
