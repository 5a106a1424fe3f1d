// The shared clocks and small text helpers. All clocks read the precise system clock and
// answer 0 for a time before 1970.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zorvik::core {

std::uint64_t now_unix_secs();
std::uint64_t unix_millis(std::chrono::system_clock::time_point time);
std::uint64_t unix_millis(std::filesystem::file_time_type time);
std::uint64_t unix_millis_now();
std::uint64_t unix_micros_now();
std::uint64_t unix_nanos_now();

// Each byte as two lower-case hexadecimal digits.
std::string to_hex(std::span<const unsigned char> bytes);
std::string to_hex(std::string_view bytes);

// Removes a Windows verbatim prefix (`\\?\UNC\` becomes `\\`, `\\?\` is dropped); paths on this
// platform never carry one, so they come back unchanged.
std::string strip_verbatim_prefix(std::string_view path);

}  // namespace zorvik::core
