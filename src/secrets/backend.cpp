/*
 * Holds the one backend the process shares and creates it on demand. Callers receive a shared
 * pointer copied under the lock, so a replacement cannot destroy a backend that is still in use.
 */
#include "secrets/backend.hpp"

#include "secrets/libsecret_backend.hpp"

#include <mutex>
#include <utility>

namespace zorvik::secrets {

BackendError BackendError::no_entry() {
  return BackendError{Kind::no_entry, {}};
}

BackendError BackendError::failure(std::string text) {
  return BackendError{Kind::failure, std::move(text)};
}

namespace {

struct ProcessBackend {
  std::mutex mutex;
  std::shared_ptr<SecretBackend> backend;  // null until first use or after a reset
};

ProcessBackend& process_backend() {
  static ProcessBackend state;
  return state;
}

}  // namespace

std::shared_ptr<SecretBackend> secret_backend() {
  auto& state = process_backend();
  std::lock_guard lock(state.mutex);
  // Null covers both the first use and a reset, so installing null takes effect at the next call
  // here.
  if (!state.backend)
    state.backend = libsecret_backend();
  return state.backend;
}

void install_secret_backend(std::shared_ptr<SecretBackend> backend) {
  auto& state = process_backend();
  std::lock_guard lock(state.mutex);
  state.backend = std::move(backend);
}

}  // namespace zorvik::secrets
