// The crash session: the process-wide state that crash reporting starts from, and the marker
// file `session.json` that says this process is running (a file left behind by an earlier
// process means that one did not exit cleanly).
#pragma once

#include "core/record.hpp"

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::core {

inline constexpr std::string_view kSessionFileName = "session.json";

// The crash session record, as `session.json` holds it.
struct Session {
  std::string version;
  std::uint32_t pid = 0;
  std::uint64_t started = 0;  // milliseconds since 1970
  std::uint64_t last = 0;     // milliseconds since 1970: the latest rewrite
  std::vector<std::string> trail;
  std::optional<std::string> memory;

  bool operator==(const Session&) const = default;
  // version, pid, started, last, trail, memory (left out when absent). A missing `trail` reads
  // as empty, a missing or null `memory` as absent, unknown members are ignored.
  static const record::Table& fields();
};

std::string session_to_text(const Session& session);  // compact

// A missing, repeated or mistyped `version`, `pid`, `started` or `last` makes the text
// unreadable (the reader's English text says why).
std::expected<Session, std::string> parse_session(std::string_view text);

// What the run sequence knows when it sets the crash session state.
struct CrashSessionSetup {
  std::filesystem::path app_folder;  // the data folder: where `crash/` lives
  std::string bundle_identifier;
  bool enabled = true;
  std::uint64_t started_millis = 0;
  std::optional<Session> previous;  // the earlier run's record, when it is kept
};

// Process-wide and set once while the application starts; it never changes afterwards, except
// for `enabled`, which the crash settings switch, and the previous session, which the start-up
// collector takes out once. Until it is set, crash reporting counts as not started.
struct CrashSessionState {
  explicit CrashSessionState(CrashSessionSetup setup);

  const std::filesystem::path app_folder;
  const std::string bundle_identifier;
  const std::uint64_t started_millis;
  std::atomic<bool> enabled;

  // `crash` inside the app folder.
  std::filesystem::path crash_folder() const;

  // A copy of the earlier run's record while it is held (an unclean exit not yet reported).
  std::optional<Session> previous_session() const;
  // Hands the earlier run's record over and forgets it: an unclean exit is reported once.
  std::optional<Session> take_previous_session();

 private:
  mutable std::mutex previous_mutex_;
  std::optional<Session> previous_;  // guarded by previous_mutex_
};

// Sets the state; answers false, leaving the first value, when it was set already.
bool set_crash_session_state(CrashSessionSetup setup);
// The state, or null while it is not set. Once set it lives until the process ends.
CrashSessionState* crash_session_state();

// Creates the crash folder with its parents and writes the session as compact JSON to
// `session.json` through `write_file_replace`. Writers in this process take turns, so a slower
// writer never replaces a newer record with an older one. Once the process is exiting (below) it
// writes nothing and answers `operation_canceled`.
std::expected<void, std::error_code> save_crash_session(const std::filesystem::path& crash_folder,
                                                        const Session& session);

// Builds the record of this process (version, our pid, `started`, the current time as `last`,
// the trail and `memory_status_text`) and saves it.
std::expected<void, std::error_code> write_crash_session(const std::filesystem::path& crash_folder,
                                                         std::uint64_t started_millis,
                                                         std::vector<std::string> trail);

// The clean exit: marks the process as exiting, then removes `session.json` from the crash
// folder. Both happen in the writers' turn, so a heartbeat or breadcrumb that comes later (or
// is writing at this moment) can never put the marker back. Failures of the removal (the file
// is already gone, access denied) are ignored.
void end_crash_session(const std::filesystem::path& crash_folder);

// True once `end_crash_session` has run in this process.
bool crash_session_ended();

// The system's memory figures from /proc/meminfo, in bytes: installed (MemTotal), available
// (MemAvailable) and the commit room left (the commit limit minus what is committed, at least 0).
struct MemoryFigures {
  std::optional<std::uint64_t> total_bytes;  // none when MemTotal is missing
  std::uint64_t available_bytes = 0;
  std::uint64_t commit_room_bytes = 0;
};
// Nothing when the text lacks the available memory or either commit line.
std::optional<MemoryFigures> memory_figures_from(std::string_view meminfo);
std::optional<MemoryFigures> memory_figures();

// "ram {} GB, commit {} GB": the available memory and the commit room left, in GiB with one
// decimal; nothing when /proc/meminfo gives no such figures.
std::optional<std::string> memory_status_text();
// The same from the text of a meminfo file.
std::optional<std::string> memory_status_text_from(std::string_view meminfo);

}  // namespace zorvik::core
