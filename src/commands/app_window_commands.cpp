#include "commands/app_window_commands.hpp"

#include "app/app_windows.hpp"
#include "app/help_window.hpp"
#include "app/pick_dialog_parent.hpp"
#include "core/breadcrumbs.hpp"
#include "core/current_executable.hpp"
#include "crash/collector_client.hpp"
#include "crash/crash_event.hpp"

#include <expected>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::app {

namespace {

struct PickDialogArgs {
  PickOptions opts;
  static constexpr auto fields() {
    return std::tuple(commands::arg::object("opts", &PickDialogArgs::opts));
  }
};

struct HelpWindowArgs {
  std::string kind;
  std::string url;
  static constexpr auto fields() {
    return std::tuple(commands::arg::text("kind", &HelpWindowArgs::kind),
                      commands::arg::path("url", &HelpWindowArgs::url));
  }
};

// The crashed child goes to the error collector as an error event; the outcome is not used.
void send_dialog_crash_event(const DialogCrashEvent& dialog) {
  crash::CrashEvent event =
      crash::crash_event_new(crash::EventLevel::error, dialog.source, dialog.message, dialog.trail);
  event.error_type = dialog.error_type;
  (void)crash::send_crash_event(event);
}

std::expected<std::optional<std::vector<std::string>>, std::string> pick_dialog(
    PickDialogArgs args) {
  const auto windows = app_windows();
  if (!windows) {
    return std::unexpected(std::string(kNoCallingWindow));
  }
  // The dialog belongs to the calling window, whatever owner the page named.
  args.opts.owner = windows->main_window_id();
  core::add_breadcrumb("dialog child start");
  PickRun run = [&]() -> PickRun {
    const auto executable = core::current_executable();
    if (!executable) {
      return std::unexpected("picker_unavailable:" + executable.error());
    }
    return run_dialog_child(*executable, args.opts);
  }();
  if (!run) {
    core::add_breadcrumb("dialog child " + run.error());
    if (auto event = dialog_crash_event(run.error(), core::crash_trail_snapshot())) {
      send_dialog_crash_event(*event);
    }
  }
  return run;
}

std::expected<void, std::string> help_window_open(const HelpWindowArgs& args) {
  const auto kind = parse_help_kind(args.kind);
  if (!kind) {
    // In the words of every argument that does not decode.
    return std::unexpected("invalid args `kind` for command `help_window_open`: " + kind.error());
  }
  if (auto checked = check_help_url(args.url, help_allowed_hosts()); !checked) {
    return checked;
  }
  // Checked on every call, also for an open window, so the page can offer its offline banner.
  if (!help_page_reachable(args.url)) {
    return std::unexpected(std::string("offline"));
  }
  const auto windows = app_windows();
  if (!windows) {
    return std::unexpected(std::string(kNoCallingWindow));
  }
  return windows->show_help(*kind, args.url);
}

}  // namespace

void register_app_window_commands(commands::CommandRegistry& registry) {
  registry.add_long<PickDialogArgs, std::optional<std::vector<std::string>>>("pick_dialog",
                                                                             pick_dialog);
  registry.add_long<HelpWindowArgs, void>("help_window_open", help_window_open);
}

}  // namespace zorvik::app
