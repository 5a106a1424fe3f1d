// A generic secret store for clients that keep tokens (the account client receives one), and
// the keychain-backed store the app hands them. Tests give those clients a store of their own.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::secrets {

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The secret, or absent when there is none, it cannot be read, or it is blank.
  virtual std::optional<std::string> read(std::string_view name) = 0;
  virtual std::expected<void, std::string> write(std::string_view name,
                                                 std::string_view secret) = 0;
  // Removes the secret; failures are not reported.
  virtual void forget(std::string_view name) = 0;
};

// Stateless: every operation goes straight to the keychain functions.
class KeychainSecretStore final : public SecretStore {
 public:
  std::optional<std::string> read(std::string_view name) override;
  std::expected<void, std::string> write(std::string_view name, std::string_view secret) override;
  void forget(std::string_view name) override;
};

}  // namespace zorvik::secrets
