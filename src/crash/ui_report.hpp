// Reports of the front end: a page error, or a failed job, turned into a crash event and sent.
#pragma once

#include "core/record.hpp"
#include "crash/crash_event.hpp"

#include <optional>
#include <string>
#include <vector>

namespace zorvik::crash {

// The `report` argument of `crash_report`; unknown members are ignored.
struct UiReport {
  std::string kind;  // a page error kind, or "job"
  std::optional<std::string> name;
  std::string message;
  std::optional<std::string> stack;
  std::optional<std::string> component_stack;
  std::optional<std::string> route;
  std::optional<std::string> job_kind;
  std::optional<std::string> code;
  std::optional<std::string> reason;
  std::optional<std::string> detail;

  // `kind` and `message` are required.
  static const core::record::Table& fields();
};

// A failed job ("job"): a log event "<job kind> failed: <code>[ (<reason>)]" from
// "job:<job kind>", tagged "code:<code>", its detail as the stack trace. Anything else: an error
// event from "ui" with the report's message, its name (else "Error") as the error type, the stack
// and the component stack as the stack trace, tagged with the kind. The route, when given, is a
// data entry. `trail` is the breadcrumb trail to carry.
CrashEvent ui_report_event(const UiReport& report, std::vector<std::string> trail);

// Sends the report; true exactly when the collector took it with a 2xx status.
bool send_ui_report(const UiReport& report);

}  // namespace zorvik::crash
