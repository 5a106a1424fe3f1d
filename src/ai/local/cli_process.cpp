#include "ai/local/cli_process.hpp"

#include <utility>

namespace zorvik::ai::local {

AiKindResult<CliRunOutput> run_cli_process(CliRunInput input) {
  auto run = platform::run_cli_command(std::move(input));
  if (run) {
    return std::move(*run);
  }
  switch (run.error().kind) {
    case platform::CliRunFailure::Kind::not_installed:
      return std::unexpected(AiErrorKind::of(AiErrorKind::Type::not_installed));
    case platform::CliRunFailure::Kind::cancelled:
      return std::unexpected(AiErrorKind::of(AiErrorKind::Type::cancelled));
    case platform::CliRunFailure::Kind::cannot_start:
      break;
  }
  return std::unexpected(AiErrorKind::internal(std::move(run.error().text)));
}

}  // namespace zorvik::ai::local
