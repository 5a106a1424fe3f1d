// Redirects followed one hop at a time by the caller's rules: before each hop the caller checks
// the address and prepares the hop's client and request (a guard's lookup, check and address
// pin), and the reply that no longer redirects is read through the caller's handlers in the same
// transfer, so nothing asks a host twice and no second loop exists. The clients given must not
// follow redirects themselves.
#pragma once

#include "core/http.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::core::http {

// One prepared hop: the client to send it with and its request (its `url` is the hop's).
struct Hop {
  std::shared_ptr<const Client> client;
  Request request;
};

struct HopRules {
  // Checks hop `index` (0 for the first request) to `url` and prepares it (a request without an
  // address is sent to `url`); none stops the walk,
  // the caller keeping its own reason.
  std::function<std::optional<Hop>(const std::string& url, int index)> prepare;
  // True when the reply sends the caller on.
  std::function<bool(const ResponseHead& head)> redirects;
  // The address a redirect of `url` leads to; none stops the walk (the caller keeps why). It is
  // asked also for the redirect that comes once `max_redirects` were followed, so a malformed
  // target is told before the count.
  std::function<std::optional<std::string>(const std::string& url, const ResponseHead& head)> next;
  int max_redirects = 5;
};

struct HopsEnd {
  enum class Kind : std::uint8_t {
    answered = 1,  // a reply that does not redirect was handed to the handlers
    stopped,       // `prepare` or `next` said no
    too_many,      // still a redirect after `max_redirects` hops
    transport,     // the transfer failed: `error`
  };
  Kind kind = Kind::answered;
  std::string url;                      // the address of the last hop asked
  std::optional<ResponseHead> head;     // of the last reply, when one arrived
  std::optional<TransportError> error;  // the transfer's failure, when it failed
};

// Walks from `url` (see the file comment). The last reply's head goes to `on_head` and its body
// to `on_piece`; either may stop the transfer, which then still ends as `answered` with the
// transport's failure in `error` (kind `stopped`), as does a body that breaks off.
HopsEnd follow_hops(std::string url, const HopRules& rules, const HeadHandler& on_head,
                    const PieceHandler& on_piece);

}  // namespace zorvik::core::http
