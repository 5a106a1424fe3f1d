// The diagnostics report the settings screen shows and sends on the user's request: versions,
// memory, graphics adapters, cores, the crash-report state, waiting crash files, how the earlier
// run ended, the breadcrumb trail, recent crash reports of the application and the web view, and
// libraries from outside the system and the program loaded into the process. Every text in it is
// scrubbed. Sending works with crash reporting off: the user asks for it.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::crash {

struct MinidumpCount {
  std::uint64_t waiting = 0;  // entries of crash/minidumps
  std::uint64_t bytes = 0;    // their total size
  static const core::record::Table& fields();
};

// How the earlier run ended: "unexpectedly" with its uptime, memory reading (null when none was
// taken) and trail while the unclean exit is still held; else only "normally (or first run)".
struct LastRun {
  std::string ended;
  std::optional<std::uint64_t> uptime_secs;
  std::optional<nlohmann::json> memory;
  std::optional<std::vector<std::string>> trail;
  static const core::record::Table& fields();
};

// The members in ascending byte order, as the report is shown and sent; the three crash-state
// members only while the crash session state exists, `memory` only when it could be read.
struct DiagnosticsReport {
  std::string app;
  std::uint32_t cpu_cores = 0;
  std::optional<std::string> crash_reports;  // "on" or "off"
  std::vector<std::string> gpus;
  std::optional<LastRun> last_run;
  std::optional<std::string> memory;
  std::optional<MinidumpCount> minidumps;
  std::string os;
  std::vector<std::string> third_party_dlls;
  std::vector<std::string> trail;
  std::string webview;
  std::vector<std::string> webview2_crashes_any_app;
  std::vector<std::string> zorvik_crashes;
  static const core::record::Table& fields();
};

DiagnosticsReport build_diagnostics_report();

// The report as a JSON object, keys in ascending byte order.
nlohmann::json diagnostics_json(const DiagnosticsReport& report);

// "Z-" and six characters drawn from "ABCDEFGHJKMNPQRSTUVWXYZ23456789" by the system's random
// generator.
std::string diagnostics_reference();

// Builds the report and posts it with `note` as a "user-diagnostics" event (no on/off check, no
// duplicate or flood guard); answers the reference code. A status outside 2xx fails with
// "ส่งไม่สำเร็จ (HTTP <status>) ลองใหม่อีกครั้ง", a failed transfer with
// "ส่งไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่".
std::expected<std::string, std::string> send_diagnostics(std::string_view note);

// ---- Inner steps, usable on their own ----

// The libraries of a /proc/<pid>/maps text (files with ".so" in their name mapped executable)
// that are neither the system's (under /usr but not /usr/local, /lib, /lib64, /lib32, /libx32)
// nor in `program_folder`, by file name only: no folder of the user's shows, and the scrubber
// would reduce any other folder to "<path>" anyway. At most 1024 looked at, without
// duplicates, sorted.
std::vector<std::string> foreign_modules_from(
    std::string_view maps, const std::optional<std::filesystem::path>& program_folder);

// "<total> installed · <available> free · commit <room> left", each in GiB with one decimal and
// " GB"; nothing without the installed memory.
std::optional<std::string> diagnostics_memory_text(std::string_view meminfo);

}  // namespace zorvik::crash
