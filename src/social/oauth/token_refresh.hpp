// The one place that hands out a connection's access token: the stored set while it has more
// than five minutes left, otherwise (or when `force` asks, after a 401) a renewal with the
// "refresh_token" grant, stored back before it is handed out. Renewals of every connection run
// one at a time under the client's refresh lock, and the set is read again under the lock, so
// tasks that find the same set due at once make one token request. A renewal the platform
// refuses deletes the stored set: the account has to be connected again.
#pragma once

#include "core/cancel.hpp"
#include "social/accounts.hpp"

#include <string_view>

namespace zorvik::social {

// A set whose expiry is this close or past is renewed.
inline constexpr std::uint64_t kRefreshMarginSecs = 300;

// Test points: a renewal about to wait for the lock, and one holding it before it sends.
inline constexpr std::string_view kRefreshWaitsPoint = "social.refresh.waits";
inline constexpr std::string_view kRefreshRenewsPoint = "social.refresh.renews";

// `cancel` ends the wait for the lock and the token request at once (`social_cancelled`); a
// renewal it stopped leaves the stored set as it was.
SocialResult<TokenSet> refresh_social_token(const SocialClient& client,
                                            std::string_view connection_id, SocialPlatform expected,
                                            bool force, const core::CancelFlag& cancel);

}  // namespace zorvik::social
