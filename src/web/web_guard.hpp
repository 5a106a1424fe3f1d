// The web address guard: only plain http and https links without credentials, to hosts that
// are not this machine or a local network, and whose every resolved address is public. The
// guarded fetch (web_fetch.hpp), through which the brand kit reads sites, runs every hop through
// it and the screen recorder every link it opens.
// Refusals are Thai texts in the recorder's wording ("อัด"); the brand kit rewords some.
#pragma once

#include "core/host_resolver.hpp"
#include "storage/text_result.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::web {

// A link the guard parsed: its text without fragment, and where it connects.
struct WebLink {
  std::string text;
  std::string scheme;  // "http" or "https"
  std::string host;    // ASCII lower case; an IP address as numeric text, without brackets
  std::uint16_t port = 443;
  std::optional<core::IpAddress> ip;  // set when the host is an IP address
};

storage::TextStatus web_check_url(std::string_view text);
storage::TextResult<WebLink> web_parse_url(std::string_view text);

// A host as the parser gives it (a name, dotted IPv4, or IPv6 with or without brackets).
bool host_is_local(std::string_view host);

inline constexpr std::chrono::seconds kLookupLimit{10};

// Every address of `host` from the resolver (core::resolve_host, on the blocking pool); empty
// when it fails or takes longer than `limit`.
std::vector<std::string> web_resolve_host(const std::string& host, std::uint16_t port,
                                          std::chrono::milliseconds limit = kLookupLimit);

storage::TextStatus web_check_resolved_addrs(const std::vector<std::string>& addresses);

// The whole sequence before a connection: the link parsed and checked, its host looked up (a
// domain name) and every address checked. The addresses that passed, for the connection's pin
// (the IP itself for an IP host).
struct GuardedLink {
  WebLink link;
  std::vector<std::string> addresses;
};
// Refusals of the parse come back as `parse_refusal`, those of the addresses as
// `address_refusal`, so each caller words them its own way.
struct GuardRefusal {
  enum class Kind : std::uint8_t { parse = 1, addresses };
  Kind kind = Kind::parse;
  std::string text;
};
std::expected<GuardedLink, GuardRefusal> guard_link(std::string_view text);

}  // namespace zorvik::web
