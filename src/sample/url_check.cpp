#include "sample/sample_download.hpp"

#include "core/http_url.hpp"

namespace zorvik::sample {

std::span<const std::string_view> sample_allowed_hosts() {
  static constexpr std::string_view kHosts[] = {ZORVIK_SAMPLE_VIDEO_HOST,
                                                ZORVIK_SAMPLE_DOWNLOAD_HOST};
  return kHosts;
}

bool https_host_allowed(std::string_view url, std::span<const std::string_view> domains) {
  const auto parts = core::http::parse_url(url);
  if (!parts || parts->scheme != "https" || parts->has_user_info) {
    return false;
  }
  const std::string& name = parts->host;
  for (const auto domain : domains) {
    if (name == domain || (name.size() > domain.size() && name.ends_with(domain) &&
                           name[name.size() - domain.size() - 1] == '.')) {
      return true;
    }
  }
  return false;
}

}  // namespace zorvik::sample
