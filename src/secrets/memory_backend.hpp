// A credential store held in memory, for tests: the same contract as the real one, a count of
// the calls that reached it, and failures that a test can arrange per service and operation.
#pragma once

#include "secrets/backend.hpp"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zorvik::secrets {

class MemorySecretBackend final : public SecretBackend {
 public:
  enum class Operation { get = 1, set, remove };

  std::expected<std::string, BackendError> get(std::string_view service,
                                               std::string_view name) override;
  std::expected<void, BackendError> set(std::string_view service, std::string_view name,
                                        std::string_view secret) override;
  std::expected<void, BackendError> remove(std::string_view service,
                                           std::string_view name) override;

  // Direct access that does not count as a call.
  std::optional<std::string> peek(std::string_view service, std::string_view name) const;
  void put(std::string_view service, std::string_view name, std::string_view secret);

  // Every later `operation` on `service` fails with `text` (it touches nothing).
  void fail(std::string_view service, Operation operation, std::string text);

  // How many get, set and remove calls reached the store.
  int call_count() const;

 private:
  using Key = std::pair<std::string, std::string>;
  std::optional<BackendError> arranged_failure(std::string_view service, Operation operation);

  mutable std::mutex mutex_;
  std::map<Key, std::string> entries_;
  std::map<std::pair<std::string, Operation>, std::string> failures_;
  int calls_ = 0;
};

}  // namespace zorvik::secrets
