// Classification of the AI and voice providers' failed HTTP replies. The AI layer turns the
// kind into its own error record; core only decides which kind a reply is.
#pragma once

#include <string_view>

namespace zorvik::core::http {

enum class ProviderErrorKind {
  unauthorized,
  missing_permission,
  forbidden,
  rate_limited,
  out_of_credit,
  not_found,
  bad_request,
  provider_error,  // 5xx: `status` holds the code
  http_error,      // any other status: `status` holds the code
  internal,        // the providers' client could not be built
};

struct ProviderHttpError {
  ProviderErrorKind kind = ProviderErrorKind::http_error;
  int status = 0;  // the reply's status; the AI record shows it for the last two kinds

  bool operator==(const ProviderHttpError&) const = default;
};

// `provider` is the key-store name ("anthropic", "openai", "gemini", "elevenlabs", "pexels",
// "pixabay"); `body` is searched after ASCII lower-casing. The first matching rule decides.
ProviderHttpError map_provider_http_error(std::string_view provider, int status,
                                          std::string_view body);

}  // namespace zorvik::core::http
