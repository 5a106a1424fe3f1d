/*
 * Walks UTF-8 text by code point to count, cut and tidy it, and builds queries, error details,
 * titles and clamped integers for the catalogue clients. The counting, cutting and collapsing
 * functions all step through next_char, which keeps the byte index inside the text. The functions
 * hold no state between calls, so they can be used in whatever order suits.
 */
#include "catalogue/stock_text.hpp"

#include "core/ascii_text.hpp"
#include "core/http_url.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::catalogue {
namespace {

constexpr std::size_t kReplyDetailChars = 300;

// The next code point of `text` from byte `i`; U+FFFD for a sequence cut short by the end.
char32_t next_char(std::string_view text, std::size_t& i) {
  const char32_t cp = core::next_code_point(text, i);
  // A final lead byte can promise more bytes than remain; pulling the index back means it never
  // leaves here past the end.
  if (i > text.size()) {
    i = text.size();
    return U'\uFFFD';
  }
  return cp;
}

}  // namespace

std::string first_chars(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t count = 0; i < text.size() && count < max_chars; ++count) {
    next_char(text, i);
  }
  return std::string(text.substr(0, i));
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    next_char(text, i);
  }
  return count;
}

std::string collapse_white_space(std::string_view text) {
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t cp = next_char(text, i);
    if (core::is_unicode_space(cp)) {
      // The gap is noted only once something has been written, and a space is added only before
      // the next visible character, so " a \t b " becomes "a b" with nothing at either end.
      gap = !out.empty();
      continue;
    }
    if (gap) {
      out += ' ';
      gap = false;
    }
    out.append(text.substr(start, i - start));
  }
  return out;
}

std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Bytes of multi-byte characters lie outside a to z and pass unchanged, so the length stays
    // the same.
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

std::string form_query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) {
      out += '&';
    }
    // Each part is encoded by itself, so an "&" or "=" inside a value cannot be taken for a
    // separator.
    out += form_encode(name);
    out += '=';
    out += form_encode(value);
  }
  return out;
}

std::string reply_detail(int status, std::string_view body) {
  return fmt::format("HTTP {}: {}", status, first_chars(body, kReplyDetailChars));
}

core::AppError catalogue_error(const char* code, std::string_view message, std::string detail) {
  return core::error_with_detail(core::app_error_new(code, std::string(message)),
                                 std::move(detail));
}

std::string title_from_page_url(std::string_view url) {
  if (!core::http::parse_url(url)) {
    return {};
  }
  // The parser has vouched for the address; its path runs from the first "/" after the
  // authority to the query or fragment.
  std::string_view rest = url.substr(url.find("://") + 3);
  const auto path_start = rest.find_first_of("/?#");
  std::string_view path = path_start == std::string_view::npos || rest[path_start] != '/'
                              ? ""
                              : rest.substr(path_start);
  path = path.substr(0, path.find_first_of("?#"));
  while (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  // For an empty path rfind gives npos, and npos + 1 wraps to 0, so the segment is empty too.
  const std::string_view segment = path.substr(path.rfind('/') + 1);
  std::string title;
  std::size_t start = 0;
  // The last piece ends at segment.size(), and end + 1 then passes it and stops the loop.
  // "red-car-1234" is cut into "red", "car" and "1234" and gives "red car".
  while (start <= segment.size()) {
    const auto end = std::min(segment.find('-', start), segment.size());
    const std::string_view piece = segment.substr(start, end - start);
    const bool digits_only =
        std::ranges::all_of(piece, [](char c) { return c >= '0' && c <= '9'; });
    if (!piece.empty() && !digits_only) {
      if (!title.empty()) {
        title += ' ';
      }
      title += piece;
    }
    start = end + 1;
  }
  return title;
}

std::uint32_t scaled_u32(double value, double scale) {
  const double scaled = std::round(value * scale);  // halves away from zero
  // The negated test also catches NaN, which compares false with everything, and turns it into 0.
  if (!(scaled > 0)) {
    return 0;
  }
  // Checked before the cast, because converting a double outside the target's range is undefined
  // behaviour.
  if (scaled >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(scaled);
}

}  // namespace zorvik::catalogue
