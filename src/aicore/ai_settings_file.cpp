#include "aicore/ai_settings_file.hpp"

#include "aicore/ai_error.hpp"
#include "core/atomic_file.hpp"
#include "core/read_file.hpp"
#include "storage/data_dir.hpp"

#include <fmt/format.h>

#include <unistd.h>

#include <thread>

namespace zorvik::aicore {
namespace {

// The fixed temporary name that earlier versions wrote through; one may be left by a kill.
constexpr char kOldTempSuffix[] = ".tmp";

// Settings are a few keys: a file far larger is none of ours.
constexpr std::uint64_t kMaxAiSettingsBytes = 1024 * 1024;

}  // namespace

std::expected<std::filesystem::path, std::string> ai_settings_dir() {
  return storage::resolve_app_data_dir();
}

AiConfig load_ai_settings(const std::filesystem::path& folder) {
  const auto bytes = core::read_file(folder / kAiSettingsFile, kMaxAiSettingsBytes);
  if (!bytes) {
    return AiConfig{};
  }
  return decode_ai_settings(*bytes);
}

std::expected<AiConfig, std::string> load_ai_settings_for_app() {
  auto folder = ai_settings_dir();
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  return load_ai_settings(*folder);
}

std::expected<AiConfig, std::string> read_ai_settings(const std::filesystem::path& folder,
                                                      ReadRetry retry) {
  const auto path = folder / kAiSettingsFile;
  std::string last_error;
  for (int attempt = 1; attempt <= retry.attempts; ++attempt) {
    auto bytes = core::read_file(path, kMaxAiSettingsBytes);
    if (bytes) {
      // Text that is not UTF-8 is decoded like any other unreadable content (the defaults):
      // retrying cannot change a file that nothing else rewrites, and refusing it would block
      // every settings change for good.
      return decode_ai_settings(*bytes);
    }
    // Retrying cannot make a link, a pipe or an oversized file usable: they read as missing.
    if (core::is_missing_or_unusable(bytes.error())) {
      return AiConfig{};
    }
    last_error = bytes.error().message();
    if (attempt < retry.attempts) {
      std::this_thread::sleep_for(retry.pause);
    }
  }
  return std::unexpected(fmt::format(texts::kSettingsUnreadable, last_error));
}

std::expected<void, std::string> save_ai_settings(const std::filesystem::path& folder,
                                                  const AiConfig& config) {
  if (const auto error = storage::create_folder_all(folder)) {
    return std::unexpected(error.message());
  }
  const auto target = folder / kAiSettingsFile;
  // Only the user may read the file: it names their providers and models.
  if (const auto written = core::write_file_replace(target, encode_ai_settings(config), 0600);
      !written) {
    return std::unexpected(written.error().os_text());
  }
  auto old_temp = target;
  old_temp += kOldTempSuffix;
  ::unlink(old_temp.c_str());
  return {};
}

std::mutex& ai_settings_lock() {
  static auto* lock = new std::mutex();  // never destroyed: worker threads may outlive statics
  return *lock;
}

std::expected<AiConfig, std::string> update_ai_settings(const SettingsChange& change) {
  std::lock_guard guard(ai_settings_lock());
  auto folder = ai_settings_dir();
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  auto config = read_ai_settings(*folder);
  if (!config) {
    return config;
  }
  if (auto changed = change(*config); !changed) {
    return std::unexpected(std::move(changed.error()));
  }
  if (auto saved = save_ai_settings(*folder, *config); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return config;
}

}  // namespace zorvik::aicore
