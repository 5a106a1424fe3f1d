#include "social/oauth/token_refresh.hpp"

#include "core/clock.hpp"
#include "core/keyed_lock.hpp"
#include "core/test_point.hpp"
#include "social/client/social_client.hpp"
#include "social/oauth/token_exchange.hpp"

namespace zorvik::social {
namespace {

bool fresh_enough(const TokenSet& tokens) {
  return tokens.expires_at > core::now_unix_secs() + kRefreshMarginSecs;
}

}  // namespace

SocialResult<TokenSet> refresh_social_token(const SocialClient& client,
                                            std::string_view connection_id, SocialPlatform expected,
                                            bool force, const core::CancelFlag& cancel) {
  auto stored = load_token_set(client, connection_id);
  if (!stored) {
    return std::unexpected(std::move(stored.error()));
  }
  if (!*stored || (*stored)->platform != expected) {
    return std::unexpected(reconnect_error(expected));
  }
  if (!force && fresh_enough(**stored)) {
    return std::move(**stored);
  }

  core::test_point(kRefreshWaitsPoint);
  const auto lock = core::lock_unless_cancelled(client.refresh_lock(), cancel);
  if (!lock) {
    return std::unexpected(request_cancelled_error());
  }
  core::test_point(kRefreshRenewsPoint);
  // Another task may have renewed the set while this one waited.
  auto current = load_token_set(client, connection_id);
  if (!current) {
    return std::unexpected(std::move(current.error()));
  }
  if (!*current || (*current)->platform != expected) {
    return std::unexpected(reconnect_error(expected));
  }
  TokenSet old = std::move(**current);
  if (!force && fresh_enough(old)) {
    return old;
  }
  if (!old.refresh ||
      (old.refresh_expires_at && *old.refresh_expires_at <= core::now_unix_secs())) {
    return std::unexpected(reconnect_error(expected));
  }
  FormPairs pairs = {{"grant_type", "refresh_token"}, {"refresh_token", *old.refresh}};
  auto renewed = expected == SocialPlatform::youtube
                     ? google_token_exchange(client, std::move(pairs), cancel)
                     : tiktok_token_exchange(client, std::move(pairs), cancel);
  if (!renewed) {
    if (renewed.error().code == "social_reconnect") {
      (void)delete_token_set(client, connection_id);
    }
    return std::unexpected(std::move(renewed.error()));
  }
  TokenSet merged = std::move(*renewed);
  if (!merged.refresh) {
    merged.refresh = std::move(old.refresh);
    merged.refresh_expires_at = old.refresh_expires_at;
  }
  if (merged.scope.empty()) {
    merged.scope = std::move(old.scope);
  }
  merged.account = std::move(old.account);
  if (auto saved = save_token_set(client, connection_id, merged); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return merged;
}

}  // namespace zorvik::social
