// Name lookups and the one classifier of local addresses. Whoever checks where a link leads
// (the link import, the brand kit's web fetch, the screen recorder) looks names up here, so one
// test seam covers them all: tests and the test host give chosen names public-looking test
// addresses through the test-routing library (`http_test_routing.hpp`); the app never links it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core {

// The addresses a host name resolves to, as numeric text; empty when it does not resolve.
using HostResolver = std::function<std::vector<std::string>(const std::string& host)>;

// The operating system's resolver: every IPv4 and IPv6 address, in its order, without
// duplicates. Blocking; a name the test routing gives addresses answers those instead.
std::vector<std::string> resolve_host(const std::string& host);

// An address read from its numeric text: 4 bytes for IPv4 (dotted decimal only), 16 for IPv6.
struct IpAddress {
  bool v6 = false;
  std::array<std::uint8_t, 16> bytes{};  // the first 4 for IPv4
};
std::optional<IpAddress> parse_ip(std::string_view text);

// Local: IPv4 0/8, 10/8, 100.64/10, 127/8, 169.254/16, 172.16/12, 192.168/16, 198.18/15 and
// 224.0.0.0 upward; IPv6 ::, ::1, fc00::/7, fe80::/9, 64:ff9b::/32 and the IPv4-mapped block
// judged as its IPv4 address. A program must not be led to such an address by a link.
bool ip_is_local(const IpAddress& address);
// The same for numeric text; false when the text is no address.
bool ip_is_local(std::string_view address);

// A host name held to the address a guard checked.
struct HostPin {
  std::string host;     // ASCII lower case
  std::string address;  // numeric text
};

// The host-resolver rules of a browser the program starts ("MAP <host> <address>", joined by
// ", "): a pinned name is looked up nowhere else, so a page cannot point it at another address
// later. With test routing (the test-only library) each routed name ("HOST:PORT") maps to its
// loopback fake first; in the app there is none. Empty when there is nothing to map.
std::string browser_host_rules(const std::vector<HostPin>& pins);

}  // namespace zorvik::core
