/*
 * Turns the command line into a HostOptions value or a text that names the bad argument. The main
 * loop walks the arguments once, and an option with a value moves the index on to consume it.
 * Routes and resolver entries go through small parsers that check every part before anything is
 * stored. The first error ends the parsing, so a caller never gets half-filled options.
 */
#include "testhost/host_options.hpp"

#include "core/ascii_text.hpp"
#include "core/host_resolver.hpp"
#include "core/number_text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::testhost {
namespace {

// The lower bound depends on the use: --port accepts 0 for any free port, while both ends of a
// route need a real port from 1.
std::optional<int> parse_port(std::string_view text, int lowest) {
  const auto port = zorvik::core::parse_whole_integer<int>(text);
  if (!port || *port < lowest || *port > 65535) {
    return std::nullopt;
  }
  return port;
}

// "HOST:PORT" with a plain host name (no ":", "=" or white space) and a port from 1.
bool valid_host_port(std::string_view text, std::string_view& host) {
  // Splitting at the last colon leaves any earlier one in the host part, where the check below
  // refuses it: "::1:80" gives the host "::1" and fails.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return false;
  }
  // The host is set before the checks finish, so it means something only when the function returns
  // true.
  host = text.substr(0, colon);
  const bool plain = std::ranges::none_of(
      host, [](char c) { return c == ':' || c == '=' || c == ' ' || c == '\t'; });
  return plain && parse_port(text.substr(colon + 1), 1).has_value();
}

// HOST:PORT=127.0.0.1:PORT: only loopback targets, the fakes' home.
std::optional<std::string> parse_route(std::string_view text) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  const auto from = text.substr(0, equals);
  const auto to = text.substr(equals + 1);
  std::string_view from_host;
  std::string_view to_host;
  if (!valid_host_port(from, from_host) || !valid_host_port(to, to_host) ||
      to_host != "127.0.0.1") {
    return std::nullopt;
  }
  return fmt::format("{}:{}", from, to);
}

// HOST=ADDRESS[,ADDRESS]...: a plain lower-case host name and numeric IPv4 or IPv6 addresses.
bool parse_resolve(std::string_view text, HostOptions& options) {
  const auto equals = text.find('=');
  if (equals == std::string_view::npos || equals == 0) {
    return false;
  }
  const std::string host(text.substr(0, equals));
  if (host != core::ascii_lower(host) ||
      std::ranges::any_of(host, [](char c) { return c == ':' || c == ' ' || c == ','; })) {
    return false;
  }
  std::vector<std::string> addresses;
  std::string_view rest = text.substr(equals + 1);
  while (true) {
    const auto comma = rest.find(',');
    // Without a comma the count is npos, which makes substr take all that is left.
    const auto address = rest.substr(0, comma);
    if (!core::parse_ip(address)) {
      return false;
    }
    addresses.emplace_back(address);
    if (comma == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(comma + 1);
  }
  // Stored only after every address has parsed, so a bad list changes nothing. Naming the same
  // host again replaces its earlier addresses.
  options.host_addresses[host] = std::move(addresses);
  return true;
}

}  // namespace

std::expected<HostOptions, std::string> parse_host_options(std::span<const std::string_view> args) {
  HostOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Every option whose branch reads args[++i] must be listed here, because the check below is
    // what keeps that read inside the span.
    const bool takes_value = arg == "--port" || arg == "--route" || arg == "--ca" ||
                             arg == "--resolve" || arg == "--analytics-secret";
    if (takes_value && i + 1 == args.size()) {
      return std::unexpected(fmt::format("{} needs a value", arg));
    }
    if (arg == "--port") {
      const auto port = parse_port(args[++i], 0);
      if (!port) {
        // The index already points at the value, so args[i] here is the text that was refused.
        return std::unexpected(fmt::format("--port {}: not a port number", args[i]));
      }
      options.port = *port;
    } else if (arg == "--route") {
      auto route = parse_route(args[++i]);
      if (!route) {
        return std::unexpected(
            fmt::format("--route {}: expected HOST:PORT=127.0.0.1:PORT", args[i]));
      }
      // Routes add up over repeated options, while a repeated --port keeps the last value.
      options.connect_to.push_back(std::move(*route));
    } else if (arg == "--resolve") {
      if (!parse_resolve(args[++i], options)) {
        return std::unexpected(
            fmt::format("--resolve {}: expected HOST=ADDRESS[,ADDRESS]...", args[i]));
      }
    } else if (arg == "--ca") {
      options.ca_file = std::string(args[++i]);
    } else if (arg == "--test-emit") {
      options.test_emit = true;
    } else if (arg == "--setup") {
      options.setup = true;
    } else if (arg == "--private-keyring") {
      options.private_keyring = true;
    } else if (arg == "--analytics-secret") {
      options.analytics_secret = std::string(args[++i]);
    } else if (arg == "--test-points") {
      options.test_points = true;
    } else if (arg == "--test-dialogs") {
      options.test_dialogs = true;
    } else if (arg == "--social-live") {
      options.social_live = true;
    } else {
      return std::unexpected(fmt::format("unknown argument {}", arg));
    }
  }
  return options;
}

}  // namespace zorvik::testhost
