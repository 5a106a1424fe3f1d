// Inside the sign-in: the steps the browser sign-in and the developer sign-in share.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/record.hpp"
#include "rorov/account.hpp"
#include "rorov/session.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>

namespace zorvik::rorov {

// The `me` member of a sign-in reply; anything but an object reads as the empty one, as does a
// `profile` that is not an object.
struct AuthMe {
  Profile profile{};
  std::optional<std::string> email{};

  static const core::record::Table& fields();
};

// The reply of POST /auth/poll and /auth/dev: still pending, or the account token (and, from the
// developer sign-in, a device token) with the account's profile.
struct AuthReply {
  bool pending = false;  // JSON `true` only
  std::optional<std::string> account{};
  std::optional<std::string> token{};
  AuthMe me{};

  static const core::record::Table& fields();
};

// {machine} when the machine identifier is usable, else {}.
nlohmann::json machine_body(const RorovSession& session);

// The text when it is an account token with a payload.
std::optional<std::string> valid_account_token(const std::optional<std::string>& text);

// Signs out whatever account was there, stores the new account token, e-mail and profile
// (`before_store` runs just before the token is stored) and fetches the status anew.
aicore::AiResult<AccountStatus> complete_sign_in(RorovSession& session,
                                                 const aicore::ResolvedEndpoints& endpoints,
                                                 const AuthReply& reply, const std::string& account,
                                                 const std::optional<std::string>& fallback_email,
                                                 const std::function<void()>& before_store = {});

}  // namespace zorvik::rorov
