// Redirects followed by hand, so that every hop's address is checked before anything is asked
// of it: the client such a caller uses follows no redirects itself
// (`ClientProfile::general_no_redirect`, `guarded_web_hop`), and a hop that leads elsewhere is
// refused without a request to that host. `follow_redirects` is the one walk; the rules of
// allowed domains below (`RedirectRule`) are one way to use it, the brand kit's address guard
// (a lookup, a check and an address pin per hop) another.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zorvik::core::http {

// One prepared hop: the client it goes out on (which must outlive the hop and follow no
// redirects) and its request, sent to the hop's address unless it names one (the same address
// as the caller's check wrote it out).
struct Hop {
  const Client* client = nullptr;
  Request request;
};

// What the walk asks of its caller at each hop.
struct RedirectWalk {
  // Checks hop `index` (0 for the first request) to `url` and prepares it; none stops the walk,
  // the caller keeping its own reason.
  std::function<std::optional<Hop>(const std::string& url, int index)> prepare;
  // True when the reply sends the caller on; its body is then never read.
  std::function<bool(const ResponseHead& head)> redirects;
  // Where the redirect `head` of hop `index` to `url` leads; none stops the walk (the caller
  // keeps why, a count of hops too many included).
  std::function<std::optional<std::string>(const std::string& url, const ResponseHead& head,
                                           int index)>
      next;
};

struct WalkEnd {
  enum class Kind : std::uint8_t {
    answered = 1,  // a reply that does not redirect went to the handlers
    stopped,       // `prepare` or `next` said no
    transport,     // the transfer failed before a head arrived: `error`
  };
  Kind kind = Kind::answered;
  std::string url;                      // the address of the last hop asked
  std::optional<TransportError> error;  // the last transfer's failure, when it failed
};

// Walks from `url`, hop by hop as `walk` says. The reply that does not redirect is read in the
// same transfer: its head goes to `on_head` and its body to `on_piece`. Either handler may stop
// the transfer; the walk then still ends `answered`, with the transport's `stopped` failure in
// `error`, as does a body that breaks off.
WalkEnd follow_redirects(std::string url, const RedirectWalk& walk, const HeadHandler& on_head,
                         const PieceHandler& on_piece);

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
