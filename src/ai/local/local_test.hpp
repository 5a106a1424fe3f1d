// The settings screen's connection test of a local agent: one tiny turn with the model the
// settings would use for a task role, timed, answered as a verdict the screen shows unchanged.
// Failures of the agent are answers; only bad arguments and an unreadable settings folder refuse.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai::local {

struct LocalTestResult {
  bool ok = false;
  std::string code;
  std::string message;
  std::uint64_t ms = 0;

  // {ok, code, message, ms}.
  static const core::record::Table& fields();
};

// Blocking (up to 120 seconds). The error is the plain refusal text.
std::expected<LocalTestResult, std::string> local_test(std::string_view tool,
                                                       const std::optional<std::string>& role);

// The verdict of a reply: "<name> (<model>) ตอบว่า "<reply>" ใช้เวลา <s.s> วินาที".
std::string test_answer_message(std::string_view display_name, std::string_view model,
                                std::string_view reply, std::uint64_t ms);

}  // namespace zorvik::ai::local
