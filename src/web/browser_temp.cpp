#include "web/browser_temp.hpp"

#include "core/folder_walk.hpp"
#include "core/number_text.hpp"
#include "core/process_alive.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::web {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBrowserTempPrefix = "zva-";
// The browser puts a socket two names below its TMPDIR ("org.chromium.Chromium.XXXXXX/
// SingletonSocket", a little longer for other brands) and stops at once when the socket's path
// does not fit the 108 bytes of a socket address.
constexpr std::size_t kMaxBrowserTempPath = 108 - 64;

// The process id in "zva-<pid>-XXXXXX", or 0.
pid_t browser_temp_owner(std::string_view name) {
  if (!name.starts_with(kBrowserTempPrefix)) {
    return 0;
  }
  name.remove_prefix(kBrowserTempPrefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) {
    return 0;
  }
  const auto pid = core::parse_whole_integer<pid_t>(name.substr(0, dash));
  return pid && *pid > 0 ? *pid : 0;
}

}  // namespace

std::size_t remove_stale_browser_temp_folders(const fs::path& base) {
  std::size_t removed = 0;
  std::error_code error;
  fs::directory_iterator it(base, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    const pid_t pid = browser_temp_owner(name);
    if (pid == 0 || pid == ::getpid()) {
      continue;
    }
    struct stat info {};
    if (::lstat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    // The folder changed last while its owner ran: a process of that id that started later is
    // another one.
    const auto changed = static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1'000'000'000u +
                         static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
    if (core::process_may_still_run(pid, changed)) {
      continue;
    }
    if (!core::remove_tree_at(AT_FDCWD, it->path())) {
      ++removed;
    }
  }
  return removed;
}

std::expected<BrowserTempFolder, std::error_code> BrowserTempFolder::create() {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  const std::string name = fmt::format("{}{}-XXXXXX", kBrowserTempPrefix, ::getpid());
  if (error || (base / name).string().size() > kMaxBrowserTempPath) {
    base = "/tmp";
  }
  (void)remove_stale_browser_temp_folders(base);
  std::string pattern = (base / name).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  return BrowserTempFolder(fs::path(pattern));
}

BrowserTempFolder::BrowserTempFolder(fs::path path) : path_(std::move(path)) {}

BrowserTempFolder::BrowserTempFolder(BrowserTempFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

BrowserTempFolder::~BrowserTempFolder() {
  if (!path_.empty()) {
    (void)core::remove_tree_at(AT_FDCWD, path_);
  }
}

}  // namespace zorvik::web
