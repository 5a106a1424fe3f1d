// The guard every address a user typed goes through before a browser is pointed at it: plain
// http and https links to public hosts, none with a user name or password, and every address
// the name resolves to public. Built on the brand kit's web guard (one classifier, one resolver
// seam); refusals are `url_refused` errors in the screen recorder's words.
#pragma once

#include "core/app_error.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct GuardedUrl {
  std::string url;     // normal form, without fragment
  std::string host;    // a name, dotted IPv4 or bracketed IPv6
  std::string origin;  // scheme://host[:port], the port only when not the default
  // The addresses that passed, which the page session pins the host to.
  std::vector<std::string> addresses;
  std::string host_name;  // the host without brackets, as the pin names it
};

core::Result<GuardedUrl> url_guard_check(std::string_view text);

// The reply of `screenrec_check_url`.
struct CheckedUrl {
  std::string url;
  std::string host;
  std::string origin;
  static const core::record::Table& fields();
};
core::Result<CheckedUrl> check_url(std::string_view text);

}  // namespace zorvik::screenrec
