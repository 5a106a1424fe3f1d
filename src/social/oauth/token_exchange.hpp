// The two token requests that sign-in and the token renewal share: a form POST to Google's token
// endpoint, and a JSON POST to the maker's auth broker, which performs TikTok's token request
// (TikTok's client secret never leaves it). Each adds the platform's client credentials to the
// caller's pairs and turns the reply into a `TokenSet` or a `SocialError`.
#pragma once

#include "social/accounts.hpp"
#include "social/client/social_http.hpp"

namespace zorvik::social {

// Appends "client_id" (and "client_secret" when the build has one) and POSTs the form.
SocialResult<TokenSet> google_token_exchange(const SocialClient& client, FormPairs pairs,
                                             const core::CancelFlag& cancel);

// The pairs then "client_key", as one JSON object, to the broker's "/tiktok/token", with the
// headers `x-rorov-app` (the application's version) and `x-rorov-product`.
SocialResult<TokenSet> tiktok_token_exchange(const SocialClient& client, FormPairs pairs,
                                             const core::CancelFlag& cancel);

// The broker's base without trailing "/", followed by `path`.
std::string broker_url(const SocialClient& client, std::string_view path);

}  // namespace zorvik::social
