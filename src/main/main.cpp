// The executable's only entry: chooses this process's role from its command line before
// anything else happens.
#include "app/mcp_bridge_entry.hpp"
#include "app/pick_dialog_child.hpp"
#include "app/process_role.hpp"
#include "core/heap_release.hpp"
#include "crash/crash_client.hpp"
#include "crash/native_reporter.hpp"
#include "main/run_app.hpp"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  // Before any thread starts: a few allocator arenas shared by every thread (core/heap_release).
  zorvik::core::bound_allocator_arenas();
  // The crash reporter child: started by the application with its socket variable set.
  if (zorvik::crash::is_crash_reporter_process()) {
    const int status = zorvik::crash::run_crash_reporter();
    std::fflush(nullptr);
    std::_Exit(status);
  }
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
  zorvik::crash::crash_reporting_init();
  zorvik::main::run_app();
}
