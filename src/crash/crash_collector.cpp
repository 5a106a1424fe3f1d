/*
 * Gathers what earlier runs left behind after a crash and sends it, one event at a time. A pass
 * first tidies the folders, then, if reporting is on, goes through the previous session, the panic
 * files and the native crashes in that order; a send that fails ends the pass, so the rest waits
 * for another one. Panic files record progress by being deleted. Native crashes record it in a
 * saved time mark, because dumps and system reports are not deleted here. The work is meant for
 * the blocking pool, as sending blocks.
 */
#include "crash/crash_collector.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/program_files.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/runtime.hpp"
#include "crash/collector_client.hpp"
#include "crash/crash_settings.hpp"
#include "crash/native_crash_file.hpp"
#include "crash/panic_file.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace zorvik::crash {
namespace {

constexpr std::uint64_t kBytesPerMib = 1024 * 1024;
constexpr std::uintmax_t kMaxCrashFileBytes = 4 * 1024 * 1024;

// `crash/state.json`.
struct CollectorState {
  // Time of the newest native crash already dealt with, in milliseconds. Candidates at or before
  // it are skipped, and a missing state file counts as 0.
  std::uint64_t native_seen_ms = 0;
  static const core::record::Table& fields();
};

const core::record::Table& CollectorState::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&CollectorState::native_seen_ms>("nativeSeenMs"),
  };
  static constexpr record::Table kTable{"CollectorState", kFields};
  return kTable;
}

void save_native_seen(const std::filesystem::path& crash_folder, std::uint64_t seen) {
  // Failures to make the folder or write the file are both ignored: the old mark then stays, and
  // the same crashes are looked at again next time.
  std::error_code ignored;
  std::filesystem::create_directories(crash_folder, ignored);
  // Through the one writer: a torn file would read as 0 and send a week of crashes again.
  (void)core::write_file_replace(crash_folder / kCollectorStateFile,
                                 core::record::write(CollectorState{seen}).dump());
}

std::uint64_t seven_days_before(std::uint64_t now_millis) {
  // The times are unsigned, so a clock set within a week of zero would wrap round to a huge limit,
  // and the panic files would look too old and be deleted.
  return now_millis > kCrashReportMaxAgeMillis ? now_millis - kCrashReportMaxAgeMillis : 0;
}

// A record file of the crash folders, read when it is small enough and whole.
template <typename Record>
std::optional<Record> read_record_file(const std::filesystem::path& path) {
  // A missing file, one above 4 MiB and one that does not parse all give the same empty answer.
  // The callers choose what follows: a panic file is deleted, a native one is left in place.
  const auto text = core::read_file(path, kMaxCrashFileBytes);
  if (!text) {
    return std::nullopt;
  }
  auto record = core::record::read_text<Record>(*text);
  if (!record) {
    return std::nullopt;
  }
  return std::move(*record);
}

// Panic files with a bad or old time go, and the oldest beyond 50. It runs whether or not
// reporting is on, so the folder never grows while nothing is sent.
void tidy_crash_folder(const std::filesystem::path& crash_folder, const CollectorSources& sources,
                       std::uint64_t now_millis) {
  const std::uint64_t oldest = seven_days_before(now_millis);
  std::vector<std::filesystem::path> kept;
  for (const auto& path : list_panic_files(crash_folder)) {
    const auto time = panic_file_time(path.filename().string());
    if (!time || *time < oldest) {
      core::remove_quietly(path);
    } else {
      kept.push_back(path);
    }
  }
  // This relies on the list being ordered oldest first. With a limit of 50 and 53 files kept, `i`
  // takes 0, 1 and 2, and those three go. Adding on the left avoids subtracting from an unsigned
  // size smaller than the limit.
  for (std::size_t i = 0; i + kMaxWaitingPanicFiles < kept.size(); ++i) {
    core::remove_quietly(kept[i]);
  }
  // The crash reporter's files are never reported once they are a week old.
  if (sources.crash_file_folder) {
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries instead of throwing.
    for (const auto& entry :
         std::filesystem::directory_iterator(*sources.crash_file_folder, error)) {
      const auto time = file_time_millis(entry.path());
      // Both the name and the age must match, so other files in the folder stay, and so does one
      // whose time cannot be read.
      if (is_native_crash_file_name(entry.path().filename().string()) && time && *time < oldest) {
        core::remove_quietly(entry.path());
      }
    }
  }
}

}  // namespace

CrashEvent unclean_exit_event(const core::Session& session) {
  std::string message = "App closed unexpectedly";
  if (!session.trail.empty()) {
    message += " after \"" + session.trail.back() + "\"";
  }
  CrashEvent event =
      crash_event_new(EventLevel::error, "unclean-exit", std::move(message), session.trail);
  event.error_type = "unclean_exit";
  event.version = session.version;
  // Dated by the session's last recorded time and not by now, because the event is sent in a later
  // run.
  event.date_millis = session.last;
  // Whole seconds, rounded down: started at 10,000 and last seen at 73,500 gives 63. A last time
  // that is not after the start gives 0 instead of a wrapped difference.
  event.data["uptime_secs"] =
      session.last > session.started ? (session.last - session.started) / 1000 : 0;
  if (session.memory) {
    event.data["memory"] = *session.memory;
  }
  return event;
}

namespace {

CrashEvent panic_event(const CrashFile& file) {
  CrashEvent event =
      crash_event_new(EventLevel::error, "panic", "panic: " + file.message, file.trail);
  event.error_type = "panic";
  std::string stack;
  if (file.location) {
    stack = "at " + *file.location + "\n";
  }
  if (file.backtrace) {
    stack += *file.backtrace;
  }
  // With neither a location nor a backtrace the stack trace stays unset, so the event does not
  // claim an empty one. A location alone gives just the "at ..." line.
  if (file.location || file.backtrace) {
    event.stack_trace = std::move(stack);
  }
  if (file.thread) {
    event.data["thread"] = *file.thread;
  }
  if (file.location) {
    event.data["location"] = *file.location;
  }
  // Version and time come from the file, since the build now running may not be the one that
  // panicked.
  event.version = file.version;
  event.date_millis = file.time;
  event.tags = {"panic"};
  return event;
}

// Answers false when the collector must stop.
bool report_panic_files(const std::filesystem::path& crash_folder) {
  auto files = list_panic_files(crash_folder);
  // Files beyond the cap are not touched and wait in the folder for a later pass.
  if (files.size() > kMaxReportsPerStage) {
    files.resize(kMaxReportsPerStage);
  }
  for (const auto& path : files) {
    const auto file = read_record_file<CrashFile>(path);
    if (!file) {
      // A file that cannot be read now would take a place under the cap on each start, so it goes
      // without being reported.
      core::remove_quietly(path);
      continue;
    }
    const SendOutcome outcome = send_crash_event(panic_event(*file));
    // A duplicate or an event held back by the flood limit keeps its file, and the loop goes on.
    // The guard starts empty in the next process, so the file gets another chance then, unless
    // tidying removes it first.
    if (outcome.kind == SendOutcome::Kind::not_sent) {
      continue;
    }
    // A failed transfer and an answer outside 200 to 299 both end the pass: 204 lets the file be
    // removed, 500 leaves it for another start.
    if (!outcome.delivered()) {
      return false;
    }
    core::remove_quietly(path);
  }
  return true;
}

std::vector<NativeCandidate> files_in(const std::filesystem::path& folder,
                                      bool (*wanted)(std::string_view), std::uint64_t since) {
  std::vector<NativeCandidate> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const auto time = file_time_millis(entry.path());
    // Strictly later than `since`, so the file whose own time became the mark is not picked up
    // again.
    if (wanted(entry.path().filename().string()) && time && *time > since) {
      found.push_back(NativeCandidate{entry.path(), *time});
    }
  }
  return found;
}

bool is_crash_dump_name(std::string_view name) {
  // Windows file names ignore case, so the comparison does too: "Zorvik.exe.4120.DMP" is accepted,
  // "other.exe.4120.dmp" is not.
  const std::string lower = core::ascii_lower(name);
  return lower.size() > 10 && lower.starts_with("zorvik.exe.") && lower.ends_with(".dmp");
}

bool has_dump_extension(const std::filesystem::path& path) {
  return core::ascii_lower(path.extension().string()) == ".dmp";
}

CrashEvent crash_dump_event(const NativeCandidate& candidate) {
  std::error_code error;
  const auto size = std::filesystem::file_size(candidate.path, error);
  // Whole MiB, rounded down: 3,500,000 bytes reads as 3. A dump below 1 MiB, or one whose size
  // cannot be read, is reported as 0.
  const std::uint64_t mib = error ? 0 : size / kBytesPerMib;
  CrashEvent event = crash_event_new(EventLevel::error, "windows-crash",
                                     "Windows crash dump written for zorvik.exe (" +
                                         std::to_string(mib) + " MB, file not uploaded)",
                                     {});
  event.error_type = "crash-dump";
  event.tags = {"native-crash"};
  event.date_millis = candidate.time_millis;
  return event;
}

nlohmann::json signature_object(const WerReport& report, std::string_view prefix) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [name, value] : wer_signature(report, prefix)) {
    // When a report repeats a name, the first value wins.
    if (!object.contains(name)) {
      object[name] = value;
    }
  }
  return object;
}

// Nothing when the report is not the application's.
std::optional<CrashEvent> wer_event(const WerReport& report, std::uint64_t time) {
  const auto application = wer_sig_value(report, "Application Name");
  // Either sign is enough: the signature naming the executable exactly, or "zorvik" occurring
  // somewhere in the application name, both without regard to case.
  const bool ours = (application && core::ascii_equal_nocase(*application, "zorvik.exe")) ||
                    core::ascii_lower(wer_value(report, "AppName").value_or("")).find("zorvik") !=
                        std::string::npos;
  if (!ours) {
    return std::nullopt;
  }
  const std::string type = wer_value(report, "EventType").value_or("APPCRASH");
  const std::string module = wer_sig_value(report, "Fault Module Name").value_or("?");
  const std::string code = wer_sig_value(report, "Exception Code").value_or("?");
  // The exception offset is preferred and the module offset stands in for it. With neither, the
  // message leaves the offset out, while the stack trace shows "?".
  auto offset = wer_sig_value(report, "Exception Offset");
  if (!offset) {
    offset = wer_sig_value(report, "Fault Module Offset");
  }
  // For APPCRASH in a.dll with code c0000005 and offset 1a2b, the message reads "Windows crash:
  // APPCRASH in a.dll (c0000005) +1a2b", the error type "APPCRASH c0000005" and the stack trace
  // "a.dll+1a2b".
  std::string message = "Windows crash: " + type + " in " + module + " (" + code + ")";
  if (offset) {
    message += " +" + *offset;
  }
  CrashEvent event = crash_event_new(EventLevel::error, "windows-crash", std::move(message), {});
  event.error_type = type + " " + code;
  event.stack_trace = module + "+" + offset.value_or("?");
  if (auto version = wer_sig_value(report, "Application Version")) {
    event.version = std::move(*version);
  }
  event.data["wer_signature"] = signature_object(report, "Sig");
  if (auto dynamic = signature_object(report, "DynamicSig"); !dynamic.empty()) {
    event.data["wer_dynamic"] = std::move(dynamic);
  }
  if (auto friendly = wer_value(report, "FriendlyEventName")) {
    event.data["wer_event"] = std::move(*friendly);
  }
  event.tags = {"native-crash"};
  event.date_millis = time;
  return event;
}

// The two answers without an event are kept apart because the caller treats them differently: a
// report of another program moves the time mark forward, an unreadable one does not.
enum class NativeRead : std::uint8_t { unreadable = 1, not_ours, event };

struct NativeReport {
  NativeRead kind = NativeRead::unreadable;
  CrashEvent event;
};

NativeReport native_report(const NativeCandidate& candidate) {
  // Candidates from three sources arrive in one list, so the file name decides how each is read.
  // What is neither a dump nor a crash reporter file is read as a system report.
  if (has_dump_extension(candidate.path)) {
    return {NativeRead::event, crash_dump_event(candidate)};
  }
  if (is_native_crash_file_name(candidate.path.filename().string())) {
    const auto file = read_record_file<NativeCrashFile>(candidate.path);
    if (!file) {
      return {};
    }
    CrashEvent event = native_crash_event(*file);
    event.date_millis = candidate.time_millis;
    return {NativeRead::event, std::move(event)};
  }
  const auto report = read_wer_report(candidate.path);
  if (!report) {
    return {};
  }
  auto event = wer_event(*report, candidate.time_millis);
  if (!event) {
    return {NativeRead::not_ours, {}};
  }
  return {NativeRead::event, std::move(*event)};
}

void report_native_crashes(const std::filesystem::path& crash_folder,
                           const CollectorSources& sources, std::uint64_t now_millis) {
  std::uint64_t seen = read_native_seen(crash_folder);
  // The later of the two limits applies: a mark from two days ago hides what is older than that,
  // and a mark of 0 leaves the seven-day limit in charge.
  const std::uint64_t since = std::max(seven_days_before(now_millis), seen);
  auto candidates = wer_candidates(sources.wer_roots, wer_folder_is_app, since);
  if (sources.dump_folder) {
    auto dumps = files_in(*sources.dump_folder, is_crash_dump_name, since);
    candidates.insert(candidates.end(), dumps.begin(), dumps.end());
  }
  if (sources.crash_file_folder) {
    auto files = files_in(*sources.crash_file_folder, is_native_crash_file_name, since);
    candidates.insert(candidates.end(), files.begin(), files.end());
  }
  // The mark is a single time, so crashes must be handled oldest first; sending a newer one first
  // would push the mark past older ones still unsent. On equal times the order of the sources is
  // kept.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return a.time_millis < b.time_millis; });
  // Cut after sorting, so the oldest stay and the newer ones left out lie beyond the mark for a
  // later pass.
  if (candidates.size() > kMaxReportsPerStage) {
    candidates.resize(kMaxReportsPerStage);
  }
  for (const auto& candidate : candidates) {
    const NativeReport report = native_report(candidate);
    if (report.kind == NativeRead::unreadable) {
      continue;
    }
    if (report.kind == NativeRead::event) {
      const SendOutcome outcome = send_crash_event(report.event);
      // Returning before the mark is saved is what makes a failed send come up again next time. An
      // event the guard held back falls through and counts as handled.
      if (outcome.kind != SendOutcome::Kind::not_sent && !outcome.delivered()) {
        return;
      }
      // The crash reporter's file has left in full; a dump or a system report is never ours to
      // remove.
      if (outcome.delivered() && is_native_crash_file_name(candidate.path.filename().string())) {
        core::remove_quietly(candidate.path);
      }
    }
    // Saved after each handled candidate and not once at the end, so a process that ends midway
    // does not repeat those already dealt with.
    seen = std::max(seen, candidate.time_millis);
    save_native_seen(crash_folder, seen);
  }
}

}  // namespace

CollectorSources default_collector_sources(const std::filesystem::path& crash_folder) {
  CollectorSources sources;
  sources.wer_roots = wer_report_roots();
  // Without the variable the dump folder stays unset, and that source is skipped.
  if (const char* local = std::getenv("LOCALAPPDATA")) {
    sources.dump_folder = std::filesystem::path(local) / "CrashDumps";
  }
  // The crash reporter's folder is a sibling of the crash folder, not inside it.
  sources.crash_file_folder = crash_folder.parent_path() / core::kCrashFilesFolder;
  return sources;
}

std::uint64_t read_native_seen(const std::filesystem::path& crash_folder) {
  const auto text = core::read_file(crash_folder / kCollectorStateFile, kMaxCrashFileBytes);
  if (!text) {
    return 0;
  }
  const auto state = core::record::read_text<CollectorState>(*text);
  // 0 also stands for a state that cannot be read, which leaves the age limit alone to choose what
  // is looked at.
  return state ? state->native_seen_ms : 0;
}

void collect_crash_reports(const CollectorSources& sources, std::uint64_t now_millis) {
  core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return;
  }
  const auto crash_folder = state->crash_folder();
  tidy_crash_folder(crash_folder, sources, now_millis);
  if (!crash_reporting_active()) {
    return;
  }
  if (const auto previous = state->take_previous_session()) {
    // Only a failed transfer stops here. An answer such as 500 counts as sent, and the panic files
    // are still tried, whereas the later stages ask for a status from 200 to 299.
    if (send_crash_event(unclean_exit_event(*previous)).kind == SendOutcome::Kind::failed) {
      return;
    }
  }
  if (!report_panic_files(crash_folder)) {
    return;
  }
  report_native_crashes(crash_folder, sources, now_millis);
}

void collect_crash_reports() {
  const core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return;
  }
  // The clock is read once, so tidying and reporting measure age from the same moment.
  collect_crash_reports(default_collector_sources(state->crash_folder()), core::unix_millis_now());
}

void spawn_crash_collector() {
  // The start of the program does not wait for this task, and no caller is there to receive an
  // exception from it.
  core::Runtime::instance().spawn_blocking([] {
    try {
      collect_crash_reports();
    } catch (...) {
      // Crash reporting never fails the user's work; what was not reached waits for next start.
    }
  });
}

}  // namespace zorvik::crash
