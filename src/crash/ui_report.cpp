/*
 * Converts a front end report into a crash event and sends it with the current breadcrumb trail.
 * The kind picks one of two event shapes, a log entry for a failed job or an error for a page, and
 * the route is added to either afterwards.
 */
#include "crash/ui_report.hpp"

#include "core/app_error.hpp"
#include "core/breadcrumbs.hpp"
#include "crash/collector_client.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::crash {

const core::record::Table& UiReport::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&UiReport::kind>("kind"),
      record::optional<&UiReport::name>("name", record::Empty::omit),
      record::required<&UiReport::message>("message"),
      record::optional<&UiReport::stack>("stack", record::Empty::omit),
      record::optional<&UiReport::component_stack>("componentStack", record::Empty::omit),
      record::optional<&UiReport::route>("route", record::Empty::omit),
      record::optional<&UiReport::job_kind>("jobKind", record::Empty::omit),
      record::optional<&UiReport::code>("code", record::Empty::omit),
      record::optional<&UiReport::reason>("reason", record::Empty::omit),
      record::optional<&UiReport::detail>("detail", record::Empty::omit),
  };
  static constexpr record::Table kTable{"UiReport", kFields};
  return kTable;
}

CrashEvent ui_report_event(const UiReport& report, std::vector<std::string> trail) {
  CrashEvent event;
  if (report.kind == "job") {
    const std::string job_kind = report.job_kind.value_or("job");
    const std::string code = report.code.value_or("internal");
    // Kind "export", code "timeout" and reason "60 s" give "export failed: timeout (60 s)". With
    // all three missing the text is "job failed: internal". The report's own message is not used
    // for jobs.
    std::string message = job_kind + " failed: " + code;
    if (report.reason) {
      message += " (" + *report.reason + ")";
    }
    // The whole event is replaced here, so tags and stack trace have to be set after this call.
    event =
        crash_event_new(EventLevel::log, "job:" + job_kind, std::move(message), std::move(trail));
    event.tags = {"code:" + code};
    event.stack_trace = report.detail;
  } else {
    event = crash_event_new(EventLevel::error, "ui", report.message, std::move(trail));
    event.error_type = report.name.value_or("Error");
    std::string stack = report.stack.value_or("");
    if (report.component_stack) {
      stack += "\n\nComponent stack:\n" + *report.component_stack;
    }
    // A stack of nothing but white space leaves the stack trace unset. Trimming serves only this
    // test; the stored text keeps its line breaks, including the two before "Component stack:"
    // when there was no page stack.
    if (!core::trim_unicode(stack).empty()) {
      event.stack_trace = std::move(stack);
    }
    event.tags = {report.kind};
  }
  // Placed after both branches because each assigns a new event, which would discard data added
  // earlier.
  if (report.route) {
    event.data["route"] = *report.route;
  }
  return event;
}

bool send_ui_report(const UiReport& report) {
  return send_crash_event(ui_report_event(report, core::crash_trail_snapshot())).delivered();
}

}  // namespace zorvik::crash
