// Small definitions the page session, the request guard, steps and recordings share: the two
// layouts, the site scope a page session keeps to, origin texts and clock-based identifiers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
struct Words;
}  // namespace zorvik::core::record

namespace zorvik::screenrec {

enum class LayoutKind : std::uint8_t { desktop = 1, mobile };
core::record::Words record_words(LayoutKind);

struct RectF {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  static const core::record::Table& fields();  // a non-finite value is written as null
};

// The video geometry of a layout and the page viewport (CSS pixels) inside it.
struct RecordLayout {
  LayoutKind kind = LayoutKind::desktop;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t viewport_w = 0;
  std::uint32_t viewport_h = 0;
  double dpr = 1;
  RectF screen;
  RectF chrome;
  double radius = 0;
  bool mobile() const { return kind == LayoutKind::mobile; }
  // Written as a recording's timeline holds it (`viewportW`, `viewportH`).
  static const core::record::Table& fields();
};
const RecordLayout& record_layout(LayoutKind kind);

// The sites a page session may use: the start address's host (lower case, trailing dots and one
// leading "www." removed), extra origins, and whether writes reach the site (real mode).
struct SiteScope {
  std::string site;
  std::vector<std::string> extra_origins;
  bool real = false;
};

// "scheme://host[:port]", the port only when it is not the scheme's default; nothing when the
// address does not parse or has no host.
std::optional<std::string> origin_text(std::string_view url);

// The scheme a URL text begins with (a letter, then letters, digits, "+", "-" or "."), in lower
// case; nothing when it has none.
std::optional<std::string> leading_scheme(std::string_view url);

// The host of an address ("[::1]" bracketed), nothing when there is none.
std::optional<std::string> url_host(std::string_view url);

// The key a host is compared by: trailing dots removed, ASCII lower case, one leading "www."
// removed (from 4 bytes on).
std::string site_key(std::string_view host);

SiteScope build_site_scope(std::string_view start_url, const std::vector<std::string>& extra,
                           bool real);
bool scope_allows(const SiteScope& scope, std::string_view url);

// "<prefix>-<nanoseconds since 1970, lower-case hexadecimal>"; a multiple of 100 nanoseconds.
std::string timestamped_id(std::string_view prefix);

}  // namespace zorvik::screenrec
