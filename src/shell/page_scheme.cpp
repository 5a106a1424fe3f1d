// The embedded front end under zorvik://localhost: files from the table, with the content
// security policy on every HTML response.
#include "shell/scheme_response.hpp"
#include "shell/shell_core.hpp"

#include "webassets/csp.hpp"

namespace zorvik::shell {

// Every path finishes the request once. A URI outside the page origin and a build without a
// `page_source` get the same 404 as an unknown file.
void handle_page_request(ShellCore& core, WebKitURISchemeRequest* request) {
  const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
  const std::string prefix = std::string(webassets::k_page_origin) + "/";
  if (!uri.starts_with(prefix) || !core.config.page_source) {
    finish_request(request, 404, "text/plain", "not found");
    return;
  }
  std::string path(uri.substr(prefix.size() - 1));
  if (const auto end = path.find_first_of("?#"); end != std::string::npos) {
    path.resize(end);
  }
  if (path == "/") {
    path = "/index.html";
  }
  auto file = core.config.page_source(path);
  if (!file) {
    finish_request(request, 404, "text/plain", "not found");
    return;
  }
  ResponseHeaders headers;
  if (file->mime_type.starts_with("text/html")) {
    headers.emplace_back("Content-Security-Policy", core.content_security_policy);
  }
  finish_request(request, 200, file->mime_type, std::move(file->bytes), headers);
}

}  // namespace zorvik::shell
