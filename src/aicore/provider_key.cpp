/*
 * Maps a provider to its credential-store entry and fetches the key, keeping a store that fails
 * apart from a key that is absent.
 */
#include "aicore/provider_key.hpp"

#include "aicore/ai_error.hpp"
#include "core/app_error.hpp"
#include "secrets/keychain.hpp"

#include <fmt/format.h>

namespace zorvik::aicore {

std::string secret_name_for(KeyProvider provider) {
  return "key." + std::string(key_provider_id(provider));
}

AiKindResult<std::string> read_provider_key(KeyProvider provider) {
  auto stored = secrets::keychain_get(secret_name_for(provider));
  if (!stored) {
    return std::unexpected(
        AiErrorKind::internal(fmt::format(texts::kKeychainUnreadable, stored.error())));
  }
  if (!stored->has_value()) {
    return std::unexpected(AiErrorKind::of(AiErrorKind::Type::no_key));
  }
  // Trimming comes before the emptiness test, so an entry of spaces counts as no key and never
  // reaches a request header.
  std::string key = core::trim_unicode(**stored);
  if (key.empty()) {
    return std::unexpected(AiErrorKind::of(AiErrorKind::Type::no_key));
  }
  return key;
}

}  // namespace zorvik::aicore
