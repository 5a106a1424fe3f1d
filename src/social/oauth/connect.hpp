// Connecting a YouTube channel or a TikTok account: the OAuth 2.0 authorization-code flow with
// PKCE in the user's default browser, a loopback redirect, the token exchange, the check that
// posting was granted, the account look-up and the stored tokens (accounts.hpp).
#pragma once

#include "social/accounts.hpp"

#include <string>
#include <string_view>

namespace zorvik::social {

// The PKCE code challenges of a verifier: Google's as URL-safe base64 of its SHA-256 (43
// characters), TikTok's as the same digest in 64 lower-case hex digits.
std::string google_code_challenge(std::string_view verifier);
std::string tiktok_code_challenge(std::string_view verifier);

// The platform's consent page for this attempt; `social_not_configured` without the client.
SocialResult<std::string> consent_address(const SocialClient& client, SocialPlatform platform,
                                          std::string_view redirect_uri, std::string_view verifier,
                                          std::string_view state);

// The whole connection, answered with the new `SocialAccount`; nothing is stored on failure.
SocialResult<SocialAccount> social_connect(const SocialClient& client, SocialPlatform platform);

// Ends every sign-in waiting for its browser at this moment (`social_cancelled`).
void social_connect_cancel();

}  // namespace zorvik::social
