/*
 * Turns bytes into escaped text one at a time. Each encoder copies the bytes of its own set and
 * hands the rest to one escape writer, so the two differ only in that set and in how a space is
 * written.
 */
#include "core/percent_encoding.hpp"

namespace zorvik::core {
namespace {

// Plain ranges, so the locale has no say; bytes from 0x80 up answer false.
bool is_alphanumeric_byte(unsigned char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9');
}

}  // namespace

void append_percent_escape(std::string& out, unsigned char byte) {
  static constexpr std::string_view kHex = "0123456789ABCDEF";
  out += '%';
  // High half first: "/" is 0x2F and gives "%2F".
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

std::string percent_encode(std::string_view bytes, std::string_view keep) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" is escaped too unless `keep` holds it, so encoding twice turns "%20" into "%2520".
    if (is_alphanumeric_byte(byte) || c == '-' || c == '.' || c == '_' || c == '~' ||
        keep.find(c) != std::string_view::npos) {
      out += c;
    } else {
      append_percent_escape(out, byte);
    }
  }
  return out;
}

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (is_alphanumeric_byte(byte) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += c;
    } else if (c == ' ') {
      out += '+';
    } else {
      append_percent_escape(out, byte);
    }
  }
  return out;
}

}  // namespace zorvik::core
