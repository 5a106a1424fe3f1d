/*
 * Keeps a marker file about the running session, so that the next start can recognise an unclean
 * exit, and writes a JSON report when the process terminates abnormally. Start-up reads the
 * earlier run's marker before saving its own, then sets the shared session state, and only after
 * that installs the terminate handler and starts the heartbeat, because both work from that state.
 * File failures are swallowed throughout, so crash reporting cannot keep the application from
 * starting.
 */
#include "app/crash_start.hpp"

#include "core/breadcrumbs.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/record.hpp"
#include "core/scrub_secrets.hpp"
#include "storage/read_file.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zorvik::app {
namespace {

constexpr std::string_view kStartBreadcrumb = "app start " ZORVIK_VERSION;

// Sleeps before the first write because start-up has just saved the marker. Each round passes the
// original start time along with the current trail, and the thread ends itself if there is no
// session state.
[[noreturn]] void heartbeat() {
  for (;;) {
    std::this_thread::sleep_for(kHeartbeatInterval);
    const core::CrashSessionState* state = core::crash_session_state();
    if (state == nullptr) {
      pthread_exit(nullptr);
    }
    // Failures are ignored; after the clean exit the marker refuses every write.
    (void)core::write_crash_session(state->crash_folder(), state->started_millis,
                                    core::crash_trail_snapshot());
  }
}

// `crash-settings.json`.
struct CrashSettings {
  bool enabled = true;
  static const core::record::Table& fields();
};

const core::record::Table& CrashSettings::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&CrashSettings::enabled>("enabled"),
  };
  static constexpr record::Table kTable{"CrashSettings", kFields};
  return kTable;
}

// `crash/panic-<time>-<pid>.json`; the members this platform cannot fill are null.
struct PanicRecord {
  std::string message;
  std::optional<std::string> thread;
  std::uint64_t time = 0;  // milliseconds since 1970
  std::vector<std::string> trail;
  static const core::record::Table& fields();
};

// This and the functions below supply the computed members of the report. They ignore the record
// they are given and return fixed values, so the struct needs no fields for them.
int panic_schema(const PanicRecord&) {
  return 1;
}
// Serves both "location" and "backtrace", which therefore appear in the report as null.
std::optional<std::string> not_known(const PanicRecord&) {
  return std::nullopt;
}
std::string_view build_version(const PanicRecord&) {
  return ZORVIK_VERSION;
}
std::string_view os_name(const PanicRecord&) {
  return "linux";
}
std::string_view arch_name(const PanicRecord&) {
  return "x86_64";
}

const core::record::Table& PanicRecord::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::computed<&panic_schema>("schema"),
      record::written<&PanicRecord::message>("message"),
      record::computed<&not_known>("location"),
      record::written<&PanicRecord::thread>("thread"),
      record::computed<&not_known>("backtrace"),
      record::computed<&build_version>("version"),
      record::computed<&os_name>("os"),
      record::computed<&arch_name>("arch"),
      record::written<&PanicRecord::time>("time"),
      record::written<&PanicRecord::trail>("trail"),
  };
  static constexpr record::Table kTable{"PanicRecord", kFields};
  return kTable;
}

// Holds the handler that was in place before ours. It is null until the hook is installed, and
// on_terminate checks for that.
std::terminate_handler& previous_handler() {
  static std::terminate_handler handler = nullptr;
  return handler;
}

// Rethrowing is the way to reach the text of an exception whose type is unknown here. The fallback
// text covers two cases: something not derived from std::exception was thrown, or std::terminate
// was called with no exception active.
std::string current_exception_text() {
  if (const auto current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& error) {
      return error.what();
    } catch (...) {
    }
  }
  return "(non-string panic payload)";
}

// On Linux the first thread's id equals the process id. It is named "main" here because the system
// would give the program's name for it. Other threads give their own name, or nothing when it is
// empty or cannot be read.
std::optional<std::string> thread_name() {
  if (::getpid() == static_cast<pid_t>(::syscall(SYS_gettid))) {
    return std::string("main");
  }
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
    return std::nullopt;
  }
  return std::string(name);
}

void on_terminate() {
  (void)write_panic_file(current_exception_text());
  if (auto previous = previous_handler()) {
    previous();
  }
  // A terminate handler must not return, so this ends the process when there is no earlier handler
  // or when that one comes back.
  std::abort();
}

}  // namespace

bool load_crash_settings(const std::filesystem::path& app_folder) {
  const auto text = storage::read_whole_file(app_folder / "crash-settings.json");
  if (!text) {
    return true;
  }
  const auto settings = core::record::read_text<CrashSettings>(*text);
  return !settings || settings->enabled;
}

void start_crash_session(const std::filesystem::path& app_folder,
                         const std::string& bundle_identifier) {
  const bool enabled = load_crash_settings(app_folder);
  const auto crash_folder = app_folder / "crash";

  // Must be read before the save below puts this run's marker into the same folder. A missing or
  // unparsable marker leaves `earlier` empty, which counts as no unclean exit.
  std::optional<core::Session> earlier;
  if (const auto text = storage::read_whole_file(crash_folder / core::kSessionFileName)) {
    if (auto parsed = core::parse_session(*text)) {
      earlier = std::move(*parsed);
    }
  }

  const auto pid = static_cast<std::uint32_t>(::getpid());
  const std::uint64_t now = core::unix_millis_now();
  core::Session session;
  session.version = ZORVIK_VERSION;
  session.pid = pid;
  session.started = now;
  session.last = now;
  session.memory = core::memory_status_text();
  (void)core::save_crash_session(crash_folder, session);

  // Only a marker of this very version left by another process tells of an unclean exit.
  std::optional<core::Session> previous;
  // With the same version, a marker from process 4100 found by process 4200 is kept as `previous`.
  // A restart by exec keeps its process id, so its own marker is not mistaken for a crash.
  if (earlier && earlier->version == ZORVIK_VERSION && earlier->pid != pid) {
    previous = std::move(earlier);
  }
  // Has to come before the hook and the heartbeat: without this state the hook writes no file and
  // the heartbeat thread exits.
  core::set_crash_session_state(
      core::CrashSessionSetup{app_folder, bundle_identifier, enabled, now, std::move(previous)});

  install_panic_hook();
  try {
    std::thread thread(heartbeat);
    // Linux allows 15 characters in a thread name, and this one uses them all.
    pthread_setname_np(thread.native_handle(), "crash-heartbeat");
    thread.detach();
  } catch (const std::system_error&) {
    // Without the heartbeat the marker is only refreshed by breadcrumbs.
  }
  core::add_breadcrumb(kStartBreadcrumb);
}

void crash_reporting_init() {}

void install_panic_hook() {
  static std::once_flag once;
  // Once only: a second installation would store on_terminate as its own predecessor, and it would
  // then call itself without end.
  std::call_once(once, [] { previous_handler() = std::set_terminate(on_terminate); });
}

std::optional<std::filesystem::path> write_panic_file(std::string_view message) {
  const core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return std::nullopt;
  }
  // Never waits: the failing thread may hold the trail's lock itself.
  std::vector<std::string> trail =
      core::crash_trail_try_snapshot().value_or(std::vector<std::string>());
  const std::uint64_t time = core::unix_millis_now();
  PanicRecord panic{.message = core::scrub_secrets(message, 2000),
                    .thread = std::nullopt,
                    .time = time,
                    .trail = std::move(trail)};
  if (const auto thread = thread_name()) {
    panic.thread = core::scrub_secrets(*thread, 100);
  }
  // Bytes that are not valid UTF-8 are replaced. The library's default is to throw, which must not
  // happen while the process is already terminating.
  const std::string text = core::record::write(panic).dump(
      2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  const auto folder = state->crash_folder();
  std::error_code error;
  // The error_code form does not throw, and a folder that already exists is not an error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return std::nullopt;
  }
  const std::string base = "panic-" + std::to_string(time) + "-" + std::to_string(::getpid());
  // Tries "panic-<time>-<pid>.json" first, then the same name with "-1" up to "-99", so two
  // reports in the same millisecond both find a place.
  for (int n = 0; n < 100; ++n) {
    const auto path = folder / (n == 0 ? base + ".json" : base + "-" + std::to_string(n) + ".json");
    // O_EXCL makes the check and the creation one step, so an existing report is never
    // overwritten. Mode 0600 keeps the file to the user.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      // Only a taken name is worth another try; any other error would meet the next name as well.
      if (errno == EEXIST)
        continue;
      return std::nullopt;
    }
    (void)::write(fd, text.data(), text.size());
    ::close(fd);
    return path;
  }
  return std::nullopt;
}

}  // namespace zorvik::app
