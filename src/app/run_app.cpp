#include "app/run_app.hpp"

#include "app/app_context.hpp"
#include "app/command_bridge.hpp"
#include "app/crash_start.hpp"
#include "app/data_folder_migration.hpp"
#include "app/exit_handler.hpp"
#include "app/leftover_files.hpp"
#include "app/setup_step.hpp"
#include "app/shell_app_windows.hpp"
#include "commands/register_all.hpp"
#include "shell/paths.hpp"
#include "storage/data_dir.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace zorvik::app {

void run_app() {
  auto context = build_app_context_on_own_thread();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    std::fflush(stderr);
    std::_Exit(kContextFailedStatus);
  }
  const std::string identifier = context->shell.identifier;

  // Before anything touches the data folder; a build under another identifier has no former
  // folder to carry over.
  if (identifier == kCurrentIdentifier) {
    migrate_data_folder();
  }

  if (const auto roaming = shell::roaming_data_folder()) {
    // The data folder is the user's alone (0700) when start-up is the first to create it.
    (void)storage::create_folder_all(*roaming / identifier);
    start_crash_session(*roaming / identifier, identifier);
  }
  start_leftover_temp_sweep();

  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);

  shell::Builder builder;
  builder.plugin(shell::Plugin::updater)
      .plugin(shell::Plugin::process)
      .plugin(shell::Plugin::dialog)
      .plugin(shell::Plugin::opener)
      .invoke_handler(command_table_handler(std::move(table)))
      .setup(setup_app);
  auto app = builder.build(std::move(context->shell));
  if (!app) {
    const std::string message = "error while running Zorvik: " + app.error();
    // A start-up stop is a crash like any other: it leaves a panic file for the next start
    // (nothing is written when the crash session never started).
    (void)write_panic_file(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  // The window commands reach the windows from now on; the app lives until the process ends.
  install_app_windows(shell_app_windows(**app));
  const int code = (*app)->run([](const shell::RunEvent& event) { handle_run_event(event); });
  // Worker threads and the web view's processes may still run: end without static clean-up.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace zorvik::app
