/*
 * Keeps entries in a map keyed by service and name, with a second map of arranged failures. Each
 * get, set or remove takes the mutex, is counted, and looks for an arranged failure before it
 * touches an entry. peek and put skip the count and the failures, so a test can prepare and
 * inspect entries without disturbing either.
 */
#include "secrets/memory_backend.hpp"

namespace zorvik::secrets {

// The caller must already hold the mutex, which is not recursive. The count rises before the
// lookup, so failed calls are counted as well. For example, a keychain_get that finds only a
// legacy entry makes three calls: two gets and the copying set.
std::optional<BackendError> MemorySecretBackend::arranged_failure(std::string_view service,
                                                                  Operation operation) {
  ++calls_;
  auto found = failures_.find({std::string(service), operation});
  if (found == failures_.end())
    return std::nullopt;
  // The kind is `failure`, never `no_entry`, so keychain_get reports it for the current service
  // instead of trying the legacy one.
  return BackendError::failure(found->second);
}

std::expected<std::string, BackendError> MemorySecretBackend::get(std::string_view service,
                                                                  std::string_view name) {
  std::lock_guard lock(mutex_);
  if (auto failure = arranged_failure(service, Operation::get))
    return std::unexpected(*failure);
  auto found = entries_.find({std::string(service), std::string(name)});
  if (found == entries_.end())
    return std::unexpected(BackendError::no_entry());
  return found->second;
}

std::expected<void, BackendError> MemorySecretBackend::set(std::string_view service,
                                                           std::string_view name,
                                                           std::string_view secret) {
  std::lock_guard lock(mutex_);
  // Tested before the write, so a failed set leaves the earlier secret in place.
  if (auto failure = arranged_failure(service, Operation::set))
    return std::unexpected(*failure);
  entries_[{std::string(service), std::string(name)}] = std::string(secret);
  return {};
}

std::expected<void, BackendError> MemorySecretBackend::remove(std::string_view service,
                                                              std::string_view name) {
  std::lock_guard lock(mutex_);
  if (auto failure = arranged_failure(service, Operation::remove)) {
    return std::unexpected(*failure);
  }
  // erase returns the number of entries removed, so 0 means there was none under this key.
  if (entries_.erase({std::string(service), std::string(name)}) == 0) {
    return std::unexpected(BackendError::no_entry());
  }
  return {};
}

std::optional<std::string> MemorySecretBackend::peek(std::string_view service,
                                                     std::string_view name) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find({std::string(service), std::string(name)});
  if (found == entries_.end())
    return std::nullopt;
  return found->second;
}

void MemorySecretBackend::put(std::string_view service, std::string_view name,
                              std::string_view secret) {
  std::lock_guard lock(mutex_);
  entries_[{std::string(service), std::string(name)}] = std::string(secret);
}

void MemorySecretBackend::fail(std::string_view service, Operation operation, std::string text) {
  std::lock_guard lock(mutex_);
  // The failure stays for all later calls; arranging the same pair again replaces its text.
  failures_[{std::string(service), operation}] = std::move(text);
}

int MemorySecretBackend::call_count() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace zorvik::secrets
