/*
 * Converts bytes to base64 text and back, with a strict and a lenient reader. Encoding goes
 * through OpenSSL, and the URL-safe form is the padded result rewritten. Both decoders share one
 * digit table built at compile time and gather six bits per digit. The strict one works in groups
 * of four and checks the tail, while the lenient one emits a byte as soon as eight bits are there.
 */
#include "core/base64.hpp"

#include <openssl/evp.h>

#include <array>
#include <cstdint>

namespace zorvik::core {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Indexed by the unsigned byte, so bytes above 127 stay in range; -1 marks what is no digit, "="
// included.
constexpr std::array<int, 256> digit_values() {
  std::array<int, 256> values{};
  values.fill(-1);
  for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
    values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int>(i);
  }
  return values;
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  if (!bytes.empty()) {
    // OpenSSL also writes a NUL after the last digit, which lands on the string's own terminator.
    const int written = ::EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                          reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
  }
  return out;
}

std::string base64url_encode_unpadded(std::string_view bytes) {
  std::string out = base64_encode(bytes);
  while (!out.empty() && out.back() == '=') {
    out.pop_back();
  }
  for (char& c : out) {
    if (c == '+') {
      c = '-';
    } else if (c == '/') {
      c = '_';
    }
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  // OpenSSL's block decoder skips white space at the ends and ignores stray bits, so the
  // decoder is written out here.
  static constexpr auto kValues = digit_values();
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  if (text.ends_with("==")) {
    padding = 2;
  } else if (text.ends_with('=')) {
    padding = 1;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int value = 0;
  // At most two "=" are taken off, so "====" still leaves "==" to the loop, which refuses it.
  const std::size_t digits = text.size() - padding;
  for (std::size_t i = 0; i < digits; ++i) {
    value = kValues[static_cast<unsigned char>(text[i])];
    if (value < 0) {
      return std::nullopt;  // "=" inside the text lands here too
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    if (i % 4 == 3) {
      out.push_back(static_cast<char>(bits >> 16));
      out.push_back(static_cast<char>(bits >> 8));
      out.push_back(static_cast<char>(bits));
      bits = 0;
    }
  }
  // The last group: two digits carry one byte and four spare bits, three carry two bytes and two
  // spare bits; a set spare bit means the text was not made by a standard encoder.
  if (padding == 2) {
    // `value` still holds the last digit: "TQ==" ends in 16 and gives "M", while "TR==" ends in 17
    // and is refused.
    if ((value & 0x0F) != 0) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(bits >> 4));
  } else if (padding == 1) {
    if ((value & 0x03) != 0) {
      return std::nullopt;
    }
    out.push_back(static_cast<char>(bits >> 10));
    out.push_back(static_cast<char>(bits >> 2));
  }
  return out;
}

std::optional<std::string> base64_decode_lenient(std::string_view text) {
  static constexpr auto kValues = digit_values();
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t bits = 0;
  // Bits read but not yet written, 0 to 6 between digits. `bits` needs no reset: older bits shift
  // out at the top and the mask hides the rest.
  int pending = 0;
  for (const char c : text) {
    int value = kValues[static_cast<unsigned char>(c)];
    if (c == '-') {
      value = 62;
    } else if (c == '_') {
      value = 63;
    } else if (c == '\n' || c == '\r' || c == ' ' || c == '=') {
      continue;
    }
    if (value < 0) {
      return std::nullopt;
    }
    bits = (bits << 6) | static_cast<std::uint32_t>(value);
    pending += 6;
    if (pending >= 8) {
      pending -= 8;
      out.push_back(static_cast<char>((bits >> pending) & 0xFFu));
    }
  }
  return out;
}

}  // namespace zorvik::core
