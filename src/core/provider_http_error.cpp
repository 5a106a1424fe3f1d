/*
 * Picks one error kind from the status and, for 400, 401 and 429, from phrases in the body,
 * because a bad key or an empty balance can arrive under several statuses. It keeps no state and
 * hands the status back unchanged.
 */
#include "core/provider_http_error.hpp"

#include "core/ascii_text.hpp"

#include <string>

namespace zorvik::core::http {

ProviderHttpError map_provider_http_error(std::string_view provider, int status,
                                          std::string_view body) {
  // Phrases searched for below must be in lower case, or they would never match.
  const std::string text = ascii_lower(body);
  const auto has = [&](std::string_view needle) { return text.find(needle) != std::string::npos; };
  const auto kind = [&]() -> ProviderErrorKind {
    switch (status) {
      case 400:
        if (provider == "gemini" && (has("api_key_invalid") || has("api key not valid"))) {
          return ProviderErrorKind::unauthorized;
        }
        // Tied to this provider: the same words in another's 400 do not make it `unauthorized`.
        if (provider == "pixabay" && has("api key")) {
          return ProviderErrorKind::unauthorized;
        }
        if (has("credit balance is too low")) {
          return ProviderErrorKind::out_of_credit;
        }
        return ProviderErrorKind::bad_request;
      case 401:
        // Tested before the quota, so a body holding both phrases counts as `missing_permission`.
        if (provider == "elevenlabs" && has("missing_permissions")) {
          return ProviderErrorKind::missing_permission;
        }
        if (provider == "elevenlabs" && has("quota_exceeded")) {
          return ProviderErrorKind::out_of_credit;
        }
        return ProviderErrorKind::unauthorized;
      case 402:
        return ProviderErrorKind::out_of_credit;
      case 403:
        return ProviderErrorKind::forbidden;
      case 404:
        return ProviderErrorKind::not_found;
      case 429:
        return has("insufficient_quota") ? ProviderErrorKind::out_of_credit
                                         : ProviderErrorKind::rate_limited;
      default:
        // 503 becomes `provider_error`; 418 becomes `http_error`.
        return status >= 500 && status <= 599 ? ProviderErrorKind::provider_error
                                              : ProviderErrorKind::http_error;
    }
  }();
  return {kind, status};
}

}  // namespace zorvik::core::http
