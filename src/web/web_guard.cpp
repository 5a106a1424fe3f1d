/*
 * Decides whether a link may be opened, giving back either its parsed form or a Thai refusal text.
 * parse_checked does the parsing that web_check_url and web_parse_url share and turns numeric
 * hosts into an address. web_parse_url passes web_check_url before it builds a WebLink, and
 * guard_link then adds the lookup and the address check. A domain name is thus judged twice, first
 * by its spelling and then by what it resolves to. No state is kept between calls.
 */
#include "web/web_guard.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/http_url.hpp"
#include "core/number_text.hpp"
#include "core/runtime.hpp"
#include "web/web_texts.hpp"

#include <future>
#include <memory>

namespace zorvik::web {
namespace {

std::unexpected<std::string> refuse_link(std::string_view text) {
  return std::unexpected(std::string(text));
}

// A text that begins with a scheme (a letter, then letters, digits, "+", "-" or ".", then ":")
// is an absolute link of that scheme to the URL standard, even where the HTTP layer's parser
// knows no such scheme.
std::optional<std::string> leading_scheme(std::string_view text) {
  // The dot counts as a scheme character, so "example.com:80" yields "example.com" here, while
  // "1a:b" yields nothing because it starts with a digit.
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::nullopt;
  }
  const auto scheme = text.substr(0, colon);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(scheme[0])) {
    return std::nullopt;
  }
  for (const char c : scheme) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return core::ascii_lower(scheme);
}

// One part of an IPv4 host as the URL standard reads it: "0x" hexadecimal, a leading "0" octal,
// else decimal.
std::optional<std::uint64_t> ipv4_number(std::string_view part) {
  if (part.empty()) {
    return std::nullopt;
  }
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    part.remove_prefix(2);
    base = 16;
    // "0x" with no digits after it reads as 0, as in the URL standard.
    if (part.empty()) {
      return 0;
    }
  } else if (part.size() >= 2 && part[0] == '0') {
    // A lone "0" never gets here and is read as decimal; "010" drops its first zero and reads as
    // octal 10, which is 8.
    part.remove_prefix(1);
    base = 8;
  }
  return core::parse_whole_integer<std::uint64_t>(part, base);
}

// Only the last label counts, after one trailing dot is dropped: "foo.1" and "1.0x7f" end in a
// number, "1.example" does not. parse_checked refuses a host that ends in a number but is no IPv4
// address, so "foo.1" is never looked up as a name.
bool ends_in_number(std::string_view host) {
  if (host.ends_with('.')) {
    host.remove_suffix(1);
  }
  const auto dot = host.rfind('.');
  const auto last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) {
    return false;
  }
  if (std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  // all_of is true for an empty range, so a bare "0x" counts as a number here, in step with
  // ipv4_number.
  return (last.starts_with("0x") || last.starts_with("0X")) &&
         std::all_of(last.begin() + 2, last.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

// The IPv4 address a host ending in a number stands for (shortened and hexadecimal forms
// included), or none when it is no valid IPv4 host.
std::optional<core::IpAddress> whatwg_ipv4(std::string_view host) {
  if (host.ends_with('.')) {
    host.remove_suffix(1);
  }
  std::vector<std::uint64_t> numbers;
  std::size_t start = 0;
  while (true) {
    const auto dot = host.find('.', start);
    const auto part = host.substr(start, dot == std::string_view::npos ? host.npos : dot - start);
    const auto number = ipv4_number(part);
    // The size is tested before the push, so a fifth part is what fails here.
    if (!number || numbers.size() == 4) {
      return std::nullopt;
    }
    numbers.push_back(*number);
    if (dot == std::string_view::npos) {
      break;
    }
    start = dot + 1;
  }
  // Every part but the last stands for exactly one byte.
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) {
      return std::nullopt;
    }
  }
  // The last part fills all bytes the others leave: with four parts it must be below 256, with two
  // below 2^24, with one below 2^32. The loop above pushes at least one number, so the shift is at
  // most 32.
  const std::uint64_t last_limit = 1ULL << (8 * (5 - numbers.size()));
  if (numbers.back() >= last_limit) {
    return std::nullopt;
  }
  // "127.1" gives 1 + (127 << 24) = 2130706433, whose bytes are 127.0.0.1.
  std::uint64_t value = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    value += numbers[i] << (8 * (3 - i));
  }
  core::IpAddress address;
  for (int i = 0; i < 4; ++i) {
    address.bytes[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((value >> (8 * (3 - i))) & 0xFF);
  }
  return address;
}

std::string ipv4_text(const core::IpAddress& address) {
  const auto& b = address.bytes;
  return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
         std::to_string(b[3]);
}

struct Parsed {
  core::http::UrlParts parts;
  std::string host;  // brackets removed, IPv4 forms as dotted text
  std::optional<core::IpAddress> ip;
};

// Parses a link and settles its host, but does not look at credentials, empty hosts or local
// addresses; those rules are in web_check_url.
storage::TextResult<Parsed> parse_checked(std::string_view text) {
  auto parts = core::http::parse_url(text);
  if (!parts) {
    // The parser's failure alone does not say which refusal fits. A foreign scheme such as
    // "mailto:" gets the text on schemes, a broken "https:" link the one on invalid links.
    const auto scheme = leading_scheme(text);
    if (scheme && *scheme != "http" && *scheme != "https") {
      return refuse_link(texts::kSchemeOnly);
    }
    return refuse_link(texts::kInvalidLink);
  }
  if (parts->scheme != "http" && parts->scheme != "https") {
    return refuse_link(texts::kSchemeOnly);
  }
  Parsed parsed{std::move(*parts), {}, std::nullopt};
  std::string host = parsed.parts.host;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
    parsed.ip = core::parse_ip(host);
    if (!parsed.ip || !parsed.ip->v6) {
      return refuse_link(texts::kInvalidLink);
    }
  } else if (ends_in_number(host)) {
    parsed.ip = whatwg_ipv4(host);
    if (!parsed.ip) {
      return refuse_link(texts::kInvalidLink);
    }
    host = ipv4_text(*parsed.ip);
  }
  parsed.host = std::move(host);
  return parsed;
}

}  // namespace

storage::TextStatus web_check_url(std::string_view text) {
  const std::string trimmed = core::trim_unicode(text);
  auto parsed = parse_checked(trimmed);
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  if (!parsed->parts.user.empty() || !parsed->parts.password.empty()) {
    return refuse_link(texts::kNoCredentialsInLink);
  }
  if (parsed->host.empty()) {
    return refuse_link(texts::kNoHost);
  }
  // An address is judged by its range, a name by its spelling; what the name resolves to is
  // checked later, in web_check_resolved_addrs.
  const bool local = parsed->ip ? core::ip_is_local(*parsed->ip) : host_is_local(parsed->host);
  if (local) {
    return refuse_link(texts::kLocalSitesRefused);
  }
  return {};
}

storage::TextResult<WebLink> web_parse_url(std::string_view text) {
  if (auto checked = web_check_url(text); !checked) {
    return std::unexpected(checked.error());
  }
  // Parser and normalizer get the same trimmed text that web_check_url judged, so the link handed
  // out is the one that was checked.
  const std::string trimmed = core::trim_unicode(text);
  auto parsed = parse_checked(trimmed);
  auto normal = core::http::normalized_url(trimmed);
  if (!parsed || !normal) {
    return refuse_link(texts::kBadLink);
  }
  if (const auto hash = normal->find('#'); hash != std::string::npos) {
    normal->resize(hash);
  }
  WebLink link;
  link.text = std::move(*normal);
  link.scheme = parsed->parts.scheme;
  link.host = parsed->host;
  link.ip = parsed->ip;
  link.port = link.scheme == "http" ? 80 : 443;
  // A port that does not fit 16 bits leaves the scheme's default in place.
  if (parsed->parts.port) {
    link.port = core::parse_whole_integer<std::uint16_t>(*parsed->parts.port).value_or(link.port);
  }
  return link;
}

bool host_is_local(std::string_view host) {
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  // Every trailing dot goes, so "localhost." is compared as "localhost".
  while (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
  }
  const std::string name = core::ascii_lower(host);
  // This must come before the name rules: an IPv6 text has no dot and would count as a local name
  // below.
  if (const auto ip = core::parse_ip(name)) {
    return core::ip_is_local(*ip);
  }
  if (name == "localhost" || name.find('.') == std::string::npos) {
    return true;
  }
  // Each suffix starts with a dot, so "nas.lan" matches but "site.mylan" does not.
  for (const std::string_view suffix :
       {".localhost", ".local", ".internal", ".lan", ".home.arpa"}) {
    if (name.ends_with(suffix)) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> web_resolve_host(const std::string& host, std::uint16_t /*port*/,
                                          std::chrono::milliseconds limit) {
  // The lookup cannot be interrupted; once the limit passes it finishes on its own thread and
  // its answer is dropped.
  auto promise = std::make_shared<std::promise<std::vector<std::string>>>();
  auto answer = promise->get_future();
  // The task holds its own share of the promise and a copy of the host, so both outlive this
  // function when the wait ends first.
  core::Runtime::instance().spawn_blocking(
      [promise, host] { promise->set_value(core::resolve_host(host)); });
  // A future taken from a promise does not block when destroyed, so the return is prompt. Callers
  // see a late lookup as an empty list, which web_check_resolved_addrs refuses as a site not
  // found.
  if (answer.wait_for(limit) != std::future_status::ready) {
    return {};
  }
  return answer.get();
}

// One local or unreadable address refuses the whole list, even if the others are public.
storage::TextStatus web_check_resolved_addrs(const std::vector<std::string>& addresses) {
  if (addresses.empty()) {
    return refuse_link(texts::kSiteNotFound);
  }
  for (const auto& address : addresses) {
    const auto ip = core::parse_ip(address);
    if (!ip || core::ip_is_local(*ip)) {
      return refuse_link(texts::kHostPointsInside);
    }
  }
  return {};
}

std::expected<GuardedLink, GuardRefusal> guard_link(std::string_view text) {
  auto link = web_parse_url(text);
  if (!link) {
    return std::unexpected(GuardRefusal{GuardRefusal::Kind::parse, std::move(link.error())});
  }
  if (link->host.empty()) {
    return std::unexpected(GuardRefusal{GuardRefusal::Kind::parse, std::string(texts::kNoHost)});
  }
  std::vector<std::string> addresses;
  // An IP host needs no lookup; its own text becomes the single address and still goes through the
  // check below.
  if (link->ip) {
    addresses.push_back(link->host);
  } else {
    addresses = web_resolve_host(link->host, link->port);
  }
  if (auto checked = web_check_resolved_addrs(addresses); !checked) {
    return std::unexpected(GuardRefusal{GuardRefusal::Kind::addresses, std::move(checked.error())});
  }
  // The connection has to use these addresses: a fresh lookup of the name could give others that
  // were never checked.
  return GuardedLink{std::move(*link), std::move(addresses)};
}

}  // namespace zorvik::web
