#include "core/app_error.hpp"

#include "core/core_errors.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstring>

namespace zorvik::core {
namespace {

// Decodes one UTF-8 sequence at `pos`; returns the code point and advances, or returns
// U+FFFD and advances one byte on a malformed sequence.
char32_t next_code_point(std::string_view text, std::size_t& pos) {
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
    const char32_t cp = next_code_point(text, pos);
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

AppError app_error_new(const char* code, std::string message) {
  AppError error;
  error.code = code;
  error.message = std::move(message);
  return error;
}

AppError error_with_detail(AppError error, std::string detail) {
  if (!is_blank(detail)) {
    error.detail = std::move(detail);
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
