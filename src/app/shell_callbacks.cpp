/*
 * Connects the shell's start-up and exit to the application's own steps. Set-up first fits the
 * main window to its monitor, then passes the folders the shell could name, together with its
 * event sink, to `setup_app_folders`. Run events are filtered so that only the final exit ends the
 * run.
 */
#include "app/shell_callbacks.hpp"

#include "app/setup_step.hpp"
#include "app/window_fit.hpp"

#include <filesystem>
#include <optional>

namespace zorvik::app {
namespace {

std::optional<std::filesystem::path> folder_or_none(
    const std::expected<std::filesystem::path, std::string>& folder) {
  // The error text is dropped here; an absent folder simply skips its steps.
  return folder ? std::optional(*folder) : std::nullopt;
}

}  // namespace

void fit_main_window_to_screen(shell::App& app) {
  shell::Window* window = app.window("main");
  if (window == nullptr) {
    return;
  }
  // The fit is judged by the configured size, not by the window's present one, so the entry is
  // looked up in the configuration.
  const shell::WindowConfig* entry = nullptr;
  for (const auto& candidate : app.config().windows) {
    if (candidate.label == "main") {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) {
    return;
  }
  auto monitor = window->current_monitor();
  if (!monitor) {
    monitor = window->primary_monitor();
  }
  if (!monitor) {
    return;
  }
  const auto fit = fit_main_window(WindowFitInput{
      .work_area_width = monitor->work_area_width,
      .work_area_height = monitor->work_area_height,
      .scale_factor = monitor->scale_factor,
      .width = entry->width,
      .height = entry->height,
      .min_width = entry->min_width.value_or(0),
      .min_height = entry->min_height.value_or(0),
  });
  if (fit) {
    // The minimum is lowered first, so that the configured one no longer applies when the window
    // is maximised.
    window->set_min_size(fit->min_width, fit->min_height);
    window->maximize();
  }
}

void setup_app(shell::App& app) {
  // One `try` covers both steps: an exception from the fitting skips the folder work too.
  try {
    fit_main_window_to_screen(app);
    setup_app_folders(
        AppFolders{
            .resources = folder_or_none(app.resource_dir()),
            .data = folder_or_none(app.data_dir()),
        },
        app.events());
  } catch (...) {
    // The setup never makes start-up fail.
  }
}

void handle_run_event(const shell::RunEvent& event, const ExitHandling& handling) {
  if (event.kind == shell::RunEventKind::exit) {
    end_app_run(handling);
  }
}

void handle_run_event(const shell::RunEvent& event) {
  if (event.kind == shell::RunEventKind::exit) {
    end_app_run();
  }
}

}  // namespace zorvik::app
