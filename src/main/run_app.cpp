#include "main/run_app.hpp"

#include "app/app_context.hpp"
#include "app/crash_start.hpp"
#include "app/shell_app_windows.hpp"
#include "app/shell_callbacks.hpp"
#include "app/start_up.hpp"
#include "commands/register_all.hpp"
#include "main/command_bridge.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace zorvik::main {

void run_app() {
  auto context = app::build_app_context_on_own_thread();
  if (!context) {
    std::fprintf(stderr, "%s\n", context.error().c_str());
    std::fflush(stderr);
    std::_Exit(kContextFailedStatus);
  }
  const std::string identifier = context->shell.identifier;

  app::start_app_data(identifier);

  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);

  shell::Builder builder;
  builder.plugin(shell::Plugin::updater)
      .plugin(shell::Plugin::process)
      .plugin(shell::Plugin::dialog)
      .plugin(shell::Plugin::opener)
      .invoke_handler(command_table_handler(std::move(table)))
      .setup(app::setup_app);
  auto application = builder.build(std::move(context->shell));
  if (!application) {
    const std::string message = "error while running Zorvik: " + application.error();
    // A start-up stop is a crash like any other: it leaves a panic file for the next start
    // (nothing is written when the crash session never started).
    (void)app::write_panic_file(message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  // The window commands reach the windows from now on; the app lives until the process ends.
  app::install_app_windows(app::shell_app_windows(**application));
  const int code =
      (*application)->run([](const shell::RunEvent& event) { app::handle_run_event(event); });
  // Worker threads and the web view's processes may still run: end without static clean-up.
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace zorvik::main
