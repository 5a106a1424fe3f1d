// The executable's only entry: chooses this process's role from its command line before
// anything else happens.
#include "app/crash_start.hpp"
#include "app/mcp_bridge_entry.hpp"
#include "app/pick_dialog_child.hpp"
#include "app/process_role.hpp"
#include "main/run_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  std::vector<std::string_view> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  if (!arguments.empty() && arguments.front() == zorvik::app::kPickDialogSwitch) {
    const int status = zorvik::app::run_dialog_child();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (zorvik::app::mcp_stdio_bridge(arguments)) {
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
  }
  zorvik::app::crash_reporting_init();
  zorvik::main::run_app();
}
