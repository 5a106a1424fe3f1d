/*
 * Makes and checks connection ids, and moves each connection's tokens between `TokenSet` and a
 * JSON text in the client's key store. Loading and deleting check the id before they build an
 * entry name from it, while saving relies on its caller for that. Disconnecting ties the parts
 * together: it loads the tokens, asks the platform to revoke them, then removes the entry. Nothing
 * is cached here, so each call sees what the store holds at that moment.
 */
#include "social/accounts.hpp"

#include "core/clock.hpp"
#include "core/json.hpp"
#include "social/client/social_client.hpp"
#include "social/client/social_http.hpp"
#include "social/oauth/token_exchange.hpp"
#include "social/random_token.hpp"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

namespace zorvik::social {
namespace {

bool is_lower_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Tells the platform the grant is no longer wanted; whatever comes back is ignored.
void revoke_grant(const SocialClient& client, const TokenSet& tokens) {
  if (tokens.platform == SocialPlatform::youtube) {
    // The refresh token is preferred because it normally outlives the access token; the latter
    // serves when none was stored. It is percent-encoded below since a bare "+" in a form body
    // would be read as a space.
    const std::string& token = tokens.refresh ? *tokens.refresh : tokens.access;
    (void)send_social_request(
        client,
        social_request(core::http::Method::post, client.endpoints().google_revoke,
                       {{"content-type", "application/x-www-form-urlencoded"}},
                       "token=" + percent_encode(token)),
        kApiTimeout, no_cancel());
    return;
  }
  // The revoke request has to name the client key, so a build without one sends nothing and the
  // disconnect carries on.
  const auto& key = client.config().tiktok_client_key;
  if (!key) {
    return;
  }
  nlohmann::ordered_json body;
  body["client_key"] = *key;
  body["token"] = tokens.access;
  (void)send_social_request(
      client,
      social_request(core::http::Method::post, broker_url(client, "/tiktok/revoke"),
                     {{"content-type", "application/json"}}, body.dump()),
      kApiTimeout, no_cancel());
}

}  // namespace

// The shape must stay in step with `connection_id_valid`: 3 characters of prefix and 8 bytes as 16
// hex digits make the 19 it demands. An id of any other length could be saved but not loaded
// again.
std::string new_social_id(SocialPlatform platform) {
  return fmt::format("{}-{}", platform == SocialPlatform::tiktok ? "tt" : "yt",
                     core::to_hex(os_random_bytes(8)));
}

bool connection_id_valid(std::string_view id) {
  // The length is tested first, so `substr(3)` below leaves exactly 16 characters to check.
  if (id.size() != 19 || !(id.starts_with("tt-") || id.starts_with("yt-"))) {
    return false;
  }
  for (const char c : id.substr(3)) {
    if (!is_lower_hex_digit(c)) {
      return false;
    }
  }
  return true;
}

std::string token_entry_name(std::string_view connection_id) {
  return fmt::format("social.{}", connection_id);
}

// These names are the keys of the stored JSON. Renaming a required one makes entries already in
// the store unreadable, and `load_token_set` then reports those connections as having no tokens.
// The table is static because callers get a reference to it.
const core::record::Table& TokenSet::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&TokenSet::platform>("platform"),
      record::required<&TokenSet::access>("access"),
      record::optional<&TokenSet::refresh>("refresh"),
      record::required<&TokenSet::expires_at>("expires_at"),
      record::optional<&TokenSet::refresh_expires_at>("refresh_expires_at"),
      record::defaulted<&TokenSet::scope>("scope"),
      record::defaulted<&TokenSet::account>("account"),
  };
  static constexpr record::Table kTable{"TokenSet", kFields};
  return kTable;
}

// The result has two layers: an error means the id or the store failed, while a success may still
// hold an empty optional. Callers have to test both before they use the tokens.
SocialResult<std::optional<TokenSet>> load_token_set(const SocialClient& client,
                                                     std::string_view connection_id) {
  if (!connection_id_valid(connection_id)) {
    return std::unexpected(bad_connection_error());
  }
  auto stored = client.key_store().get(token_entry_name(connection_id));
  if (!stored) {
    return std::unexpected(internal_error(stored.error()));
  }
  if (!*stored) {
    return std::optional<TokenSet>();
  }
  // A value that is not a token set counts as no entry at all.
  auto tokens = core::record::read_text<TokenSet>(**stored);
  // The unreadable text is left in the store; a later save replaces it and a delete removes it.
  if (!tokens) {
    return std::optional<TokenSet>();
  }
  return std::optional<TokenSet>(std::move(*tokens));
}

SocialResult<void> save_token_set(const SocialClient& client, std::string_view connection_id,
                                  const TokenSet& tokens) {
  std::string text;
  // `dump` throws on text that is not valid UTF-8, which a token or scope from outside could
  // contain. The text is finished before the store is touched, so such a failure leaves the
  // previous entry as it was.
  try {
    text = core::record::write(tokens).dump();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(internal_error(core::json_library_failure(error)));
  }
  if (auto stored = client.key_store().set(token_entry_name(connection_id), text); !stored) {
    return std::unexpected(internal_error(stored.error()));
  }
  return {};
}

SocialResult<void> delete_token_set(const SocialClient& client, std::string_view connection_id) {
  if (!connection_id_valid(connection_id)) {
    return {};
  }
  if (auto removed = client.key_store().remove(token_entry_name(connection_id)); !removed) {
    return std::unexpected(internal_error(removed.error()));
  }
  return {};
}

const core::record::Table& SocialAccount::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SocialAccount::id>("id"),
      record::written<&SocialAccount::platform>("platform"),
      record::written<&SocialAccount::account_id>("accountId"),
      record::written<&SocialAccount::name>("name"),
      record::written<&SocialAccount::handle>("handle"),
      record::written<&SocialAccount::analytics>("analytics"),
      record::written<&SocialAccount::connected_at>("connectedAt"),
  };
  static constexpr record::Table kTable{"SocialAccount", kFields};
  return kTable;
}

const core::record::Table& PlatformSetup::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PlatformSetup::platform>("platform"),
      record::written<&PlatformSetup::configured>("configured"),
  };
  static constexpr record::Table kTable{"SocialPlatformSetup", kFields};
  return kTable;
}

const core::record::Table& SocialStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SocialStatus::live>("live"),
      record::written<&SocialStatus::platforms>("platforms"),
  };
  static constexpr record::Table kTable{"SocialStatus", kFields};
  return kTable;
}

// `configured` depends only on whether the client key or id is present, not on `live`: with `live`
// false and both present, both platforms still report true.
SocialStatus social_status(const SocialClient& client, bool live) {
  return SocialStatus{
      .live = live,
      .platforms = {{SocialPlatform::tiktok, client.config().tiktok_client_key.has_value()},
                    {SocialPlatform::youtube, client.config().google_client_id.has_value()}},
  };
}

// The load has to come first, as deletion would take away the tokens needed for revoking. The
// outcome of revoking is not looked at, so an unreachable platform does not keep the entry alive.
// If the deletion fails, the grant may already be gone while the entry remains; calling again
// repeats both steps.
SocialResult<void> social_disconnect(const SocialClient& client, std::string_view connection_id) {
  // A failed or empty load only means there is nothing to revoke.
  if (auto tokens = load_token_set(client, connection_id); tokens && *tokens) {
    revoke_grant(client, **tokens);
  }
  return delete_token_set(client, connection_id);
}

}  // namespace zorvik::social
