// The door to the credential store: entries addressed by a service and an entry name, each
// holding one secret text. The process uses one backend (the Secret Service through libsecret
// unless a test installs another); every operation is synchronous and callable from any thread.
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::secrets {

// Why a backend operation failed: the entry does not exist, or the store itself failed (its own
// error text in `text`).
struct BackendError {
  enum class Kind { no_entry = 1, failure };
  Kind kind = Kind::failure;
  std::string text;

  bool is_no_entry() const { return kind == Kind::no_entry; }
  static BackendError no_entry();
  static BackendError failure(std::string text);
};

class SecretBackend {
 public:
  virtual ~SecretBackend() = default;

  // The stored secret, or `no_entry` when the service holds no entry under that name.
  virtual std::expected<std::string, BackendError> get(std::string_view service,
                                                       std::string_view name) = 0;
  // Creates the entry or replaces its secret.
  virtual std::expected<void, BackendError> set(std::string_view service, std::string_view name,
                                                std::string_view secret) = 0;
  // Removes the entry; `no_entry` when there was none.
  virtual std::expected<void, BackendError> remove(std::string_view service,
                                                   std::string_view name) = 0;
};

// The backend every keychain operation uses; the Secret Service one until replaced.
std::shared_ptr<SecretBackend> secret_backend();

// Replaces the process-wide backend (tests install an in-memory one); null restores the Secret
// Service backend. Operations already running keep the backend they started with.
void install_secret_backend(std::shared_ptr<SecretBackend> backend);

}  // namespace zorvik::secrets
