/*
 * Brings up a bus and a keyring daemon as child processes, each step resting on the one before:
 * the folder holds the bus socket, the address the bus prints goes into the daemon's environment,
 * and gdbus waits at that address for the service name. The half-built object owns whatever has
 * started so far, so an early return from `start` cleans up through the destructor. `stop` empties
 * the members it has dealt with, which lets the destructor call it again after an explicit stop.
 */
#include "testhost/private_keyring.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvik::testhost {
namespace {

// The keyring lives in the folder alone and goes with it, so a fixed password is fine. The
// daemon makes and unlocks its `login` keyring, the default collection, only for a non-empty
// one.
constexpr char kPassword[] = "zorvik-private-keyring";
constexpr char kSecretService[] = "org.freedesktop.secrets";
// Used twice, for the bus's first line and as gdbus's `--timeout 30`, so the two waits together
// can take about a minute.
constexpr auto kStartLimit = std::chrono::seconds(30);

std::expected<std::filesystem::path, std::string> make_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-keyring-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` names the real folder only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) {
    return std::unexpected("no temporary folder for the private keyring");
  }
  const std::filesystem::path folder = pattern;
  for (const char* name : {"runtime", "data", "config", "home"}) {
    if (::mkdir((folder / name).c_str(), 0700) != 0) {
      return std::unexpected("no temporary folder for the private keyring");
    }
  }
  return folder;
}

}  // namespace

std::expected<std::unique_ptr<PrivateKeyring>, std::string> PrivateKeyring::start() {
  std::unique_ptr<PrivateKeyring> keyring(new PrivateKeyring());
  auto folder = make_folder();
  if (!folder) {
    return std::unexpected(folder.error());
  }
  keyring->folder_ = std::move(*folder);

  // The bus prints its address once it listens.
  core::SubprocessOptions bus;
  bus.program = "dbus-daemon";
  bus.args = {"--session", "--nofork", "--print-address=1",
              "--address=unix:path=" + (keyring->folder_ / "bus").string()};
  // Shared with the line callback, so the promise still exists if this function returns early
  // while the callback can run.
  auto address = std::make_shared<std::promise<std::string>>();
  bus.stdout_options =
      core::OutputOptions::lines([address, known = false](std::string_view line) mutable {
        // A second set_value would throw, so lines after the first are dropped.
        if (!known) {
          known = true;
          address->set_value(std::string(line));
        }
      });
  auto started_bus = core::Subprocess::start(std::move(bus));
  if (!started_bus) {
    return std::unexpected("the private keyring's bus: " + started_bus.error().message());
  }
  keyring->bus_.emplace(std::move(*started_bus));
  auto printed = address->get_future();
  const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  // Waits in 50 ms slices, so a bus that exits without printing is noticed soon and not only after
  // the full limit.
  while (printed.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (keyring->bus_->wait_for(std::chrono::milliseconds(0)) ||
        std::chrono::steady_clock::now() > deadline) {
      return std::unexpected(std::string("the private keyring's bus did not start"));
    }
  }
  keyring->bus_address_ = printed.get();

  // Everything the daemon keeps goes into the folder, never the user's own keyrings.
  core::SubprocessOptions daemon;
  daemon.program = "gnome-keyring-daemon";
  daemon.args = {"--foreground", "--unlock", "--components=secrets"};
  daemon.stdin_mode = core::StdinMode::data;
  daemon.stdin_data = kPassword;
  daemon.environment.set = {
      {"DBUS_SESSION_BUS_ADDRESS", keyring->bus_address_},
      {"XDG_RUNTIME_DIR", (keyring->folder_ / "runtime").string()},
      {"XDG_DATA_HOME", (keyring->folder_ / "data").string()},
      {"XDG_CONFIG_HOME", (keyring->folder_ / "config").string()},
      {"HOME", (keyring->folder_ / "home").string()},
  };
  // An inherited value would point to the control socket of the user's own keyring daemon.
  daemon.environment.unset = {"GNOME_KEYRING_CONTROL"};
  auto started_daemon = core::Subprocess::start(std::move(daemon));
  if (!started_daemon) {
    return std::unexpected("the private keyring: " + started_daemon.error().message());
  }
  keyring->keyring_.emplace(std::move(*started_daemon));

  // The daemon takes the service's name once its unlocked collection is ready.
  core::SubprocessOptions wait;
  wait.program = "gdbus";
  wait.args = {"wait",
               "--address",
               keyring->bus_address_,
               "--timeout",
               std::to_string(kStartLimit.count()),
               kSecretService};
  const auto waited = core::run(std::move(wait));
  if (!waited || !waited->success()) {
    return std::unexpected(std::string("the private keyring did not take the Secret Service"));
  }
  return keyring;
}

void PrivateKeyring::stop() {
  // The daemon ends before the bus it is connected to, and the folder goes only once both have
  // been waited for.
  for (auto* child : {&keyring_, &bus_}) {
    if (*child) {
      (*child)->kill_group(core::KillMode::immediate);
      (*child)->wait();
      child->reset();
    }
  }
  if (!folder_.empty()) {
    // With an error_code, a failed removal does not throw, which would end the process when the
    // destructor is the caller.
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

}  // namespace zorvik::testhost
