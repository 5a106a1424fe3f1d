/*
 * Turns a fatal error into a JSON file on the thread that failed, and finds such files again
 * later. Control runs from std::terminate into on_terminate, then write_panic_file, which collects
 * thread name, backtrace and trail, has panic_record build the record and write_crash_file store
 * it, before the previous handler gets its turn. Shared state is the last-panic slot, the flag
 * that a file was made, and the saved handler. The crash session state must be set first, because
 * without it the hook writes nothing.
 */
#include "crash/panic_file.hpp"

#include "core/breadcrumbs.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/file_copy.hpp"
#include "core/number_text.hpp"
#include "core/scrub_secrets.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>

namespace zorvik::crash {
namespace {

constexpr std::size_t kMessageCap = 2000;
constexpr std::size_t kLocationCap = 400;
constexpr std::size_t kThreadCap = 100;
constexpr std::size_t kBacktraceCap = 10000;
constexpr int kMaxNumberedNames = 99;
constexpr int kMaxBacktraceFrames = 128;

// The description of the latest ordinary panic of this run, for the failure that may follow it.
struct LastPanic {
  std::mutex mutex;
  std::optional<std::string> text;  // guarded by mutex
};

LastPanic& last_panic() {
  static auto* slot = new LastPanic();  // never destroyed: a panic may come during exit
  return *slot;
}

// Set by write_panic_file once a file exists and read through panic_hook_ran. It is atomic because
// the failing thread need not be the one that asks.
std::atomic<bool>& hook_ran() {
  static std::atomic<bool> ran{false};
  return ran;
}

// Filled by install_panic_hook with what std::set_terminate returns. While it is null,
// on_terminate goes straight to abort.
std::terminate_handler& previous_handler() {
  static std::terminate_handler handler = nullptr;
  return handler;
}

std::optional<std::string> current_thread_name() {
  // On Linux the first thread's id equals the process id. That thread is called "main" here, since
  // pthread_getname_np would answer with the program's name instead.
  if (::getpid() == static_cast<pid_t>(::syscall(SYS_gettid))) {
    return std::string("main");
  }
  char name[32] = {};
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0 || name[0] == '\0') {
    return std::nullopt;
  }
  return std::string(name);
}

std::optional<std::string> current_backtrace() {
  void* frames[kMaxBacktraceFrames];
  const int count = ::backtrace(frames, kMaxBacktraceFrames);
  if (count <= 0) {
    return std::nullopt;
  }
  // The pointers and the strings they point to are one malloc block, so a single free releases
  // them all and the strings must be copied into `text` before it.
  char** symbols = ::backtrace_symbols(frames, count);
  if (symbols == nullptr) {
    return std::nullopt;
  }
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += std::to_string(i) + ": " + symbols[i] + "\n";
  }
  std::free(symbols);
  return text;
}

// What reached std::terminate: the exception's text when it carries one.
std::string terminate_message() {
  const auto current = std::current_exception();
  if (!current) {
    return "terminate called without an active exception";
  }
  try {
    // An exception_ptr cannot be inspected directly, so it is thrown again and sorted by type.
    // `throw 42` matches none of the typed handlers and ends at the fixed text below.
    std::rethrow_exception(current);
  } catch (const std::exception& error) {
    return error.what();
  } catch (const std::string& text) {
    return text;
  } catch (const char* text) {
    return text != nullptr ? std::string(text) : std::string("(non-string panic payload)");
  } catch (...) {
  }
  return "(non-string panic payload)";
}

void on_terminate() {
  try {
    (void)write_panic_file(PanicInfo{terminate_message(), std::nullopt});
  } catch (...) {
    // The previous handler runs whatever happened here.
  }
  if (auto previous = previous_handler()) {
    previous();
  }
  // A terminate handler must not return. This ends the process when there was no earlier handler
  // or when that one came back.
  std::abort();
}

}  // namespace

const core::record::Table& CrashFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&CrashFile::schema>("schema"),
      record::required<&CrashFile::message>("message"),
      record::optional<&CrashFile::location>("location"),
      record::optional<&CrashFile::thread>("thread"),
      record::optional<&CrashFile::backtrace>("backtrace"),
      record::required<&CrashFile::version>("version"),
      record::required<&CrashFile::os>("os"),
      record::required<&CrashFile::arch>("arch"),
      record::required<&CrashFile::time>("time"),
      record::defaulted<&CrashFile::trail>("trail"),
  };
  static constexpr record::Table kTable{"CrashFile", kFields};
  return kTable;
}

std::string source_location_text(const std::source_location& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + ":" +
         std::to_string(where.column());
}

CrashFile panic_record(PanicInfo panic, std::optional<std::string> thread,
                       std::optional<std::string> backtrace, std::vector<std::string> trail,
                       std::uint64_t time) {
  // Never waits: the failing thread may hold the slot itself.
  auto& slot = last_panic();
  // If the slot is busy, neither branch runs: the message is not remembered or extended, but the
  // record is still built.
  if (std::unique_lock lock(slot.mutex, std::try_to_lock); lock.owns_lock()) {
    // An ordinary panic replaces the slot, while a cannot-unwind one only reads it. After "boom"
    // at a.cpp:3:5 the slot holds "boom at a.cpp:3:5", and a following cannot-unwind message gains
    // " — after: boom at a.cpp:3:5".
    if (!panic.message.starts_with(kCannotUnwind)) {
      slot.text = panic.location ? panic.message + " at " + *panic.location : panic.message;
    } else if (slot.text) {
      panic.message += " — after: " + *slot.text;
    }
  }
  const auto scrub = [](const std::optional<std::string>& text, std::size_t cap) {
    return text ? std::optional(core::scrub_secrets(*text, cap)) : std::nullopt;
  };
  CrashFile record;
  // Scrubbed only after the slot's text was appended, because the slot keeps raw text. The cap
  // therefore covers both parts together.
  record.message = core::scrub_secrets(panic.message, kMessageCap);
  record.location = scrub(panic.location, kLocationCap);
  record.thread = scrub(thread, kThreadCap);
  record.backtrace = scrub(backtrace, kBacktraceCap);
  record.version = ZORVIK_VERSION;
  record.os = "linux";
  record.arch = "x86_64";
  record.time = time;
  record.trail = std::move(trail);  // scrubbed when each line was added
  return record;
}

std::optional<std::filesystem::path> write_crash_file(const std::filesystem::path& crash_folder,
                                                      const CrashFile& record, pid_t pid) {
  std::error_code error;
  std::filesystem::create_directories(crash_folder, error);
  if (error) {
    return std::nullopt;
  }
  // Backtrace or message bytes may be invalid UTF-8, on which dump would throw by default. The
  // replace handler puts U+FFFD there, so the file still gets written.
  const std::string text = core::record::write(record).dump(
      2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  const std::string base = "panic-" + std::to_string(record.time) + "-" + std::to_string(pid);
  // For time 1700 and pid 42 the names tried are panic-1700-42.json, then panic-1700-42-1.json up
  // to panic-1700-42-99.json, 100 in all.
  for (int n = 0; n <= kMaxNumberedNames; ++n) {
    const auto path =
        crash_folder / (n == 0 ? base + ".json" : base + "-" + std::to_string(n) + ".json");
    // Created new, never over another panic's file.
    core::UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!file) {
      // Only a taken name is worth another try. Other errors, such as a missing permission or a
      // full disk, end the search at once.
      if (errno == EEXIST) {
        continue;
      }
      return std::nullopt;
    }
    (void)core::write_all(file.get(), text);
    return path;
  }
  // "too many panic files in one millisecond": dropped, as every failure of the hook.
  return std::nullopt;
}

std::optional<std::filesystem::path> write_panic_file(const PanicInfo& panic) {
  const core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return std::nullopt;
  }
  try {
    // The try variant is used because the failing thread may be holding the trail's lock. When it
    // yields nothing, the record goes out with an empty trail.
    std::vector<std::string> trail =
        core::crash_trail_try_snapshot().value_or(std::vector<std::string>());
    const CrashFile record = panic_record(panic, current_thread_name(), current_backtrace(),
                                          std::move(trail), core::unix_millis_now());
    auto path = write_crash_file(state->crash_folder(), record, ::getpid());
    if (path) {
      // Stays false when no file could be created, so the abort that follows is not mistaken for a
      // failure already recorded.
      hook_ran().store(true);
    }
    return path;
  } catch (...) {
    return std::nullopt;
  }
}

void install_panic_hook() {
  static std::once_flag once;
  // A second std::set_terminate would return on_terminate itself as the previous handler, and the
  // hook would then call itself without end. The once_flag rules that out.
  std::call_once(once, [] { previous_handler() = std::set_terminate(on_terminate); });
}

bool panic_hook_ran() {
  return hook_ran().load();
}

std::vector<std::filesystem::path> list_panic_files(const std::filesystem::path& crash_folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  std::filesystem::directory_iterator entries(crash_folder, error);
  if (error) {
    return files;
  }
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 6 && core::is_valid_utf8(name) && name.starts_with("panic-") &&
        name.ends_with(".json")) {
      files.push_back(entry.path());
    }
  }
  // Directory order is unspecified, so sorting makes the result repeatable. The comparison is by
  // text: times with equally many digits come oldest first, and "-" sorts before ".", which puts
  // panic-1700-42-1.json ahead of panic-1700-42.json.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<std::uint64_t> panic_file_time(std::string_view file_name) {
  constexpr std::string_view kPrefix = "panic-";
  if (!file_name.starts_with(kPrefix)) {
    return std::nullopt;
  }
  std::string_view rest = file_name.substr(kPrefix.size());
  // "panic-1700-42.json" leaves "1700". With neither "-" nor "." the whole rest is kept, so
  // "panic-1700" gives the same time; the ending is not checked here.
  rest = rest.substr(0, rest.find_first_of("-."));
  if (rest.starts_with('+')) {
    rest.remove_prefix(1);
  }
  // "panic--5.json" leaves an empty rest and stops here. Past this check only digits remain, so a
  // number too large for 64 bits is the one case left for the parser to refuse.
  if (rest.empty() ||
      !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return core::parse_whole_integer<std::uint64_t>(rest);
}

}  // namespace zorvik::crash
