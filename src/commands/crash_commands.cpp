#include "commands/crash_commands.hpp"

#include "commands/args.hpp"
#include "commands/ordered_work.hpp"
#include "core/breadcrumbs.hpp"
#include "crash/crash_settings.hpp"
#include "crash/diagnostics.hpp"
#include "crash/ui_report.hpp"

#include <expected>
#include <string>
#include <tuple>

namespace zorvik::crash {

namespace {

using commands::NoArgs;

struct SetEnabledArgs {
  bool enabled = false;
  static constexpr auto fields() {
    return std::tuple(commands::arg::boolean("enabled", &SetEnabledArgs::enabled));
  }
};

// The line goes to the session marker and to the reporter child, whose C strings would end at
// a U+0000: the dispatch refuses one, as it does for every path.
struct BreadcrumbArgs {
  std::string text;
  static constexpr auto fields() {
    return std::tuple(commands::arg::path("text", &BreadcrumbArgs::text));
  }
};

struct ReportArgs {
  UiReport report;
  static constexpr auto fields() {
    return std::tuple(commands::arg::object("report", &ReportArgs::report));
  }
};

struct DiagnosticsArgs {
  std::string note;
  static constexpr auto fields() {
    return std::tuple(commands::arg::text("note", &DiagnosticsArgs::note));
  }
};

// Every breadcrumb rewrites the session marker, so the work leaves the main thread; one key
// keeps the lines in the order the page sent them.
commands::WorkKey breadcrumb_key(const BreadcrumbArgs&) {
  return commands::WorkKey{.group = "crash_trail", .item = "trail", .read_only = false};
}

void crash_breadcrumb(const BreadcrumbArgs& args) {
  core::add_breadcrumb(args.text);
}

bool crash_report(const ReportArgs& args) {
  return send_ui_report(args.report);
}

DiagnosticsReport crash_diagnostics_preview() {
  return build_diagnostics_report();
}

std::expected<std::string, std::string> crash_send_diagnostics(const DiagnosticsArgs& args) {
  return send_diagnostics(args.note);
}

}  // namespace

void register_crash_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, CrashSettingsReply>("crash_settings", crash_settings_reply);
  registry.add_quick<SetEnabledArgs, CrashSettingsReply>(
      "crash_set_enabled",
      [](const SetEnabledArgs& args) { return set_crash_reporting_enabled(args.enabled); });
  registry.add_quick_off_thread<BreadcrumbArgs, void>("crash_breadcrumb", crash_breadcrumb,
                                                      breadcrumb_key);
  registry.add_long<ReportArgs, bool>("crash_report", crash_report);
  registry.add_long<NoArgs, DiagnosticsReport>("crash_diagnostics_preview",
                                               crash_diagnostics_preview);
  registry.add_long<DiagnosticsArgs, std::string>("crash_send_diagnostics", crash_send_diagnostics);
}

}  // namespace zorvik::crash
