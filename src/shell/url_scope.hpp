// Which addresses the page may open in the system browser: https only, and only the patterns
// of the build's opener scope. A pattern is "https://<host><path>", where `*` in the path
// stands for any run of characters; the host matches exactly (letter case aside).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::shell {

// The build's 23 patterns: the agents' documentation, the sign-up and pricing pages, the
// stock sites, the API-key pages, the product's help and chat pages and the video platforms.
std::vector<std::string> default_opener_scope();

// True when `url` is an https address without user information or a port other than 443
// whose host and path match one of `patterns`. Query and fragment are not looked at.
bool url_in_scope(std::string_view url, std::span<const std::string> patterns);

}  // namespace zorvik::shell
