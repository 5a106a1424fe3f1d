// Sign-in through the system browser: a sign-in session from the account API, its page handed
// to the URL opener, and polls until the account token arrives. The developer sign-in exists
// only in builds that enable it.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/record.hpp"
#include "rorov/account.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// Hands an address to the default browser; true when that worked.
using UrlOpener = std::function<bool(const std::string& url)>;
// The desktop's opener (xdg-open).
bool open_url_with_desktop(const std::string& url);

// Bytes of ASCII letters, digits, "-", "_" and "." (the length is the caller's to check).
bool is_valid_login_id(std::string_view text);

// The sign-in session the service opened (read from its reply: a member of another kind reads
// as empty) and whether its page went to the browser.
struct SignInStart {
  std::string login;
  std::string url;
  std::optional<std::uint64_t> expires_at{};  // written as null when none
  bool opened = false;                        // only written

  static const core::record::Table& fields();
};

enum class PollState : std::uint8_t { pending = 1, done, failed, expired };
core::record::Words record_words(PollState);

// Where a sign-in stands: `message` says why it failed or is still waiting, `status` is the
// account status once it is done; both null otherwise.
struct SignInPoll {
  PollState state = PollState::pending;
  std::optional<std::string> message{};
  std::optional<AccountStatus> status{};

  static const core::record::Table& fields();
};

aicore::AiResult<SignInStart> rorov_sign_in_start(RorovSession& session,
                                                  const aicore::ResolvedEndpoints& endpoints,
                                                  const UrlOpener& opener);
aicore::AiResult<SignInPoll> rorov_sign_in_poll(RorovSession& session,
                                                const aicore::ResolvedEndpoints& endpoints,
                                                std::string_view login);
aicore::AiResult<AccountStatus> rorov_dev_sign_in(RorovSession& session,
                                                  const aicore::ResolvedEndpoints& endpoints,
                                                  std::string_view email);

}  // namespace zorvik::rorov
