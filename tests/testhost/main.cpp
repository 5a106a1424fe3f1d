// zorvik-testhost: serves the command table over loopback HTTP for tests. Never installed.
#include "commands/register_all.hpp"
#include "core/http_test_routing.hpp"
#include "testhost/host_options.hpp"
#include "testhost/test_host.hpp"

#include <pthread.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  using namespace zorvik;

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
  if (!options->connect_to.empty() || options->ca_file) {
    core::http::testing::set_test_routing(options->connect_to, options->ca_file.value_or(""));
  }

  commands::CommandRegistry registry;
  commands::register_all_commands(registry);
  testhost::TestHost host(registry, options->test_emit);
  const auto port = host.bind(options->port);
  if (!port) {
    std::fprintf(stderr, "zorvik-testhost: %s\n", port.error().c_str());
    return 1;
  }
  std::printf("zorvik-testhost listening on http://127.0.0.1:%d\n", *port);
  std::fflush(stdout);

  std::thread server([&host] { host.serve(); });
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  host.stop();
  server.join();
  // A long command may still run on the blocking pool; leave without running static
  // destructors under it, as the app leaves its unfinished tasks behind.
  std::fflush(nullptr);
  std::_Exit(0);
}
