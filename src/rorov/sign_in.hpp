// Sign-in through the system browser: a sign-in session from the account API, its page handed
// to the URL opener, and polls until the account token arrives. The developer sign-in exists
// only in builds that enable it.
#pragma once

#include "ai/ai_error.hpp"
#include "ai/rorov_endpoints.hpp"
#include "rorov/session.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// Hands an address to the default browser; true when that worked.
using UrlOpener = std::function<bool(const std::string& url)>;
// The desktop's opener (xdg-open).
bool open_url_with_desktop(const std::string& url);

// Bytes of ASCII letters, digits, "-", "_" and "." (the length is the caller's to check).
bool is_valid_login_id(std::string_view text);

// The reply JSON texts of the commands.
ai::AiResult<std::string> rorov_sign_in_start(RorovSession& session,
                                              const ai::ResolvedEndpoints& endpoints,
                                              const UrlOpener& opener);
ai::AiResult<std::string> rorov_sign_in_poll(RorovSession& session,
                                             const ai::ResolvedEndpoints& endpoints,
                                             std::string_view login);
ai::AiResult<std::string> rorov_dev_sign_in(RorovSession& session,
                                            const ai::ResolvedEndpoints& endpoints,
                                            std::string_view email);

}  // namespace zorvik::rorov
