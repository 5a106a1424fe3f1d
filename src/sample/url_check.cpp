#include "sample/sample_download.hpp"

namespace zorvik::sample {

std::span<const std::string_view> sample_allowed_hosts() {
  static constexpr std::string_view kHosts[] = {ZORVIK_SAMPLE_VIDEO_HOST,
                                                ZORVIK_SAMPLE_DOWNLOAD_HOST};
  return kHosts;
}

}  // namespace zorvik::sample
