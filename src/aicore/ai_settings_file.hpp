// Reading and writing `ai-settings.json`. Readers never cache: every use loads the file anew.
// Changes go through `update_ai_settings`, which holds the one process-wide settings lock
// across the read, the change and the save, so concurrent changes never lose one another.
#pragma once

#include "aicore/ai_settings.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

namespace zorvik::aicore {

// The folder that holds the file: the data folder, or the path resolver's error text.
std::expected<std::filesystem::path, std::string> ai_settings_dir();

// The lenient reader: any read failure, a missing file included, gives the default record.
AiConfig load_ai_settings(const std::filesystem::path& folder);

// `ai_settings_dir` then `load_ai_settings`; fails only with the folder's error text.
std::expected<AiConfig, std::string> load_ai_settings_for_app();

struct ReadRetry {
  int attempts = 5;
  std::chrono::milliseconds pause{40};
};

// The reader of a read-modify-write: a missing file gives the default record at once; any other
// read failure is retried, and after the last attempt gives
// "อ่านการตั้งค่า AI ไม่ได้ ลองใหม่อีกครั้ง (<OS error text>)".
std::expected<AiConfig, std::string> read_ai_settings(const std::filesystem::path& folder,
                                                      ReadRetry retry = {});

// Creates the folder when missing and writes the written form through `core::write_file_replace`,
// readable by the user alone. The error is the operating system's text; the old file stays as it
// was.
std::expected<void, std::string> save_ai_settings(const std::filesystem::path& folder,
                                                  const AiConfig& config);

// The lock every change of the settings holds from its read to its save. Readers never take it.
std::mutex& ai_settings_lock();

// A change applied to the freshly read record; an error text cancels the change (nothing saved).
using SettingsChange = std::function<std::expected<void, std::string>(AiConfig& config)>;

// Under `ai_settings_lock`: folder, `read_ai_settings`, `change`, `save_ai_settings`. The
// record as saved, or the first failing step's text (the file then unchanged).
std::expected<AiConfig, std::string> update_ai_settings(const SettingsChange& change);

}  // namespace zorvik::aicore
