/*
 * Reads the system clock in several units and holds two kinds of text helper. The clock functions
 * all end in `since_epoch`, which does the conversion and the clamping at zero.
 */
#include "core/clock.hpp"

namespace zorvik::core {
namespace {

template <typename Unit>
std::uint64_t since_epoch(std::chrono::system_clock::time_point time) {
  const auto count = std::chrono::duration_cast<Unit>(time.time_since_epoch()).count();
  // A negative count would wrap to a huge value when cast to unsigned, so it becomes 0.
  return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

}  // namespace

std::uint64_t now_unix_secs() {
  return since_epoch<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::uint64_t unix_millis(std::chrono::system_clock::time_point time) {
  // duration_cast truncates toward zero, which for times after 1970 is rounding down.
  return since_epoch<std::chrono::milliseconds>(time);
}

std::uint64_t unix_millis(std::filesystem::file_time_type time) {
  // File times may count from another epoch than the system clock, so they are converted before
  // the milliseconds are taken.
  return unix_millis(std::chrono::file_clock::to_sys(time));
}

std::uint64_t unix_millis_now() {
  return unix_millis(std::chrono::system_clock::now());
}

std::uint64_t unix_micros_now() {
  return since_epoch<std::chrono::microseconds>(std::chrono::system_clock::now());
}

std::uint64_t unix_nanos_now() {
  return since_epoch<std::chrono::nanoseconds>(std::chrono::system_clock::now());
}

std::string to_hex(std::span<const unsigned char> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    // High half first: 0x2F gives "2f".
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  // Viewed as unsigned, because a plain char of 0x80 or more may be negative and would index
  // outside the digits.
  return to_hex(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::string strip_verbatim_prefix(std::string_view path) {
  constexpr std::string_view kUnc = "\\\\?\\UNC\\";
  constexpr std::string_view kVerbatim = "\\\\?\\";
  // Tested first because the shorter prefix matches these paths too: `\\?\UNC\host\dir` becomes
  // `\\host\dir`, while `\\?\C:\dir` becomes `C:\dir`.
  if (path.starts_with(kUnc)) {
    return "\\\\" + std::string(path.substr(kUnc.size()));
  }
  if (path.starts_with(kVerbatim)) {
    return std::string(path.substr(kVerbatim.size()));
  }
  return std::string(path);
}

}  // namespace zorvik::core
