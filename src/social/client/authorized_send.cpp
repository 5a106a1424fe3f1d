/*
 * Gets a token, builds and sends the request, and looks at the status only to spot a 401. A failed
 * token fetch ends the call before that attempt is sent, and a failure to send goes back at once
 * without a renewal.
 */
#include "social/client/authorized_send.hpp"

#include "social/oauth/token_refresh.hpp"

namespace zorvik::social {

SocialResult<SocialResponse> send_with_renewal(const SocialClient& client,
                                               std::string_view connection_id,
                                               SocialPlatform platform,
                                               const TokenRequestBuilder& build,
                                               std::chrono::milliseconds timeout,
                                               const core::CancelFlag& cancel) {
  auto tokens = refresh_social_token(client, connection_id, platform, false, cancel);
  if (!tokens) {
    return std::unexpected(std::move(tokens.error()));
  }
  auto reply = send_social_request(client, build(tokens->access), timeout, cancel);
  if (!reply || reply->head.status != 401) {
    return reply;
  }
  // The refused token sits inside the first request, so `build` runs a second time; a builder must
  // therefore be callable twice.
  auto renewed = refresh_social_token(client, connection_id, platform, true, cancel);
  if (!renewed) {
    return std::unexpected(std::move(renewed.error()));
  }
  return send_social_request(client, build(renewed->access), timeout, cancel);
}

}  // namespace zorvik::social
