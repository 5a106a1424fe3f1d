// The browser the screen recorder and the animations drive: finding one on the machine, starting
// it on a channel's profile folder with its DevTools endpoint on the loopback address, and ending
// it. At most one browser runs on a profile folder at a time (`ChannelBrowsers`): a folder is
// claimed from the launch until the last holder of its `BrowserHandle` lets it go.
#pragma once

#include "core/app_error.hpp"
#include "core/subprocess.hpp"
#include "web/browser_temp.hpp"
#include "web/cdp.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::web {

// A browser that was found: its executable and one of "env" (the override), "edge", "chrome",
// "brave".
struct BrowserInfo {
  std::string path;
  std::string kind;
  static const core::record::Table& fields();
};

// `ZORVIK_BROWSER` when it names a regular file, else the first of the Chromium family on PATH.
// Looks again at every call.
std::optional<BrowserInfo> find_browser();

// The reply of `screenrec_status`.
struct BrowserStatus {
  std::optional<BrowserInfo> browser;
  bool ffmpeg = false;
  static const core::record::Table& fields();
};
BrowserStatus browser_status();

struct LaunchOptions {
  std::string browser_path;
  std::vector<std::string> extra_args;  // after the fixed switches, before the address
  std::filesystem::path profile_dir;
  std::uint32_t width = 1200;
  std::uint32_t height = 900;
  std::optional<std::string> start_url;  // a visible browser's first page
  bool headless = true;
  // Variables set for the browser and what it starts, over our own. Without TMPDIR here the
  // launch makes the browser a private one that goes with its handle.
  std::vector<std::pair<std::string, std::string>> environment;
  // Browser features switched off beside the fixed ones. They join the fixed list in one
  // `--disable-features` switch: the browser reads only the last such switch.
  std::vector<std::string> disabled_features;
};

// The argument list of a launch (without the program).
std::vector<std::string> browser_arguments(const LaunchOptions& options);

// One launched browser, shared by its holders. Releasing the last holder kills the browser when
// `close_browser` has not ended it, and frees the profile folder.
class BrowserHandle {
 public:
  BrowserHandle(std::filesystem::path profile_dir, std::optional<std::uint32_t> owned_pid,
                std::shared_ptr<CdpConnection> connection, core::Subprocess process,
                std::optional<BrowserTempFolder> temp = std::nullopt);
  ~BrowserHandle();
  BrowserHandle(const BrowserHandle&) = delete;
  BrowserHandle& operator=(const BrowserHandle&) = delete;

  const std::filesystem::path& profile_dir() const { return profile_dir_; }
  // Present only when the launched program left at once and the browser told its own id.
  std::optional<std::uint32_t> owned_pid() const { return owned_pid_; }
  CdpConnection& connection() const { return *connection_; }
  const std::shared_ptr<CdpConnection>& shared_connection() const { return connection_; }
  // The process id of the launched program while the handle holds it.
  std::optional<pid_t> process_id() const;

 private:
  friend void close_browser(BrowserHandle& handle);
  friend bool browser_exited(BrowserHandle& handle);
  std::optional<core::Subprocess> take_process();

  // First, so that it goes last: after the browser has been killed.
  std::optional<BrowserTempFolder> temp_;
  std::filesystem::path profile_dir_;
  std::optional<std::uint32_t> owned_pid_;
  std::shared_ptr<CdpConnection> connection_;
  mutable std::mutex process_mutex_;
  std::optional<core::Subprocess> process_;  // guarded by process_mutex_
};

// Starts the browser and connects to it; a Thai sentence on failure (the callers wrap it).
std::expected<std::shared_ptr<BrowserHandle>, std::string> launch_browser(
    const LaunchOptions& options);

// Asks the browser to close and waits for it (8 s, then a kill and 3 s more). The handle stays
// valid; its profile folder is freed only with the handle.
void close_browser(BrowserHandle& handle);

// Whether the browser has gone.
bool browser_exited(BrowserHandle& handle);

// Ends the process and its whole group; failures are ignored.
void kill_process_tree(std::uint32_t pid);

// The channel's profile folder below the data folder: "screenrec/profiles/<key>", the key kept to
// its ASCII letters, digits, "_" and "-" (at most 64 of them). Not created here.
core::Result<std::filesystem::path> browser_profile_dir(std::string_view channel_key);
core::Result<std::filesystem::path> browser_profile_dir_in(const std::filesystem::path& data_dir,
                                                           std::string_view channel_key);
core::AppError app_data_dir_error(std::string_view lookup_error);

// Whether a launched browser holds the folder now.
bool channel_browser_claimed(const std::filesystem::path& profile_dir);

}  // namespace zorvik::web
