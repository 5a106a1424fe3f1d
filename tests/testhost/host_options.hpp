// The test host's command line.
#pragma once

#include <expected>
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
  bool test_emit = false;  // serve POST /test/emit
};

// `args` without the program name; the failure text names the bad argument.
std::expected<HostOptions, std::string> parse_host_options(std::span<const std::string_view> args);

inline constexpr std::string_view kUsage =
    "usage: zorvik-testhost [--port N] [--route HOST:PORT=127.0.0.1:PORT]... [--ca FILE] "
    "[--test-emit]";

}  // namespace zorvik::testhost
