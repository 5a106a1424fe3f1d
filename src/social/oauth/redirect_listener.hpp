// The one-shot listener of sign-in's loopback redirect: bound to 127.0.0.1 on a port the system
// picks, it answers the browser's request for "/callback" (trailing slashes ignored) with a small
// Thai page and settles the attempt's outcome from that first request's query: the code, or why
// there is none (a wrong or missing state first of all). Any other path gets an empty 404 and
// the wait goes on. `social_connect_cancel` wakes every wait in progress.
#pragma once

#include "social/social_error.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::core {
class LoopbackServer;
}

namespace zorvik::social {

// One key or value of the redirect's query: "+" as a space, "%XX" (either case) as its byte, a
// "%" not followed by two hex digits kept as it is; the bytes read as UTF-8 with U+FFFD for
// invalid sequences.
std::string oauth_query_decode(std::string_view component);

using QueryPairs = std::vector<std::pair<std::string, std::string>>;
// The query split at "&" (empty pieces skipped), each piece at its first "=", both decoded.
QueryPairs oauth_query_pairs(std::string_view query);
// The value of the first pair named exactly `name`.
std::optional<std::string> query_param(const QueryPairs& pairs, std::string_view name);

// What one callback request settles: the code, or `social_state` / `social_denied`.
SocialResult<std::string> callback_outcome(const QueryPairs& pairs, std::string_view state);

// The one-line page the browser is shown: 320 bytes on success, 310 on failure.
std::string callback_page(bool success);

class OAuthLoopback {
 public:
  // Binds the listener; `social_internal` with the system's text when it cannot.
  static SocialResult<std::unique_ptr<OAuthLoopback>> open(std::string state);
  ~OAuthLoopback();
  OAuthLoopback(const OAuthLoopback&) = delete;
  OAuthLoopback& operator=(const OAuthLoopback&) = delete;

  std::uint16_t port() const;
  // "http://127.0.0.1:<port>/callback/".
  std::string redirect_uri() const;

  // The first of: the outcome of the first callback request, `limit` passing (`social_timeout`)
  // or a cancel (`social_cancelled`). The listener is closed before it returns.
  SocialResult<std::string> wait(std::chrono::milliseconds limit);

  struct Attempt;

 private:
  OAuthLoopback() = default;
  std::shared_ptr<Attempt> attempt_;
  std::unique_ptr<core::LoopbackServer> server_;
};

// Wakes every wait in progress (each rejects with `social_cancelled`); nothing is remembered for
// a wait that begins later.
void cancel_oauth_waits();

}  // namespace zorvik::social
