// What the build decides about usage analytics: the collector's API secret (a setting of the
// build, empty unless the build sets ZORVIK_ANALYTICS_API_SECRET), the property's measurement
// id, the collect endpoint and the salt of the pseudonymous user id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::analytics {

// The collector's API secret. Analytics is on only when it is not blank; while it is off
// nothing is queued, sent or saved.
std::string analytics_api_secret();
bool analytics_enabled();

// The Measurement Protocol's collect endpoint and the property's measurement id.
std::string analytics_collect_url();
std::string analytics_measurement_id();

// The lower-case hex SHA-256 of the build's salt followed by `account_id`.
std::string analytics_user_id_for(std::string_view account_id);

// The pseudonymous id of the signed-in Rorov account: its account entry is read from the secret
// store (under the names of the effective account-API base) and its payload hashed. Nothing while
// no account is signed in, or when any step fails.
std::optional<std::string> analytics_user_id();

}  // namespace zorvik::analytics
