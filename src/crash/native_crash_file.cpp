/*
 * Describes the crash record's JSON fields, names its file and turns a record into a crash event.
 * The reporter child fills and writes the record while the application is crashing; the event is
 * built from it at the next start, so it draws on the record alone.
 */
#include "crash/native_crash_file.hpp"

#include "core/ascii_text.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::crash {

// The table is returned by reference, so it has static storage. Members that are `std::optional`
// are listed as optional; the two lists are defaulted.
const core::record::Table& NativeCrashFile::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&NativeCrashFile::schema>("schema"),
      record::required<&NativeCrashFile::signal>("signal"),
      record::required<&NativeCrashFile::code>("code"),
      record::optional<&NativeCrashFile::address>("address"),
      record::optional<&NativeCrashFile::module>("module"),
      record::optional<&NativeCrashFile::offset>("offset"),
      record::optional<&NativeCrashFile::thread>("thread"),
      record::defaulted<&NativeCrashFile::frames>("frames"),
      record::required<&NativeCrashFile::version>("version"),
      record::required<&NativeCrashFile::time>("time"),
      record::required<&NativeCrashFile::pid>("pid"),
      record::defaulted<&NativeCrashFile::trail>("trail"),
  };
  static constexpr record::Table kTable{"NativeCrashFile", kFields};
  return kTable;
}

std::string native_crash_file_name(std::uint64_t time, std::uint32_t pid) {
  return "zorvik-" + std::to_string(time) + "-" + std::to_string(pid) + ".json";
}

// Only the two ends are compared: "Zorvik-abc.JSON" passes too, so a match doesn't prove that the
// middle holds a time and a pid.
bool is_native_crash_file_name(std::string_view name) {
  const std::string lower = core::ascii_lower(name);
  return lower.size() > 10 && lower.starts_with("zorvik-") && lower.ends_with(".json");
}

CrashEvent native_crash_event(const NativeCrashFile& file) {
  std::string message =
      "Linux crash: " + file.signal + " in " + file.module.value_or("?") + " (" + file.code + ")";
  // For example "Linux crash: SIGSEGV in libfoo.so (SEGV_MAPERR) +0x1a2b"; with no module or
  // offset, "Linux crash: SIGABRT in ? (SI_TKILL)".
  if (file.offset) {
    message += " +" + *file.offset;
  }
  CrashEvent event =
      crash_event_new(EventLevel::error, "linux-crash", std::move(message), file.trail);
  event.error_type = file.signal + " " + file.code;
  // Without frames `stack_trace` isn't assigned; otherwise every frame, the last included, ends in
  // a newline.
  if (!file.frames.empty()) {
    std::string stack;
    for (const auto& frame : file.frames) {
      stack += frame + "\n";
    }
    event.stack_trace = std::move(stack);
  }
  event.data["signal"] = file.signal;
  if (file.address) {
    event.data["address"] = *file.address;
  }
  if (file.thread) {
    event.data["thread"] = *file.thread;
  }
  // Taken from the file because the application may have been updated between the crash and this
  // start.
  event.version = file.version;
  event.date_millis = file.time;
  event.tags = {"native-crash"};
  return event;
}

}  // namespace zorvik::crash
