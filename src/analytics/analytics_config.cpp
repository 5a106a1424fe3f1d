/*
 * Supplies the analytics settings fixed by build macros and derives the pseudonymous user id.
 * `analytics_enabled` asks `analytics_api_secret`, so a replaced secret switches analytics too.
 * `analytics_user_id` goes from endpoints to entry name to token to account, and stops at the
 * first step that yields nothing.
 */
#include "analytics/analytics_config.hpp"

#include "aicore/rorov_endpoints.hpp"
#include "analytics/analytics_config_override.hpp"
#include "core/app_error.hpp"
#include "core/sha256.hpp"
#include "rorov/identity.hpp"
#include "secrets/keychain.hpp"

namespace zorvik::analytics {

std::string analytics_api_secret() {
  // A weak function that no linked library defines has a null address; without this test the call
  // would go through null.
  if (&detail::api_secret_override != nullptr) {
    if (auto secret = detail::api_secret_override())
      return *secret;
  }
  return ZORVIK_ANALYTICS_API_SECRET;
}

bool analytics_enabled() {
  return !core::is_blank(analytics_api_secret());
}

std::string analytics_collect_url() {
  return ZORVIK_ANALYTICS_ENDPOINT;
}

std::string analytics_measurement_id() {
  return ZORVIK_ANALYTICS_MEASUREMENT_ID;
}

std::string analytics_user_id_for(std::string_view account_id) {
  core::Sha256 digest;
  // Salt first, with no separator: salt "s" and account "ab" hash as "sab". Another salt or order
  // would give the accounts new ids.
  digest.update(ZORVIK_ANALYTICS_SALT);
  digest.update(account_id);
  return digest.hex();
}

std::optional<std::string> analytics_user_id() {
  const auto endpoints = aicore::rorov_endpoints_for_app();
  if (!endpoints) {
    return std::nullopt;
  }
  const auto names = rorov::rorov_secret_names(endpoints->account_api);
  const auto token = secrets::keychain_get(names.account);
  // Both levels must hold a value before `**token` may reach the text.
  if (!token || !*token) {
    return std::nullopt;
  }
  const auto account = rorov::token_payload(**token);
  if (!account) {
    return std::nullopt;
  }
  return analytics_user_id_for(*account);
}

}  // namespace zorvik::analytics
