// Test-only control of the social build settings. Only test binaries and the test host link the
// library that defines these; nothing a user runs can switch direct posting on or replace the
// client.
#pragma once

#include "social/client/social_client.hpp"

#include <memory>
#include <optional>

namespace zorvik::social::testing {

// Puts `live` in place of the build's `social_live`; nothing restores the build's value.
void set_live(std::optional<bool> live);

// Puts `client` in place of the process-wide client; null goes back to the build's.
void install_client(std::shared_ptr<const SocialClient> client);

// The OAuth clients the fakes of tests/fakes/social know.
SocialOAuthConfig test_oauth_config();

// A stand-in for the user's browser whose user agrees at once: it fetches the consent address
// (over the HTTP layer, so routed to the fakes) and follows the page's redirect to the sign-in
// listener, in the background, as a browser does after the opener returned.
BrowserOpener consenting_browser();

}  // namespace zorvik::social::testing
