#include "shell/media_permission.hpp"

#include "webassets/csp.hpp"

#include <string>

namespace zorvik::shell {

bool allow_capture(const CaptureRequest& request, std::string_view view_uri) {
  if (!request.audio || request.video || request.display) {
    return false;
  }
  // The origin followed by its path: "zorvik://localhost.example/" or "zorvik://localhostx" is
  // another origin.
  const std::string page = std::string(webassets::k_page_origin) + "/";
  return view_uri.starts_with(page);
}

}  // namespace zorvik::shell
