/*
 * Maps validated names to backend entries under two services. Each operation checks the name
 * first, so an invalid one never reaches the store. Reads move a legacy entry forward by copying
 * it, and deletes clear both services so that the copy cannot come back.
 */
#include "secrets/keychain.hpp"

#include "secrets/backend.hpp"

namespace zorvik::secrets {

namespace {

constexpr std::size_t kMaxNameBytes = 64;

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

std::unexpected<std::string> invalid_name() {
  return std::unexpected(std::string(kInvalidNameMessage));
}

}  // namespace

std::string_view current_service() {
  return ZORVIK_BUNDLE_ID;
}

bool is_valid_entry_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes)
    return false;
  // Bytes are compared by range, not by locale, so upper-case letters, "/", spaces and every byte
  // of a multi-byte character are refused.
  for (char c : name) {
    if (!is_name_byte(c))
      return false;
  }
  return true;
}

std::expected<std::optional<std::string>, std::string> keychain_get(std::string_view name) {
  if (!is_valid_entry_name(name))
    return invalid_name();
  // One backend is held for both reads and the copy, so a replacement midway cannot mix two
  // stores.
  const auto backend = secret_backend();
  auto current = backend->get(current_service(), name);
  if (current)
    return std::optional<std::string>(std::move(*current));
  // Only a missing entry leads on to the legacy one. Falling through on a store failure could
  // return an older secret and copy it over the current one.
  if (!current.error().is_no_entry())
    return std::unexpected(std::move(current.error().text));

  auto legacy = backend->get(kLegacyService, name);
  if (!legacy)
    return std::optional<std::string>();
  // Once copied, the current entry answers every later read; the legacy one stays as it was.
  (void)backend->set(current_service(), name, *legacy);
  return std::optional<std::string>(std::move(*legacy));
}

std::expected<void, std::string> keychain_set(std::string_view name, std::string_view secret) {
  if (!is_valid_entry_name(name))
    return invalid_name();
  auto stored = secret_backend()->set(current_service(), name, secret);
  if (!stored)
    return std::unexpected(std::move(stored.error().text));
  return {};
}

std::expected<void, std::string> keychain_delete(std::string_view name) {
  if (!is_valid_entry_name(name))
    return invalid_name();
  const auto backend = secret_backend();
  // The legacy entry has to go too, or the next keychain_get would find it and restore the deleted
  // secret.
  for (std::string_view service : {current_service(), kLegacyService}) {
    auto removed = backend->remove(service, name);
    if (!removed && !removed.error().is_no_entry()) {
      return std::unexpected(std::move(removed.error().text));
    }
  }
  return {};
}

std::expected<std::string, std::string> secret_name_allowed(std::string_view name) {
  // Only the prefixes are judged here. "Rorov.x" passes, but is_valid_entry_name then refuses its
  // capital letter.
  if (name.starts_with("rorov.") || name.starts_with("social.") || name.starts_with("screenrec."))
    return invalid_name();
  return std::string(name);
}

}  // namespace zorvik::secrets
