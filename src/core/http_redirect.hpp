// Redirects followed by hand, so that every hop's address is checked against the domains a
// caller allows before anything is asked of it: the client such a caller uses follows no
// redirects itself (`ClientProfile::general_no_redirect`), and a hop that leads elsewhere is
// refused without a request to that host.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"

#include <span>
#include <string>
#include <string_view>

namespace zorvik::core::http {

// An absolute `https` address without a user name or password whose host, in ASCII lower case,
// equals one of `domains` or ends in "." followed by one of them. The port is not examined;
// anything else (another scheme, no host, a text that does not parse) is false.
bool https_host_allowed(std::string_view url, std::span<const std::string_view> domains);

inline constexpr int kMaxCheckedRedirects = 5;

// Where redirects may lead, and how a hop elsewhere is refused. The refusal gets the hop's
// target, as the reply's Location gave it, as its detail.
struct RedirectRule {
  std::span<const std::string_view> domains;
  AppError refusal;
  int max_redirects = kMaxCheckedRedirects;
};

// A reply that sends the caller on: 301, 302, 303, 307 or 308 with a Location header.
bool is_redirect(const ResponseHead& head);

// The address the redirect `head` of `current` leads to, checked against `rule`: its refusal
// when the target is not https on the domains, `network` ("Maximum (N) redirects followed")
// when `hops_taken` hops were followed already.
Result<std::string> next_hop(std::string_view current, const ResponseHead& head,
                             const RedirectRule& rule, int hops_taken);

// Asks `url` for its reply head, hop by hop, each target checked by `next_hop`, and answers the
// address that no longer redirects. `client` must not follow redirects itself. The body of the
// final reply is not read; a transport failure is `timeout` or `network`, a set flag
// `cancelled`.
Result<std::string> resolve_final_url(const Client& client, std::string_view url,
                                      const RedirectRule& rule, const CancelFlag& cancel);

}  // namespace zorvik::core::http
