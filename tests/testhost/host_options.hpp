// The test host's command line: the one set of options that makes it run like the app (see the
// README beside this file).
#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::testhost {

struct HostOptions {
  int port = 0;  // 0: any free port
  // curl connect-to entries, "HOST:PORT:127.0.0.1:FAKEPORT", from --route HOST:PORT=127.0.0.1:PORT.
  std::vector<std::string> connect_to;
  std::optional<std::string> ca_file;
  // Names the resolver answers with the given addresses instead of asking the system, from
  // --resolve HOST=ADDRESS[,ADDRESS]... (the name in ASCII lower case, numeric addresses).
  std::map<std::string, std::vector<std::string>> host_addresses;
  bool test_emit = false;    // serve POST /test/emit
  bool test_points = false;  // serve POST /test/pause and /test/resume, and tell the points reached
  bool test_dialogs = false;  // serve POST /test/dialog: the test answers the page's file dialogs
  // Run the app's own start-up and setup steps that need no window before listening, and the
  // end of its run at the stop.
  bool setup = false;
  // Run a D-Bus session and an unlocked gnome-keyring of the host's own for the secret store.
  bool private_keyring = false;
  // In place of the build's analytics secret (analytics on when it is not blank).
  std::optional<std::string> analytics_secret;
  // Direct posting on, with the test OAuth clients the social fakes know, a browser stand-in
  // that agrees at once and short retry waits.
  bool social_live = false;
};

// `args` without the program name; the failure text names the bad argument.
std::expected<HostOptions, std::string> parse_host_options(std::span<const std::string_view> args);

inline constexpr std::string_view kUsage =
    "usage: zorvik-testhost [--port N] [--route HOST:PORT=127.0.0.1:PORT]... [--ca FILE] "
    "[--resolve HOST=ADDRESS[,ADDRESS]...]... "
    "[--test-emit] [--setup] [--private-keyring] [--analytics-secret SECRET] [--test-points] "
    "[--test-dialogs] [--social-live]";

}  // namespace zorvik::testhost
