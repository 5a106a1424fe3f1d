/*
 * Runs one agent command through the platform layer, passes a finished run on as it is and maps
 * each kind of failure to an AI error kind.
 */
#include "ai/local/cli_process.hpp"

#include <utility>

namespace zorvik::ai::local {

aicore::AiKindResult<CliRunOutput> run_cli_process(CliRunInput input) {
  auto run = platform::run_cli_command(std::move(input));
  if (run) {
    return std::move(*run);
  }
  switch (run.error().kind) {
    case platform::CliRunFailure::Kind::not_installed:
      return std::unexpected(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::not_installed));
    case platform::CliRunFailure::Kind::cancelled:
      return std::unexpected(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::cancelled));
    case platform::CliRunFailure::Kind::cannot_start:
      // Leaves the switch for the return below, which keeps the platform's own text.
      break;
  }
  return std::unexpected(aicore::AiErrorKind::internal(std::move(run.error().text)));
}

}  // namespace zorvik::ai::local
