#include "core/app_error.hpp"

#include "core/core_errors.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zorvik::core {
namespace {

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances, or returns
// U+FFFD and advances one byte on a malformed sequence.
char32_t decode_or_replacement(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int length = lead < 0x80           ? 1
               : (lead >> 5) == 0x6  ? 2
               : (lead >> 4) == 0xE  ? 3
               : (lead >> 3) == 0x1E ? 4
                                     : 0;
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  pos += length;
  return cp;
}

}  // namespace

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

bool AppError::operator==(const AppError& other) const {
  const auto same_literal = [](const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
  };
  return same_literal(code, other.code) && message == other.message && detail == other.detail &&
         hint == other.hint && same_literal(reason, other.reason);
}

std::string trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool seen = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char32_t cp = decode_or_replacement(text, pos);
    if (!is_unicode_space(cp)) {
      if (!seen) {
        begin = start;
        seen = true;
      }
      end = pos;
    }
  }
  return seen ? std::string(text.substr(begin, end - begin)) : std::string();
}

bool is_blank(std::string_view text) {
  return trim_unicode(text).empty();
}

namespace {

// A run of characters without white space longer than this is an echoed value, not wording.
constexpr std::size_t kMaxRunChars = 160;
constexpr std::size_t kRunHeadChars = 40;
constexpr std::size_t kRunTailChars = 20;
constexpr std::string_view kEllipsis = "…";

struct CodePoint {
  std::size_t at;  // byte offset
  char32_t value;
};

// The code point index whose byte offset is `byte` (one of them: every index's offset is).
std::size_t index_of(const std::vector<CodePoint>& points, std::size_t byte) {
  const auto found = std::ranges::lower_bound(points, byte, {}, &CodePoint::at);
  return static_cast<std::size_t>(found - points.begin());
}

// The first `index` characters of the run starting at `begin`, moved back to the start of a
// user-perceived character (a Thai vowel stays with its letter, an emoji sequence or a flag
// whole); a run that is one long cluster is cut at its code points.
std::size_t head_end(std::string_view text, const std::vector<CodePoint>& points, std::size_t begin,
                     std::size_t index) {
  const std::size_t cluster = grapheme_floor(text, points[index].at);
  return cluster > points[begin].at ? index_of(points, cluster) : index;
}

// Where the kept tail of a run ending at `end` starts, moved forward to the start of the next
// user-perceived character when `index` falls inside one that was cut away.
std::size_t tail_start(std::string_view text, const std::vector<CodePoint>& points,
                       std::size_t index, std::size_t end) {
  const std::size_t end_byte = end < points.size() ? points[end].at : text.size();
  const std::size_t cluster = grapheme_ceil(text, points[index].at);
  return cluster < end_byte ? index_of(points, cluster) : index;
}

}  // namespace

std::string cap_chars(std::string_view text, std::size_t max_chars) {
  std::string valid = utf8_lossy(text);
  std::vector<CodePoint> points;
  for (std::size_t i = 0; i < valid.size() && points.size() <= max_chars;) {
    const std::size_t at = i;
    points.push_back({at, next_code_point(valid, i)});
  }
  if (points.size() <= max_chars || max_chars == 0) {
    return valid;
  }
  // Keep max_chars - 1 characters, the cut moved back to the start of a cluster, and the "…".
  const std::size_t cut = head_end(valid, points, 0, max_chars - 1);
  valid.resize(points[cut].at);
  valid.append(kEllipsis);
  return valid;
}

std::string shorten_echoes(std::string_view text) {
  const std::string valid = utf8_lossy(text);
  std::vector<CodePoint> points;
  for (std::size_t i = 0; i < valid.size();) {
    const std::size_t at = i;
    points.push_back({at, next_code_point(valid, i)});
  }
  const auto byte_of = [&](std::size_t index) {
    return index < points.size() ? points[index].at : valid.size();
  };

  std::string out;
  const auto append = [&](std::size_t from, std::size_t to) {
    out.append(valid, byte_of(from), byte_of(to) - byte_of(from));
  };
  std::size_t i = 0;
  while (i < points.size()) {
    std::size_t end = i;
    const bool space = is_unicode_space(points[i].value);
    while (end < points.size() && is_unicode_space(points[end].value) == space) {
      ++end;
    }
    if (space || end - i <= kMaxRunChars) {
      append(i, end);
    } else {
      append(i, head_end(valid, points, i, i + kRunHeadChars));
      out.append(kEllipsis);
      append(tail_start(valid, points, end - kRunTailChars, end), end);
    }
    i = end;
  }
  // Still too long (a value with spaces in it): keep the start.
  return cap_chars(out, kMaxErrorMessageChars);
}

AppError app_error_new(const char* code, std::string message) {
  AppError error;
  error.code = code;
  error.message = shorten_echoes(message);
  return error;
}

AppError error_with_detail(AppError error, std::string detail) {
  if (!is_blank(detail)) {
    error.detail = cap_chars(detail, kMaxErrorDetailChars);
  }
  return error;
}

AppError app_error_io(std::string_view context, std::string os_error_text) {
  return error_with_detail(errors::io(context), std::move(os_error_text));
}

AppError app_error_io(std::string_view context, const std::error_code& error) {
  return app_error_io(context, error ? error.message() : std::string());
}

AppError app_error_io_boxed(std::string_view context, std::string failure) {
  return app_error_io(context, std::move(failure));
}

namespace {

// The code is a literal of the program, never null.
std::string_view code_of_error(const AppError& error) {
  return error.code;
}

}  // namespace

const record::Table& AppError::fields() {
  static constexpr record::Field kFields[] = {
      record::computed<&code_of_error>("code"),
      record::written<&AppError::message>("message"),
      record::written<&AppError::detail>("detail", record::Empty::omit),
      record::written<&AppError::hint>("hint", record::Empty::omit),
      record::written<&AppError::reason>("reason", record::Empty::omit),
  };
  static constexpr record::Table kTable{"AppError", kFields};
  return kTable;
}

nlohmann::ordered_json serialize_app_error(const AppError& error) {
  return record::write(error);
}

}  // namespace zorvik::core
