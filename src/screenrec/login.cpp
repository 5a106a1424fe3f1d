#include "screenrec/login.hpp"

#include "core/cancel.hpp"
#include "core/folder_walk.hpp"
#include "core/host_resolver.hpp"
#include "core/record.hpp"
#include "core/runtime.hpp"
#include "screenrec/explore.hpp"
#include "screenrec/screenrec_texts.hpp"
#include "screenrec/session_cookies.hpp"
#include "screenrec/url_guard.hpp"
#include "web/browser.hpp"

#include <fcntl.h>

#include <map>
#include <mutex>
#include <thread>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
constexpr auto kSaveEvery = 2s;
constexpr auto kCookieCallLimit = 30s;
constexpr int kClearAttempts = 10;
constexpr auto kClearPause = 300ms;

struct LoginEntry {
  std::shared_ptr<web::BrowserHandle> browser;
  std::shared_ptr<core::CancelSource> watcher_stop;

  void stop_watcher() const {
    if (watcher_stop) {
      watcher_stop->set();
    }
  }
};

// The process-wide login browsers by profile folder. Taken before a handle's process slot and
// before the channel-browsers set, never after them.
std::mutex login_browsers_mutex;
std::map<std::filesystem::path, LoginEntry>& login_browsers() {
  static std::map<std::filesystem::path, LoginEntry> entries;  // login_browsers_mutex
  return entries;
}

std::optional<LoginEntry> take_login_browser(const std::filesystem::path& profile_dir) {
  std::lock_guard lock(login_browsers_mutex);
  const auto found = login_browsers().find(profile_dir.lexically_normal());
  if (found == login_browsers().end()) {
    return std::nullopt;
  }
  LoginEntry entry = std::move(found->second);
  login_browsers().erase(found);
  return entry;
}

void save_session_cookies(web::BrowserHandle& browser, const std::filesystem::path& profile_dir,
                          std::string* last_saved) {
  auto cookies = web::cdp_call(browser.connection(), "Storage.getCookies", nlohmann::json::object(),
                               std::nullopt, kCookieCallLimit);
  if (!cookies) {
    return;  // the saved cookies stay as they were
  }
  std::string text = session_cookie_text(*cookies);
  if (last_saved != nullptr && *last_saved == text) {
    return;
  }
  store_session_cookies(profile_dir, text);
  if (last_saved != nullptr) {
    *last_saved = std::move(text);
  }
}

void watch_login_cookies(const std::shared_ptr<web::BrowserHandle>& browser,
                         const std::filesystem::path& profile_dir, const core::CancelFlag& stop) {
  std::string last_saved;
  while (!stop.wait_for(kSaveEvery)) {
    if (web::browser_exited(*browser) || browser->connection().closed()) {
      return;
    }
    save_session_cookies(*browser, profile_dir, &last_saved);
  }
}

void close_login_entry(const LoginEntry& entry) {
  entry.stop_watcher();
  web::close_browser(*entry.browser);
}

}  // namespace

const core::record::Table& LoginState::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LoginState::open>("open"),
      record::written<&LoginState::has_profile>("hasProfile"),
  };
  static constexpr record::Table kTable{"LoginState", kFields};
  return kTable;
}

bool login_browser_registered(const std::filesystem::path& profile_dir) {
  std::lock_guard lock(login_browsers_mutex);
  return login_browsers().contains(profile_dir.lexically_normal());
}

core::Status login_open(std::string_view profile, std::string_view url) {
  auto start = url_guard_check(url);
  if (!start) {
    return std::unexpected(std::move(start.error()));
  }
  auto profile_dir = web::browser_profile_dir(profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  if (auto old = take_login_browser(*profile_dir)) {
    close_login_entry(*old);
  }
  close_profile_sessions(*profile_dir);
  const auto browser = web::find_browser();
  if (!browser) {
    return std::unexpected(core::app_error_new("no_browser", std::string(texts::kNoBrowser)));
  }
  web::LaunchOptions launch;
  launch.browser_path = browser->path;
  // The user may go anywhere in this window, so no host is pinned; only a test's routing maps.
  if (std::string rules = core::browser_host_rules({}); !rules.empty()) {
    launch.extra_args.push_back("--host-resolver-rules=" + rules);
  }
  launch.profile_dir = *profile_dir;
  launch.width = 1200;
  launch.height = 900;
  launch.start_url = start->url;
  launch.headless = false;
  auto launched = web::launch_browser(launch);
  if (!launched) {
    return std::unexpected(core::app_error_new("browser", std::move(launched.error())));
  }
  LoginEntry entry{*launched, std::make_shared<core::CancelSource>()};
  core::Runtime::instance().spawn_blocking(
      [browser = entry.browser, folder = *profile_dir, stop = entry.watcher_stop->flag()] {
        watch_login_cookies(browser, folder, stop);
      });
  std::optional<LoginEntry> replaced;
  {
    std::lock_guard lock(login_browsers_mutex);
    auto& slot = login_browsers()[profile_dir->lexically_normal()];
    if (slot.browser) {
      replaced = std::move(slot);
    }
    slot = std::move(entry);
  }
  if (replaced) {
    replaced->stop_watcher();
  }
  return {};
}

core::Result<LoginState> login_state(std::string_view profile) {
  auto profile_dir = web::browser_profile_dir(profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  LoginState state;
  std::optional<LoginEntry> gone;
  {
    std::lock_guard lock(login_browsers_mutex);
    const auto found = login_browsers().find(profile_dir->lexically_normal());
    if (found != login_browsers().end()) {
      if (web::browser_exited(*found->second.browser) ||
          found->second.browser->connection().closed()) {
        gone = std::move(found->second);
        login_browsers().erase(found);
      } else {
        state.open = true;
      }
    }
  }
  if (gone) {
    gone->stop_watcher();
  }
  std::error_code error;
  state.has_profile = std::filesystem::is_directory(*profile_dir / "Default", error);
  return state;
}

core::Status login_finish(std::string_view profile) {
  auto profile_dir = web::browser_profile_dir(profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  auto entry = take_login_browser(*profile_dir);
  if (!entry) {
    return {};
  }
  entry->stop_watcher();
  if (!entry->browser->connection().closed()) {
    save_session_cookies(*entry->browser, *profile_dir, nullptr);
  }
  web::close_browser(*entry->browser);
  return {};
}

core::Status profile_clear(std::string_view profile) {
  auto profile_dir = web::browser_profile_dir(profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  if (auto entry = take_login_browser(*profile_dir)) {
    close_login_entry(*entry);
  }
  close_profile_sessions(*profile_dir);
  forget_session_cookies(*profile_dir);
  std::error_code error;
  if (!std::filesystem::exists(*profile_dir, error)) {
    return {};
  }
  for (int attempt = 0; attempt < kClearAttempts; ++attempt) {
    // Through descriptors, so a link inside the profile never leads the removal out of it.
    if (!core::remove_tree_at(AT_FDCWD, *profile_dir)) {
      return {};
    }
    std::this_thread::sleep_for(kClearPause);
  }
  return std::unexpected(core::app_error_new("io", std::string(texts::kLoginClearFailed)));
}

}  // namespace zorvik::screenrec
