// Answers of the custom schemes: a status, headers and a body, handed to WebKit on the main
// thread.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::shell {

using ResponseHeaders = std::vector<std::pair<std::string, std::string>>;

// Finishes `request` with a copy of `body`.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const ResponseHeaders& headers = {});

// Finishes `request` with `bytes` (taken over) as the body.
void finish_request_bytes(WebKitURISchemeRequest* request, int status,
                          std::string_view content_type, GBytes* bytes,
                          const ResponseHeaders& headers = {});

// A request header's value, compared without regard to letter case; empty when absent.
std::string request_header(WebKitURISchemeRequest* request, const char* name);

}  // namespace zorvik::shell
