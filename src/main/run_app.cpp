#include "main/run_app.hpp"

#include "app/app_context.hpp"
#include "app/data_folder_lock.hpp"
#include "app/shell_app_windows.hpp"
#include "app/shell_callbacks.hpp"
#include "app/start_up.hpp"
#include "commands/register_all.hpp"
#include "core/data_folder.hpp"
#include "crash/panic_file.hpp"
#include "main/command_bridge.hpp"
#include "shell/single_instance.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <source_location>
#include <string>

namespace zorvik::main {
namespace {

[[noreturn]] void stop_start_up(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(nullptr);
  std::_Exit(status);
}

// One run per data folder on the desktop session: a start whose folder already has a run
// raises that run's window and ends here, before it touches the folder. Without a display the
// shell stops the start later with the same answer (the display is opened once for both), as it
// always has; without a session bus the folder's lock decides alone.
std::shared_ptr<shell::SingleInstance> claim_data_folder(const shell::ShellConfig& config) {
  const auto base = core::data_base_folder();
  if (!base) {
    return nullptr;
  }
  auto claim = shell::SingleInstance::claim(
      config, shell::application_id_for(config.identifier, *base / config.identifier));
  if (!claim) {
    if (!claim.error().starts_with(shell::kNoDisplay)) {
      std::fprintf(stderr, "zorvik: %s; only the data folder's lock keeps runs apart\n",
                   claim.error().c_str());
    }
    return nullptr;
  }
  if ((*claim)->role() == shell::InstanceRole::handed_over) {
    stop_start_up("zorvik: Zorvik is already open on this data folder; its window was raised",
                  EXIT_SUCCESS);
  }
  return std::move(*claim);
}

}  // namespace

void run_app() {
  auto context = app::build_app_context_on_own_thread();
  if (!context) {
    stop_start_up(context.error(), kContextFailedStatus);
  }
  const std::string identifier = context->shell.identifier;

  auto instance = claim_data_folder(context->shell);

  const auto data_folder = app::prepare_app_data_folder(identifier);
  // Held until the process ends: the descriptor is never closed.
  std::optional<app::DataFolderLock> lock;
  if (data_folder) {
    auto locked = app::DataFolderLock::acquire(*data_folder);
    if (locked) {
      lock.emplace(std::move(*locked));
    } else if (locked.error().held_elsewhere) {
      // Before the crash session: the run that holds the folder keeps its own marker.
      stop_start_up("error while running Zorvik: " + locked.error().message, EXIT_FAILURE);
    } else {
      // A folder that cannot hold the lock fails the run's own writes soon enough, with the
      // messages the page shows; the start is not the place to stop for it.
      std::fprintf(stderr, "zorvik: %s\n", locked.error().message.c_str());
    }
  }
  app::start_app_session(data_folder, identifier);

  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);

  shell::Builder builder;
  builder.plugin(shell::Plugin::updater)
      .plugin(shell::Plugin::process)
      .plugin(shell::Plugin::dialog)
      .plugin(shell::Plugin::opener)
      .invoke_handler(command_table_handler(std::move(table)))
      .setup(app::setup_app)
      .single_instance(std::move(instance));
  auto application = builder.build(std::move(context->shell));
  if (!application) {
    const std::string message = "error while running Zorvik: " + application.error();
    // A start-up stop is a crash like any other: it leaves a panic file for the next start
    // (nothing is written when the crash session never started).
    (void)crash::write_panic_file(
        {message, crash::source_location_text(std::source_location::current())});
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
