/*
 * Turns host names into address texts, judges whether an address is local, and writes pins as a
 * browser's host rules. Judging and pinning both go through the same parser, which settles the
 * family and leaves the raw bytes in network order; an IPv4 address fills the first four. Test
 * hooks, where set, come before the resolver and before the pins.
 */
#include "core/host_resolver.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include "core/http_routing.hpp"

#include <algorithm>

namespace zorvik::core {
namespace {

// The first two octets settle each range. The masks keep the network bits: 172 and 20 is local
// since 20 & 0xF0 is 16, while 172 and 32 gives 32 and is not. From 224 up lie multicast, reserved
// and broadcast.
bool ipv4_is_local(std::uint8_t a, std::uint8_t b) {
  return a == 0 || a == 10 || (a == 100 && (b & 0xC0) == 64) || a == 127 ||
         (a == 169 && b == 254) || (a == 172 && (b & 0xF0) == 16) || (a == 192 && b == 168) ||
         (a == 198 && (b & 0xFE) == 18) || a >= 224;
}

}  // namespace

std::vector<std::string> resolve_host(const std::string& host) {
  if (http::detail::test_host_addresses) {
    if (auto given = http::detail::test_host_addresses(host)) {
      return std::move(*given);
    }
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<std::string> out;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) {
    return out;
  }
  for (addrinfo* item = found; item != nullptr; item = item->ai_next) {
    std::array<char, INET6_ADDRSTRLEN> text{};
    const void* address = nullptr;
    if (item->ai_family == AF_INET) {
      address = &reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr;
    } else if (item->ai_family == AF_INET6) {
      address = &reinterpret_cast<const sockaddr_in6*>(item->ai_addr)->sin6_addr;
    }
    if (address != nullptr &&
        ::inet_ntop(item->ai_family, address, text.data(), text.size()) != nullptr &&
        std::find(out.begin(), out.end(), text.data()) == out.end()) {
      out.emplace_back(text.data());
    }
  }
  ::freeaddrinfo(found);
  return out;
}

std::optional<IpAddress> parse_ip(std::string_view text) {
  // inet_pton needs a terminating null, which a string_view does not promise.
  const std::string copy(text);
  IpAddress address;
  if (::inet_pton(AF_INET, copy.c_str(), address.bytes.data()) == 1) {
    return address;
  }
  address.v6 = true;
  if (::inet_pton(AF_INET6, copy.c_str(), address.bytes.data()) == 1) {
    return address;
  }
  return std::nullopt;
}

bool ip_is_local(const IpAddress& address) {
  const auto& b = address.bytes;
  if (!address.v6) {
    return ipv4_is_local(b[0], b[1]);
  }
  const bool first_ten_zero = std::all_of(b.begin(), b.begin() + 10, [](auto x) { return x == 0; });
  // An IPv4 address mapped into IPv6 is judged by its embedded octets, bytes 12 and 13, or it
  // would pass as an ordinary IPv6 one.
  if (first_ten_zero && b[10] == 0xFF && b[11] == 0xFF) {
    return ipv4_is_local(b[12], b[13]);
  }
  const bool first_fifteen_zero =
      std::all_of(b.begin(), b.begin() + 15, [](auto x) { return x == 0; });
  if (first_fifteen_zero && (b[15] == 0 || b[15] == 1)) {
    return true;  // unspecified, loopback
  }
  return (b[0] & 0xFE) == 0xFC ||                    // unique local
         (b[0] == 0xFE && (b[1] & 0x80) == 0x80) ||  // link-local and former site-local
         (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xFF && b[3] == 0x9B);  // NAT64
}

bool ip_is_local(std::string_view address) {
  const auto parsed = parse_ip(address);
  // Text that is not an address also answers false.
  return parsed && ip_is_local(*parsed);
}

std::string browser_host_rules(const std::vector<HostPin>& pins) {
  std::string rules;
  const auto add = [&](std::string_view pattern, std::string_view target) {
    if (!rules.empty()) {
      rules += ", ";
    }
    rules += "MAP ";
    rules += pattern;
    rules += ' ';
    rules += target;
  };
  // Routed names come first: the browser takes the first rule that matches.
  if (http::detail::current_test_routing) {
    if (const auto routing = http::detail::current_test_routing()) {
      for (const auto& entry : routing->connect_to) {
        // "HOST:PORT:ADDRESS:PORT"
        const auto first = entry.find(':');
        // With no first colon, npos carries over and the entry is skipped. "h:443:t:8443" splits
        // at the second colon into "MAP h:443 t:8443".
        const auto second = first == std::string::npos ? first : entry.find(':', first + 1);
        if (second != std::string::npos) {
          add(std::string_view(entry).substr(0, second),
              std::string_view(entry).substr(second + 1));
        }
      }
    }
  }
  for (const auto& pin : pins) {
    const auto ip = parse_ip(pin.address);
    if (!ip || pin.host.empty()) {
      continue;
    }
    // Brackets keep the colons of an IPv6 address from reading as a port.
    add(pin.host, ip->v6 ? "[" + pin.address + "]" : pin.address);
  }
  return rules;
}

}  // namespace zorvik::core
