#include "ai/ai_settings_file.hpp"

#include "ai/ai_error.hpp"
#include "storage/data_dir.hpp"
#include "storage/read_file.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace zorvik::ai {
namespace {

constexpr char kTempSuffix[] = ".tmp";

std::string os_text(int error) {
  return std::error_code(error, std::generic_category()).message();
}

// Writes the whole text to `path` (created or truncated) and flushes it to the disk.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path,
                                                  std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return std::unexpected(os_text(errno));
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      const int error = errno;
      ::close(fd);
      return std::unexpected(os_text(error));
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(os_text(error));
  }
  if (::close(fd) != 0) {
    return std::unexpected(os_text(errno));
  }
  return {};
}

}  // namespace

std::expected<std::filesystem::path, std::string> ai_settings_dir() {
  return storage::resolve_app_data_dir();
}

AiConfig load_ai_settings(const std::filesystem::path& folder) {
  const auto bytes = storage::read_whole_file(folder / kAiSettingsFile);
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
    auto bytes = storage::read_whole_file(path);
    if (bytes) {
      // Text that is not UTF-8 is decoded like any other unreadable content (the defaults):
      // retrying cannot change a file that nothing else rewrites, and refusing it would block
      // every settings change for good.
      return decode_ai_settings(*bytes);
    }
    if (bytes.error() == std::errc::no_such_file_or_directory) {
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
  auto temp = target;
  temp += kTempSuffix;
  if (auto written = write_whole_file(temp, encode_ai_settings(config)); !written) {
    return written;
  }
  // A failed rename leaves the temporary file behind and the settings file untouched.
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    return std::unexpected(os_text(errno));
  }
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

}  // namespace zorvik::ai
