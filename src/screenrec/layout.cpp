#include "screenrec/layout.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/clock.hpp"
#include "core/http_url.hpp"
#include "core/record.hpp"
#include "web/web_guard.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace zorvik::screenrec {
namespace {

constexpr std::array<std::string_view, 2> kLayoutWords = {"desktop", "mobile"};

}  // namespace

core::record::Words record_words(LayoutKind) {
  return {kLayoutWords, 1};
}

const core::record::Table& RectF::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RectF::x>("x"),
      record::written<&RectF::y>("y"),
      record::written<&RectF::w>("w"),
      record::written<&RectF::h>("h"),
  };
  static constexpr record::Table kTable{"RectF", kFields};
  return kTable;
}

const core::record::Table& RecordLayout::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RecordLayout::kind>("kind"),
      record::written<&RecordLayout::width>("width"),
      record::written<&RecordLayout::height>("height"),
      record::written<&RecordLayout::viewport_w>("viewportW"),
      record::written<&RecordLayout::viewport_h>("viewportH"),
      record::written<&RecordLayout::dpr>("dpr"),
      record::written<&RecordLayout::screen>("screen"),
      record::written<&RecordLayout::chrome>("chrome"),
      record::written<&RecordLayout::radius>("radius"),
  };
  static constexpr record::Table kTable{"RecordLayout", kFields};
  return kTable;
}

const RecordLayout& record_layout(LayoutKind kind) {
  static const RecordLayout kDesktop{
      LayoutKind::desktop,       1920, 1080, 1280, 720, 1.2, RectF{192, 76, 1536, 864},
      RectF{192, 36, 1536, 904}, 14};
  static const RecordLayout kMobile{
      LayoutKind::mobile,         1080, 1920, 390, 844, 2.0, RectF{220, 180, 640, 1386},
      RectF{204, 164, 672, 1418}, 56};
  return kind == LayoutKind::mobile ? kMobile : kDesktop;
}

std::optional<std::string> leading_scheme(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::nullopt;
  }
  const auto scheme = url.substr(0, colon);
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!letter(scheme.front())) {
    return std::nullopt;
  }
  for (const char c : scheme) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
      return std::nullopt;
    }
  }
  return core::ascii_lower(scheme);
}

std::optional<std::string> url_host(std::string_view url) {
  const auto parts = core::http::parse_url(url, core::http::UrlSchemes::any);
  if (!parts || parts->host.empty()) {
    return std::nullopt;
  }
  return parts->host;
}

std::optional<std::string> origin_text(std::string_view url) {
  const auto parts = core::http::parse_url(url, core::http::UrlSchemes::any);
  if (!parts || parts->host.empty()) {
    return std::nullopt;
  }
  std::string origin = parts->scheme + "://" + parts->host;
  if (parts->port) {
    origin += ":" + *parts->port;
  }
  return origin;
}

std::string site_key(std::string_view host) {
  while (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
  }
  std::string key = core::ascii_lower(host);
  if (key.size() >= 4 && key.starts_with("www.")) {
    key.erase(0, 4);
  }
  return key;
}

SiteScope build_site_scope(std::string_view start_url, const std::vector<std::string>& extra,
                           bool real) {
  SiteScope scope;
  scope.site = site_key(url_host(start_url).value_or(""));
  for (const auto& entry : extra) {
    const std::string trimmed = core::trim_unicode(entry);
    const auto parts = core::http::parse_url(trimmed, core::http::UrlSchemes::any);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https") ||
        !web::web_check_url(trimmed)) {
      continue;
    }
    if (auto origin = origin_text(trimmed)) {
      scope.extra_origins.push_back(std::move(*origin));
    }
  }
  scope.real = real;
  return scope;
}

bool scope_allows(const SiteScope& scope, std::string_view url) {
  const auto host = url_host(url);
  if (!host) {
    return false;
  }
  const std::string key = site_key(*host);
  if (!scope.site.empty() && (key == scope.site || key.ends_with("." + scope.site))) {
    return true;
  }
  const auto origin = origin_text(url);
  return origin && std::ranges::find(scope.extra_origins, *origin) != scope.extra_origins.end();
}

std::string timestamped_id(std::string_view prefix) {
  // Kept to the 100-nanosecond steps the identifiers have always had.
  const std::uint64_t nanos = core::unix_nanos_now() / 100 * 100;
  return fmt::format("{}-{:x}", prefix, nanos);
}

}  // namespace zorvik::screenrec
