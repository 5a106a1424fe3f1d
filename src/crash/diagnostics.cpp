/*
 * Gathers facts about the machine, the program and its recent crashes into one report, scrubs it,
 * and on request posts it to the error collector. `build_diagnostics_report` fills the members one
 * after another and scrubs last, so callers receive scrubbed text only. `send_diagnostics` builds
 * a fresh report, wraps it as the data of a log event under a random reference code, and answers
 * that code once the collector has accepted it. Sources that cannot be read mostly leave a member
 * empty or absent and do not stop the report.
 */
#include "crash/diagnostics.hpp"

#include "core/app_error.hpp"
#include "core/breadcrumbs.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/current_executable.hpp"
#include "core/program_files.hpp"
#include "core/scrub_secrets.hpp"
#include "crash/collector_client.hpp"
#include "crash/crash_event.hpp"
#include "crash/crash_settings.hpp"
#include "crash/wer_reader.hpp"
#include "platform/cpu_cores.hpp"
#include "platform/gpu.hpp"
#include "platform/os_version.hpp"
#include "platform/webview_runtime.hpp"

#include <fmt/format.h>
#include <openssl/rand.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

namespace zorvik::crash {
namespace {

constexpr std::uint64_t kCrashLinesSinceMillis = 14ull * 24 * 60 * 60 * 1000;
constexpr std::size_t kMaxModules = 1024;
constexpr std::size_t kNoteCap = 2000;
// Letters and digits that are easily confused when read aloud or copied (I, L, O, 0, 1) are left
// out, which leaves 31 characters.
constexpr std::string_view kReferenceAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr std::size_t kReferenceLength = 6;
// The closing slash matters: with "/lib" alone, a path such as "/library/x.so" would pass as a
// system library.
constexpr std::array<std::string_view, 4> kSystemLibraryFolders = {"/lib/", "/lib64/", "/lib32/",
                                                                   "/libx32/"};

// Divides by 1024 three times, so 8589934592 bytes read "8.0 GB".
std::string gib_text(std::uint64_t bytes) {
  return fmt::format("{:.1f} GB", static_cast<double>(bytes) / (1024.0 * 1024.0 * 1024.0));
}

// Reads to the end of the stream without asking for a size first, since files under /proc report a
// size of 0. A file that cannot be opened gives an empty text, which the parsers here take as no
// data.
std::string read_text_file(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool is_system_library(std::string_view path) {
  // Everything under /usr is decided here, so "/usr/local/lib/x.so" counts as foreign and
  // "/usr/lib/x.so" as the system's.
  if (path.starts_with("/usr/")) {
    return !path.starts_with("/usr/local/");
  }
  return std::any_of(kSystemLibraryFolders.begin(), kSystemLibraryFolders.end(),
                     [&](std::string_view folder) { return path.starts_with(folder); });
}

MinidumpCount count_minidumps(const std::filesystem::path& folder) {
  MinidumpCount count;
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  // A folder that is missing or cannot be opened counts as nothing waiting.
  if (error) {
    return count;
  }
  for (const auto& entry : entries) {
    // Each entry counts, folders too, but only regular files add bytes.
    ++count.waiting;
    std::error_code size_error;
    const auto size = entry.is_regular_file(size_error) ? entry.file_size(size_error) : 0;
    // On failure `file_size` returns the largest possible value, so the error must be checked
    // before adding or the total would be ruined.
    count.bytes += size_error ? 0 : size;
  }
  return count;
}

LastRun last_run_of(const core::CrashSessionState& state) {
  const auto previous = state.previous_session();
  if (!previous) {
    return LastRun{
        .ended = "normally (or first run)", .uptime_secs = {}, .memory = {}, .trail = {}};
  }
  return LastRun{
      .ended = "unexpectedly",
      .uptime_secs =
          previous->last > previous->started ? (previous->last - previous->started) / 1000 : 0,
      .memory = previous->memory ? nlohmann::json(*previous->memory) : nlohmann::json(nullptr),
      .trail = previous->trail,
  };
}

void scrub_each(std::vector<std::string>& texts) {
  for (auto& text : texts) {
    text = core::scrub_secrets(text, core::kScrubDiagnosticsCap);
  }
}

// The last step before a report leaves the builder. Members are named one by one, so a new text
// member must be added here too, or it would go out unscrubbed. The numbers need nothing.
void scrub_report(DiagnosticsReport& report) {
  const auto scrub = [](std::string& text) {
    text = core::scrub_secrets(text, core::kScrubDiagnosticsCap);
  };
  scrub(report.app);
  scrub(report.os);
  scrub(report.webview);
  if (report.memory) {
    scrub(*report.memory);
  }
  if (report.crash_reports) {
    scrub(*report.crash_reports);
  }
  if (report.last_run) {
    scrub(report.last_run->ended);
    // The reading is JSON, not plain text, so its strings are scrubbed in place and its numbers
    // kept.
    if (report.last_run->memory) {
      core::scrub_json_strings(*report.last_run->memory);
    }
    if (report.last_run->trail) {
      scrub_each(*report.last_run->trail);
    }
  }
  scrub_each(report.gpus);
  scrub_each(report.trail);
  scrub_each(report.zorvik_crashes);
  scrub_each(report.webview2_crashes_any_app);
  scrub_each(report.third_party_dlls);
}

}  // namespace

const core::record::Table& MinidumpCount::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MinidumpCount::waiting>("waiting"),
      record::written<&MinidumpCount::bytes>("bytes"),
  };
  static constexpr record::Table kTable{"MinidumpCount", kFields};
  return kTable;
}

const core::record::Table& LastRun::fields() {
  namespace record = core::record;
  // `ended` is written in both cases. The others are left out when absent, which differs from a
  // `memory` that is present but null: that one says the run ended badly before a reading was
  // taken.
  static constexpr record::Field kFields[] = {
      record::written<&LastRun::ended>("ended"),
      record::written<&LastRun::uptime_secs>("uptime_secs", record::Empty::omit),
      record::written<&LastRun::memory>("memory", record::Empty::omit),
      record::written<&LastRun::trail>("trail", record::Empty::omit),
  };
  static constexpr record::Table kTable{"LastRun", kFields};
  return kTable;
}

const core::record::Table& DiagnosticsReport::fields() {
  namespace record = core::record;
  using record::Empty;
  // `Empty::omit` stands on the optional members only. The lists are written even when empty, so a
  // reader can tell "none found" from "not looked at".
  static constexpr record::Field kFields[] = {
      record::written<&DiagnosticsReport::app>("app"),
      record::written<&DiagnosticsReport::cpu_cores>("cpu_cores"),
      record::written<&DiagnosticsReport::crash_reports>("crash_reports", Empty::omit),
      record::written<&DiagnosticsReport::gpus>("gpus"),
      record::written<&DiagnosticsReport::last_run>("last_run", Empty::omit),
      record::written<&DiagnosticsReport::memory>("memory", Empty::omit),
      record::written<&DiagnosticsReport::minidumps>("minidumps", Empty::omit),
      record::written<&DiagnosticsReport::os>("os"),
      record::written<&DiagnosticsReport::third_party_dlls>("third_party_dlls"),
      record::written<&DiagnosticsReport::trail>("trail"),
      record::written<&DiagnosticsReport::webview>("webview"),
      record::written<&DiagnosticsReport::webview2_crashes_any_app>("webview2_crashes_any_app"),
      record::written<&DiagnosticsReport::zorvik_crashes>("zorvik_crashes"),
  };
  static constexpr record::Table kTable{"DiagnosticsReport", kFields};
  return kTable;
}

std::vector<std::string> foreign_modules_from(
    std::string_view maps, const std::optional<std::filesystem::path>& program_folder) {
  std::string program_prefix;
  if (program_folder) {
    program_prefix = program_folder->string();
    // Ends the folder in exactly one slash, whatever it came with. "/opt/app" becomes "/opt/app/",
    // so "/opt/app-tools/x.so" is not mistaken for a library of the program.
    while (program_prefix.ends_with('/')) {
      program_prefix.pop_back();
    }
    program_prefix += '/';
  }
  std::set<std::string> modules;
  std::set<std::string> looked_at;
  // The limit is on distinct library paths, system ones included, not on lines, because one
  // library usually has several mappings.
  while (!maps.empty() && looked_at.size() < kMaxModules) {
    const std::size_t end = maps.find('\n');
    const std::string_view line = maps.substr(0, end);
    maps = end == std::string_view::npos ? std::string_view() : maps.substr(end + 1);
    // address perms offset device inode path: only executable mappings of a file.
    const std::size_t perms = line.find(' ');
    // The permissions are the four characters after the first space. "r-xp" passes and "r--p" does
    // not, so a library mapped only as data is skipped.
    if (perms == std::string_view::npos ||
        line.substr(perms + 1, 4).find('x') == std::string_view::npos) {
      continue;
    }
    // No field before the path holds a slash, so the first one starts it, and taking the rest of
    // the line keeps spaces in folder names. Anonymous mappings and names such as "[heap]" have
    // none.
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) {
      continue;
    }
    std::string path(line.substr(slash));
    // The kernel adds this suffix when the file was removed or replaced while mapped. Without
    // cutting it, the name would show the suffix and the same path could be looked at twice.
    if (path.ends_with(" (deleted)")) {
      path.resize(path.size() - std::string_view(" (deleted)").size());
    }
    const std::string name = path.substr(path.rfind('/') + 1);
    // The name is tested first, so files that are not libraries do not use up the limit. `insert`
    // then reports a path already seen.
    if (name.find(".so") == std::string::npos || !looked_at.insert(path).second) {
      continue;
    }
    if (is_system_library(path) || (!program_prefix.empty() && path.starts_with(program_prefix))) {
      continue;
    }
    // The set sorts the names and merges libraries of the same name from different folders.
    modules.insert(name);
  }
  return {modules.begin(), modules.end()};
}

std::optional<std::string> diagnostics_memory_text(std::string_view meminfo) {
  const auto figures = core::memory_figures_from(meminfo);
  // Without the installed total the other figures say little, so the whole text is dropped.
  if (!figures || !figures->total_bytes) {
    return std::nullopt;
  }
  return gib_text(*figures->total_bytes) + " installed · " + gib_text(figures->available_bytes) +
         " free · commit " + gib_text(figures->commit_room_bytes) + " left";
}

DiagnosticsReport build_diagnostics_report() {
  DiagnosticsReport report;
  report.app = "Zorvik " ZORVIK_VERSION " (release)";
  report.os = platform::os_version_text().value_or("linux") + " · x86_64";
  const auto webview = platform::webview_runtime_version();
  report.webview = webview ? *webview : "unknown (" + webview.error() + ")";
  report.memory = diagnostics_memory_text(read_text_file("/proc/meminfo"));
  report.gpus = platform::gpu_names();
  report.cpu_cores = platform::cpu_core_count();
  // Before the crash session state exists these three members stay absent, which is different from
  // reporting "off" or zero files.
  if (const core::CrashSessionState* state = core::crash_session_state()) {
    report.crash_reports = crash_reporting_active() ? "on" : "off";
    report.minidumps = count_minidumps(state->app_folder / core::kCrashFilesFolder);
    report.last_run = last_run_of(*state);
  }
  report.trail = core::crash_trail_snapshot();
  const std::uint64_t now = core::unix_millis_now();
  // Guards the unsigned subtraction: with a clock that reads less than 14 days after 1970, the
  // range starts at 0 and does not wrap to a far future time.
  const std::uint64_t since = now > kCrashLinesSinceMillis ? now - kCrashLinesSinceMillis : 0;
  const auto roots = wer_report_roots();
  report.zorvik_crashes = wer_report_lines(roots, wer_folder_is_app, since);
  report.webview2_crashes_any_app = wer_report_lines(roots, wer_folder_is_webview, since);
  std::optional<std::filesystem::path> program_folder;
  if (const auto executable = core::current_executable()) {
    // If the executable is unknown the folder stays empty, and the program's own libraries may
    // then be listed as foreign.
    program_folder = executable->parent_path();
  }
  report.third_party_dlls = foreign_modules_from(read_text_file("/proc/self/maps"), program_folder);
  scrub_report(report);
  return report;
}

nlohmann::json diagnostics_json(const DiagnosticsReport& report) {
  // `nlohmann::json` keeps object keys in a sorted map, so the key order does not rest on the
  // order of the field table.
  return nlohmann::json(core::record::write(report));
}

std::string diagnostics_reference() {
  std::array<unsigned char, kReferenceLength> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    // The system's generator never fails on Linux; a fixed draw still gives a valid code.
    bytes.fill(0);
  }
  std::string reference = "Z-";
  for (unsigned char byte : bytes) {
    // The remainder picks the character: byte 40 gives 40 % 31 = 9, which is "K".
    reference += kReferenceAlphabet[byte % kReferenceAlphabet.size()];
  }
  return reference;
}

std::expected<std::string, std::string> send_diagnostics(std::string_view note) {
  const DiagnosticsReport report = build_diagnostics_report();
  const std::string reference = diagnostics_reference();
  CrashEvent event = crash_event_new(EventLevel::log, "user-diagnostics",
                                     "User diagnostics " + reference, core::crash_trail_snapshot());
  event.tags = {"user-diagnostics", reference};
  // Replaces the event's data as a whole, so the note and the reference have to be added after it.
  event.data = diagnostics_json(report);
  // A note of nothing but white space is left out and not sent as an empty text.
  if (const std::string trimmed = core::trim_unicode(note); !trimmed.empty()) {
    event.data["note"] = core::scrub_secrets(trimmed, kNoteCap);
  }
  event.data["reference"] = reference;
  nlohmann::json built = build_crash_event(event, app_environment(), core::unix_millis_now());
  // `build_crash_event` marks log events as "error". This one is a request of the user and not a
  // failure, so the level is changed once the event is built.
  built["data"]["@level"] = "info";
  nlohmann::json events = nlohmann::json::array();
  events.push_back(std::move(built));
  const auto status = post_crash_events(events);
  // No status means the transfer itself failed, so the user is pointed to the connection; an
  // answer outside 2xx shows its number instead.
  if (!status) {
    return std::unexpected(std::string("ส่งไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่"));
  }
  if (*status < 200 || *status > 299) {
    return std::unexpected("ส่งไม่สำเร็จ (HTTP " + std::to_string(*status) + ") ลองใหม่อีกครั้ง");
  }
  return reference;
}

}  // namespace zorvik::crash
