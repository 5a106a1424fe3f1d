/*
 * Adapts the keychain functions to the SecretStore interface, reducing every unusable read to an
 * absent value.
 */
#include "secrets/secret_store.hpp"

#include "core/app_error.hpp"
#include "secrets/keychain.hpp"

namespace zorvik::secrets {

std::optional<std::string> KeychainSecretStore::read(std::string_view name) {
  auto found = keychain_get(name);
  // The order matters: the result must hold a value before the optional inside it is examined, and
  // that optional before its text.
  if (!found || !*found || core::is_blank(**found))
    return std::nullopt;
  return std::move(**found);
}

std::expected<void, std::string> KeychainSecretStore::write(std::string_view name,
                                                            std::string_view secret) {
  return keychain_set(name, secret);
}

void KeychainSecretStore::forget(std::string_view name) {
  (void)keychain_delete(name);
}

}  // namespace zorvik::secrets
