// The program's own reports to the error collector: the in-memory event, the environment every
// event carries, its JSON form (keys in ascending byte order, every text scrubbed) and the
// fingerprint that keeps the same failure from being sent twice in a run.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::crash {

enum class EventLevel : std::uint8_t {
  error = 1,  // carries an error description (`@simple_error`)
  log,        // a plain record, sent with `@level` "error"
};

struct CrashEvent {
  std::string source;  // "ui", "job:<kind>", "unclean-exit", "panic", "linux-crash", …
  std::string message;
  EventLevel level = EventLevel::error;
  std::optional<std::string> error_type;
  std::optional<std::string> stack_trace;
  std::vector<std::string> tags;                   // extra tags, in order
  nlohmann::json data = nlohmann::json::object();  // extra entries
  std::optional<std::string> version;              // reported instead of the running one
  std::vector<std::string> trail;                  // breadcrumbs, oldest first
  std::optional<std::uint64_t> date_millis;        // now when absent
};

CrashEvent crash_event_new(EventLevel level, std::string source, std::string message,
                           std::vector<std::string> trail);

// What every event tells of the program and the machine, built afresh for each event.
struct AppEnvironment {
  std::string version;
  std::string identifier;
  std::optional<std::string> os_version;
  std::string os_name;
  std::string architecture;
  std::string runtime_version;  // the web-view shell's name and version
  bool debug_build = false;
};

AppEnvironment app_environment();

// The event as the collector takes it: `type`, `source`, `date`, `message` (scrubbed, 1000),
// `tags` ("linux", the source up to its first colon, "debug" in debug builds, then the event's
// own), and `data` with `@level` (log events), `@simple_error`, `@version`, `@environment`,
// `@submission_method`, `@trace` (when the trail is not empty) and the event's own entries
// (scrubbed) over them.
nlohmann::json build_crash_event(const CrashEvent& event, const AppEnvironment& environment,
                                 std::uint64_t now_millis);

// "YYYY-MM-DDTHH:MM:SS.mmmZ" in UTC.
std::string utc_time_text(std::uint64_t millis);

// Every run of ASCII digits replaced by one "#".
std::string normalize_digits(std::string_view text);

// SipHash-1-3 with two zero keys over the source, the message with its digits normalised and the
// first four non-empty lines of the stack trace, trimmed and normalised, each followed by 0xFF.
std::uint64_t crash_fingerprint(const CrashEvent& event);

}  // namespace zorvik::crash
