// A Secret Service of the host's own: a D-Bus session bus and an unlocked gnome-keyring, both
// living in a temporary folder, so the secret commands reach a real keyring that nobody else
// sees and a test needs no outer D-Bus session. Both programs are children of the host and end
// with it however it ends; the folder goes at `stop` (a host killed outright leaves it behind).
#pragma once

#include "core/subprocess.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::testhost {

class PrivateKeyring {
 public:
  // Starts the bus and the keyring and waits until the keyring serves the Secret Service on the
  // bus. The failure text names the step that failed.
  static std::expected<std::unique_ptr<PrivateKeyring>, std::string> start();

  ~PrivateKeyring() { stop(); }
  PrivateKeyring(const PrivateKeyring&) = delete;
  PrivateKeyring& operator=(const PrivateKeyring&) = delete;

  // The bus address for DBUS_SESSION_BUS_ADDRESS.
  const std::string& bus_address() const { return bus_address_; }

  // Ends the keyring and the bus and removes the folder; once only.
  void stop();

 private:
  PrivateKeyring() = default;

  std::filesystem::path folder_;
  std::string bus_address_;
  std::optional<core::Subprocess> bus_;
  std::optional<core::Subprocess> keyring_;
};

}  // namespace zorvik::testhost
