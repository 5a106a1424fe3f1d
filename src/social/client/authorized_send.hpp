// A request that carries the connection's access token, sent with one renewal: the token from
// `refresh_social_token`, and when the platform answers 401, a forced renewal and the same request
// built anew and sent once more, whatever that second answer is.
#pragma once

#include "social/client/social_http.hpp"

#include <functional>
#include <string>
#include <string_view>

namespace zorvik::social {

// Builds the request around an access token (the builder puts it into the authorization header).
using TokenRequestBuilder = std::function<core::http::ServiceRequest(const std::string& access)>;

SocialResult<SocialResponse> send_with_renewal(const SocialClient& client,
                                               std::string_view connection_id,
                                               SocialPlatform platform,
                                               const TokenRequestBuilder& build,
                                               std::chrono::milliseconds timeout,
                                               const core::CancelFlag& cancel);

}  // namespace zorvik::social
