// zorvik-testhost: serves the command table over loopback HTTP for tests. Never installed.
#include "analytics/testing.hpp"
#include "app/exit_handler.hpp"
#include "app/setup_step.hpp"
#include "app/start_up.hpp"
#include "commands/register_all.hpp"
#include "core/data_folder.hpp"
#include "core/heap_release.hpp"
#include "core/http_test_routing.hpp"
#include "crash/crash_client.hpp"
#include "crash/native_reporter.hpp"
#include "social/testing.hpp"
#include "testhost/host_options.hpp"
#include "testhost/private_keyring.hpp"
#include "testhost/test_host.hpp"

#include <pthread.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// Leaves without running static destructors: a long command may still run on the blocking
// pool, and the app leaves its unfinished tasks behind the same way.
[[noreturn]] void leave(int status, zorvik::testhost::PrivateKeyring* keyring) {
  if (keyring != nullptr) {
    keyring->stop();
  }
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zorvik;
  // As the app's entry does, before any thread starts.
  core::bound_allocator_arenas();

  // The crash reporter child that `--setup` starts, as the app's own entry runs it.
  if (crash::is_crash_reporter_process()) {
    const int status = crash::run_crash_reporter();
    std::fflush(nullptr);
    std::_Exit(status);
  }

  // Every thread inherits this mask, so only sigwait below sees the stop signals.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const auto options = testhost::parse_host_options(args);
  if (!options) {
    std::fprintf(stderr, "zorvik-testhost: %s\n%s\n", options.error().c_str(),
                 std::string(testhost::kUsage).c_str());
    return 2;
  }
  if (options->ca_file && !std::filesystem::is_regular_file(*options->ca_file)) {
    std::fprintf(stderr, "zorvik-testhost: --ca %s: no such file\n", options->ca_file->c_str());
    return 2;
  }

  // First, so that nothing reaches a session bus before the host's own is in place.
  std::unique_ptr<testhost::PrivateKeyring> keyring;
  if (options->private_keyring) {
    auto started = testhost::PrivateKeyring::start();
    if (!started) {
      std::fprintf(stderr, "zorvik-testhost: --private-keyring: %s\n", started.error().c_str());
      return 1;
    }
    keyring = std::move(*started);
    ::setenv("DBUS_SESSION_BUS_ADDRESS", keyring->bus_address().c_str(), 1);
  }
  if (!options->connect_to.empty() || options->ca_file) {
    core::http::testing::set_test_routing(options->connect_to, options->ca_file.value_or(""));
  }
  if (!options->host_addresses.empty()) {
    core::http::testing::set_test_host_addresses(options->host_addresses);
  }
  if (options->analytics_secret) {
    analytics::testing::set_api_secret(*options->analytics_secret);
  }
  if (options->social_live) {
    auto client = social::SocialClient::build(social::SocialClientParts{
        .config = social::testing::test_oauth_config(),
        .timings = {.retry_base = std::chrono::milliseconds(10)},
        .open_in_browser = social::testing::consenting_browser(),
    });
    if (!client) {
      std::fprintf(stderr, "zorvik-testhost: --social-live: %s\n", client.error().c_str());
      leave(1, keyring.get());
    }
    social::testing::set_live(true);
    social::testing::install_client(std::move(*client));
  }

  // The app's own order: the process start and the data folder before the command table, the
  // setup once the table exists.
  if (options->setup) {
    crash::crash_reporting_init();
    app::start_app_data(ZORVIK_BUNDLE_ID);
  }
  commands::CommandRegistry registry;
  commands::register_all_commands(registry);
  testhost::TestHost host(registry, {.emit = options->test_emit,
                                     .points = options->test_points,
                                     .dialogs = options->test_dialogs});
  if (options->setup) {
    // No window: the host's event stream stands in for the window's page. The resources are
    // the build tree's, where the build made the sound pack.
    app::setup_app_folders(
        app::AppFolders{.resources = std::filesystem::path(ZORVIK_BUILD_RESOURCES),
                        .data = core::app_data_folder()},
        host.events());
  }

  const auto port = host.bind(options->port);
  if (!port) {
    std::fprintf(stderr, "zorvik-testhost: %s\n", port.error().c_str());
    leave(1, keyring.get());
  }
  std::printf("zorvik-testhost listening on http://127.0.0.1:%d\n", *port);
  std::fflush(stdout);

  std::thread server([&host] { host.serve(); });
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  host.stop();
  server.join();
  if (options->setup) {
    app::end_app_run();
  }
  leave(0, keyring.get());
}
