// What the build decides about usage analytics: the collector's API secret (a setting of the
// build, empty unless the build sets ZORVIK_ANALYTICS_API_SECRET) and the pseudonymous user id.
#pragma once

#include <optional>
#include <string>

namespace zorvik::analytics {

// The collector's API secret. Analytics is on only when it is not blank; while it is off
// nothing is queued, sent or saved.
std::string analytics_api_secret();
bool analytics_enabled();

// The pseudonymous id of the signed-in account (lower-case hex SHA-256 of the build's salt and
// the account id), or nothing while no account is signed in.
std::optional<std::string> analytics_user_id();

}  // namespace zorvik::analytics
