/*
 * Counts physical cores by collecting distinct package and core numbers from the processor list,
 * so that threads sharing a core count once. cpu_core_count gathers the inputs and
 * cpu_core_count_from does the counting on plain text.
 */
#include "platform/cpu_cores.hpp"

#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace zorvik::platform {
namespace {

// The number after the colon when the line's whole field name is `name`; a longer name that merely
// starts with it is refused.
std::optional<unsigned> field_number(const std::string& line, std::string_view name) {
  if (!line.starts_with(name)) {
    return std::nullopt;
  }
  const auto colon = line.find(':');
  // The name is followed only by tabs or spaces before the colon ("core id\t\t: 3").
  if (colon == std::string::npos || line.find_first_not_of(" \t", name.size()) != colon) {
    return std::nullopt;
  }
  std::istringstream value(line.substr(colon + 1));
  unsigned number = 0;
  if (value >> number) {
    return number;
  }
  return std::nullopt;
}

}  // namespace

// Blocks with (physical id, core id) of (0, 0), (0, 0), (0, 1) and (0, 1) are four threads and
// give 2.
unsigned cpu_core_count_from(std::string_view cpuinfo, unsigned hardware_threads) {
  std::set<std::pair<unsigned, unsigned>> cores;
  // Plain values rather than optionals: a block without "physical id" counts as package 0.
  unsigned physical = 0;
  unsigned core = 0;
  bool has_core = false;
  const auto end_block = [&] {
    // A block without a "core id" adds nothing; otherwise it would be counted as core 0.
    if (has_core) {
      cores.emplace(physical, core);
    }
    physical = 0;
    core = 0;
    has_core = false;
  };
  std::istringstream lines{std::string(cpuinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) {
      end_block();
    } else if (const auto value = field_number(line, "physical id")) {
      physical = *value;
    } else if (const auto number = field_number(line, "core id")) {
      core = *number;
      has_core = true;
    }
  }
  // The text may end without a blank line, so the last block is closed here. After a blank line
  // this adds nothing.
  end_block();
  if (!cores.empty()) {
    return static_cast<unsigned>(cores.size());
  }
  return hardware_threads != 0 ? hardware_threads : 4;
}

unsigned cpu_core_count() {
  // If the file cannot be opened the text stays empty, and the count falls back to the hardware
  // threads.
  std::ifstream file("/proc/cpuinfo", std::ios::binary);
  std::stringstream text;
  if (file) {
    text << file.rdbuf();
  }
  return cpu_core_count_from(text.str(), std::thread::hardware_concurrency());
}

}  // namespace zorvik::platform
