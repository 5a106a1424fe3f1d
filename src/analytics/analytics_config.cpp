#include "analytics/analytics_config.hpp"

#include "analytics/analytics_config_override.hpp"
#include "core/app_error.hpp"

namespace zorvik::analytics {

std::string analytics_api_secret() {
  if (&detail::api_secret_override != nullptr) {
    if (auto secret = detail::api_secret_override())
      return *secret;
  }
  return ZORVIK_ANALYTICS_API_SECRET;
}

bool analytics_enabled() {
  return !core::is_blank(analytics_api_secret());
}

std::optional<std::string> analytics_user_id() {
  // FIXME: once the account client exists, read its account entry from the secret store and
  // answer the hex SHA-256 of the build's salt followed by the account id. Until then no
  // account can be signed in, so there is never a user id.
  return std::nullopt;
}

}  // namespace zorvik::analytics
