// The application's hooks into the shell: the setup step, run once after the shell has created
// the main window (the window fitted to small screens, then the windowless work of
// setup_step.hpp), and the run-event handler, which ends the run (exit_handler.hpp) on the final
// exit event and ignores every other event, including the request to exit.
#pragma once

#include "app/exit_handler.hpp"
#include "shell/shell.hpp"

namespace zorvik::app {

// Every failure inside it is ignored; it never stops start-up.
void setup_app(shell::App& app);

// When the monitor's work area cannot hold the main window as configured: its minimum size
// shrinks to what fits and it is maximised (window_fit.hpp).
void fit_main_window_to_screen(shell::App& app);

// What the shell calls for every run event.
void handle_run_event(const shell::RunEvent& event, const ExitHandling& handling);
void handle_run_event(const shell::RunEvent& event);

}  // namespace zorvik::app
