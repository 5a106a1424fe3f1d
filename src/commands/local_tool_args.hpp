// The one argument of the commands that act on a local agent: its id ("claude", "codex").
#pragma once

#include "commands/args.hpp"

#include <string>
#include <tuple>

namespace zorvik::ai {

struct LocalToolArgs {
  std::string tool;
  static constexpr auto fields() {
    return std::tuple(commands::arg::text("tool", &LocalToolArgs::tool));
  }
};

}  // namespace zorvik::ai
