// A browser's own temporary folder, given to it as TMPDIR. A browser that is killed (a cancelled
// recording or render, a handle released without closing) never removes what it made there (its
// "org.chromium.Chromium.*" socket folder, for one), so each browser gets a fresh private folder
// that its owner removes whatever way it ends; folders of earlier processes that died before they
// could remove theirs are swept when the next one is made.
#pragma once

#include <expected>
#include <filesystem>
#include <system_error>

namespace zorvik::web {

class BrowserTempFolder {
 public:
  // A new folder "zva-<pid>-XXXXXX" (mode 0700) in the system's temporary folder, or in /tmp
  // when that path is too long for the browser's socket inside it; the system's error when
  // none can be made.
  static std::expected<BrowserTempFolder, std::error_code> create();

  BrowserTempFolder(BrowserTempFolder&& other) noexcept;
  BrowserTempFolder& operator=(BrowserTempFolder&&) = delete;
  BrowserTempFolder(const BrowserTempFolder&) = delete;
  BrowserTempFolder& operator=(const BrowserTempFolder&) = delete;
  // Removes the folder with everything in it (never through a link).
  ~BrowserTempFolder();

  const std::filesystem::path& path() const { return path_; }

 private:
  explicit BrowserTempFolder(std::filesystem::path path);

  std::filesystem::path path_;
};

// Removes the folders "zva-<pid>-*" of `base` that are ours (real folders of this user) and whose
// process is gone; answers how many.
std::size_t remove_stale_browser_temp_folders(const std::filesystem::path& base);

}  // namespace zorvik::web
