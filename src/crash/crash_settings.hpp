// The switch of crash reporting: `crash-settings.json` in the data folder, the process-wide flag
// it starts (held by the crash session state) and the reply of the settings commands.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

namespace zorvik::crash {

inline constexpr char kCrashSettingsFile[] = "crash-settings.json";

// On unless `crash-settings.json` in `app_folder` parses and its `enabled` is false: a missing
// or unreadable file, text that is not JSON, another type, a repeated or missing key all count
// as on.
bool load_crash_settings(const std::filesystem::path& app_folder);

// Writes {"enabled": …} pretty-printed with two spaces through core's writer, creating the folder
// first. The failure is the operating system's error text.
std::expected<void, std::string> save_crash_settings(const std::filesystem::path& app_folder,
                                                     bool enabled);

// The crash session state exists and its flag is on.
bool crash_reporting_active();

// The settings commands' reply.
struct CrashSettingsReply {
  bool enabled = false;  // the flag; false while the crash session state does not exist
  // `crash_reporting_active`, and false while the reporter child of fatal signals is missing:
  // turned on at a launch that started with reporting off (it takes full effect after a
  // restart), or the child died twice in this run. The program's own reports go out either way.
  bool active = false;
  std::uint64_t pending = 0;  // panic files waiting in the crash folder; 0 without the state

  bool operator==(const CrashSettingsReply&) const = default;
  static const core::record::Table& fields();
};

CrashSettingsReply crash_settings_reply();

// Saves the switch and then sets the flag. Before the crash session state exists: "ยังไม่พร้อม
// ลองใหม่อีกครั้ง", nothing written; a failed save: "บันทึกการตั้งค่าไม่สำเร็จ: " and the system's
// text, the flag unchanged.
std::expected<CrashSettingsReply, std::string> set_crash_reporting_enabled(bool enabled);

inline constexpr std::string_view kNotReadyText = "ยังไม่พร้อม ลองใหม่อีกครั้ง";
inline constexpr std::string_view kSaveFailedText = "บันทึกการตั้งค่าไม่สำเร็จ: ";

}  // namespace zorvik::crash
