/*
 * Finds an installed Chromium-family browser, starts it on a channel's own profile folder and
 * connects to its DevTools socket. `launch_browser` claims the folder, starts the program, polls
 * for the port file the browser writes, opens the socket and returns a `BrowserHandle` that owns
 * the process, the connection and the claim. A process-wide set under one mutex holds the claims,
 * so a folder has at most one browser from this process at a time. `close_browser` ends the
 * browser politely and then by force; the handle's destructor kills whatever was not closed and
 * frees the claim.
 */
#include "web/browser.hpp"

#include "core/ascii_text.hpp"
#include "core/env.hpp"
#include "core/number_text.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/utf8.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"
#include "web/cdp_websocket.hpp"
#include "web/web_texts.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <thread>

namespace zorvik::web {
namespace {

using namespace std::chrono_literals;

constexpr auto kPortFileLimit = 30s;
constexpr auto kPortFilePoll = 100ms;
constexpr auto kSocketOpenLimit = 15s;
constexpr auto kProcessInfoLimit = 5s;
constexpr auto kCloseCallLimit = 5s;
constexpr auto kCloseWait = 8s;
constexpr auto kKillWait = 3s;
constexpr auto kOwnedKillPause = 400ms;
constexpr std::size_t kChannelKeyMax = 64;
constexpr std::string_view kPortFile = "DevToolsActivePort";

// The process-wide set of profile folders that have a browser, compared component by component.
std::mutex channel_browsers_mutex;
// Returns a reference, so a caller must hold the mutex until it is done with the set, not just for
// this call.
std::set<std::filesystem::path>& channel_browsers() {
  static std::set<std::filesystem::path> folders;  // guarded by channel_browsers_mutex
  return folders;
}

// Works on the text of the path without touching the disk: "p/./a" and "p/a" give one key, while
// symbolic links are not followed. Claim, release and lookup must all use it, or a claim would not
// be found again.
std::filesystem::path folder_key(const std::filesystem::path& folder) {
  return folder.lexically_normal();
}

// True only for the caller that added the folder. Test and insertion happen under one lock, so of
// two simultaneous launches one is refused.
bool claim_channel_browser(const std::filesystem::path& folder) {
  std::lock_guard lock(channel_browsers_mutex);
  return channel_browsers().insert(folder_key(folder)).second;
}

void release_channel_browser(const std::filesystem::path& folder) {
  std::lock_guard lock(channel_browsers_mutex);
  channel_browsers().erase(folder_key(folder));
}

// Frees the claim when a launch fails before it hands the folder to a handle.
class ClaimGuard {
 public:
  explicit ClaimGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
  ~ClaimGuard() {
    if (!released_) {
      release_channel_browser(folder_);
    }
  }
  ClaimGuard(const ClaimGuard&) = delete;
  ClaimGuard& operator=(const ClaimGuard&) = delete;
  // After this the destructor leaves the claim alone, and the handle has to free it.
  void hand_over() { released_ = true; }

 private:
  std::filesystem::path folder_;
  bool released_ = false;
};

// The error-code overload does not throw on a path that cannot be examined; that counts as no
// file.
bool regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// The two lines of a ready port file: the port and the browser endpoint's path.
struct PortFile {
  std::uint16_t port = 0;
  std::string path;
};

// No value means "not ready yet" and the launch loop simply asks again, so a missing, half-written
// or malformed file is not an error here. The text "9222\n/devtools/browser/ab" gives port 9222
// and the path "/devtools/browser/ab".
std::optional<PortFile> read_port_file(const std::filesystem::path& profile_dir) {
  auto text = core::read_file(profile_dir / kPortFile, 64 * 1024);
  if (!text) {
    return std::nullopt;
  }
  const auto first_end = text->find('\n');
  // Something must follow the first line break: a file holding just "9222\n" is still being
  // written.
  if (first_end == std::string::npos || first_end + 1 >= text->size()) {
    return std::nullopt;
  }
  std::string_view line1 = core::trim_ascii_space(std::string_view(*text).substr(0, first_end));
  std::string_view rest = std::string_view(*text).substr(first_end + 1);
  const std::string_view line2 = core::trim_ascii_space(rest.substr(0, rest.find('\n')));
  // One leading plus sign is accepted, a second sign is not: "+9222" is read as 9222, "++9222" and
  // "-1" are refused.
  if (line1.starts_with('+')) {
    line1.remove_prefix(1);
  }
  if (line1.empty() || line1.front() == '+' || line1.front() == '-') {
    return std::nullopt;
  }
  const auto port = core::parse_whole_integer<std::uint16_t>(line1);
  if (!port) {
    return std::nullopt;
  }
  return PortFile{*port, std::string(line2)};
}

bool running_as_root() {
  return ::geteuid() == 0;
}

// Asks the browser for its own process id (the launched program has left).
std::optional<std::uint32_t> reported_browser_pid(CdpConnection& connection) {
  // Makes a call on the browser's own connection and picks the entry of type "browser" from the
  // process list. A failed call or an unexpected shape gives no value, and the launch goes on
  // without an owned process id.
  auto info = cdp_call(connection, "SystemInfo.getProcessInfo", nlohmann::json::object(),
                       std::nullopt, kProcessInfoLimit);
  if (!info || !info->is_object()) {
    return std::nullopt;
  }
  const auto list = info->find("processInfo");
  if (list == info->end() || !list->is_array()) {
    return std::nullopt;
  }
  for (const auto& process : *list) {
    if (json_str(process, "type") != "browser") {
      continue;
    }
    const auto id = process.find("id");
    // The range is tested on the 64-bit value, before the cast could cut it down to some other
    // process's id.
    if (id != process.end() && id->is_number_integer() && id->get<std::int64_t>() >= 0 &&
        id->get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(id->get<std::int64_t>());
    }
    // A "browser" entry without a usable id ends the search; later entries are not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

// The fixed features switched off, then the caller's.
std::string disabled_features_switch(const std::vector<std::string>& extra) {
  // Chromium keeps the last value of a repeated switch, so the caller's features join this one
  // list rather than get a switch of their own. Extras "A" and "B" make it end in
  // "MediaRouter,A,B".
  std::string text =
      "--disable-features=Translate,msEdgeSidebarV2,msUndersideButton,msShowcaseFeature,"
      "AutofillServerCommunication,MediaRouter";
  for (const auto& feature : extra) {
    text += ',';
    text += feature;
  }
  return text;
}

}  // namespace

const core::record::Table& BrowserInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BrowserInfo::path>("path"),
      record::written<&BrowserInfo::kind>("kind"),
  };
  static constexpr record::Table kTable{"BrowserInfo", kFields};
  return kTable;
}

const core::record::Table& BrowserStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BrowserStatus::browser>("browser"),
      record::written<&BrowserStatus::ffmpeg>("ffmpeg"),
  };
  static constexpr record::Table kTable{"ScreenrecStatus", kFields};
  return kTable;
}

std::optional<BrowserInfo> find_browser() {
  if (const auto forced = core::env_override("BROWSER")) {
    // An override that is empty or names no regular file is passed over, and the search on the
    // path goes on as if it were not set.
    if (!forced->empty() && regular_file(*forced)) {
      return BrowserInfo{core::utf8_lossy(*forced), "env"};
    }
  }
  struct Candidate {
    std::string_view name;
    std::string_view kind;
  };
  // Debian's Chromium is the closest of the fixed kinds to "chrome".
  static constexpr Candidate kCandidates[] = {
      {"microsoft-edge-stable", "edge"},  {"microsoft-edge", "edge"},
      {"google-chrome-stable", "chrome"}, {"google-chrome", "chrome"},
      {"brave-browser", "brave"},         {"chromium", "chrome"},
      {"chromium-browser", "chrome"},
  };
  // The table's order is the preference: the first name found wins, so with both Edge and Chromium
  // installed Edge is used.
  for (const auto& candidate : kCandidates) {
    if (const auto found = core::find_on_path(candidate.name)) {
      return BrowserInfo{core::utf8_lossy(found->string()), std::string(candidate.kind)};
    }
  }
  return std::nullopt;
}

BrowserStatus browser_status() {
  return BrowserStatus{find_browser(), media::ffmpeg_path().has_value()};
}

// Builds the command line. Debugging port 0 lets the browser choose a free port, which it then
// writes into the port file of the profile folder; a fixed port here could clash with another
// channel's browser. Debugging listens on the loopback address, the one `launch_browser` connects
// to.
std::vector<std::string> browser_arguments(const LaunchOptions& options) {
  std::vector<std::string> args = {
      "--user-data-dir=" + options.profile_dir.string(),
      "--remote-debugging-address=127.0.0.1",
      "--remote-debugging-port=0",
      "--no-first-run",
      "--no-default-browser-check",
      "--disable-default-apps",
      "--disable-sync",
      "--disable-extensions",
      "--disable-component-update",
      "--disable-background-timer-throttling",
      "--disable-backgrounding-occluded-windows",
      "--disable-renderer-backgrounding",
      disabled_features_switch(options.disabled_features),
      "--hide-crash-restore-bubble",
      "--password-store=basic",
      "--lang=th-TH",
  };
  if (options.headless) {
    args.emplace_back("--headless=new");
    args.emplace_back("--mute-audio");
    args.emplace_back("--hide-scrollbars");
  }
  args.push_back(fmt::format("--window-size={},{}", options.width, options.height));
  // Chromium refuses to start as root with its sandbox on (a CI machine runs as root).
  if (running_as_root()) {
    args.emplace_back("--no-sandbox");
  }
  // The caller's arguments come after the fixed switches, so a repeated switch takes the caller's
  // value; the page address stays last.
  args.insert(args.end(), options.extra_args.begin(), options.extra_args.end());
  // A headless browser opens a blank page even when `start_url` is set.
  args.push_back(options.headless ? "about:blank" : options.start_url.value_or("about:blank"));
  return args;
}

BrowserHandle::BrowserHandle(std::filesystem::path profile_dir,
                             std::optional<std::uint32_t> owned_pid,
                             std::shared_ptr<CdpConnection> connection, core::Subprocess process,
                             std::optional<BrowserTempFolder> temp)
    : temp_(std::move(temp)),
      profile_dir_(std::move(profile_dir)),
      owned_pid_(owned_pid),
      connection_(std::move(connection)),
      process_(std::move(process)) {}

// After `close_browser` there is no process left to take, and this just drops the connection and
// the claim. Otherwise the process group is killed at once, along with the owned browser if there
// is one. The claim goes last, so that a new launch on the folder is not let in before the kill
// signals are sent.
BrowserHandle::~BrowserHandle() {
  if (auto process = take_process()) {
    process->kill_group(core::KillMode::immediate);
    if (owned_pid_) {
      kill_process_tree(*owned_pid_);
    }
  }
  connection_.reset();
  release_channel_browser(profile_dir_);
}

std::optional<pid_t> BrowserHandle::process_id() const {
  std::lock_guard lock(process_mutex_);
  if (!process_) {
    return std::nullopt;
  }
  return process_->pid();
}

// Hands the process to one caller: whoever comes second, be it `close_browser` or the destructor,
// gets nothing and does not kill it again. The reset is needed because an optional that was moved
// from still counts as holding a value.
std::optional<core::Subprocess> BrowserHandle::take_process() {
  std::lock_guard lock(process_mutex_);
  std::optional<core::Subprocess> taken = std::move(process_);
  process_.reset();
  return taken;
}

// On success the browser has answered on its socket and the handle owns everything. On failure the
// error is a text for the user, and `ClaimGuard` frees the folder for another attempt.
std::expected<std::shared_ptr<BrowserHandle>, std::string> launch_browser(
    const LaunchOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(options.profile_dir, error);
  if (error) {
    return std::unexpected(std::string(texts::kProfileFolderFailed) + error.message());
  }
  // The folder keeps the channel's logins: nobody else on the machine may read it.
  ::chmod(options.profile_dir.c_str(), 0700);
  // The claim comes before the port file is removed; the other way round, a second launch would
  // delete the file of a browser that is still starting.
  if (!claim_channel_browser(options.profile_dir)) {
    return std::unexpected(std::string(texts::kBrowserAlreadyOpen));
  }
  // Created only once the claim has succeeded: a refused launch must not free the claim of the
  // browser already open.
  ClaimGuard claim(options.profile_dir);
  // A file left by an earlier run is never read as this launch's.
  core::remove_quietly(options.profile_dir / kPortFile);

  core::SubprocessOptions start;
  start.program = options.browser_path;
  start.args = browser_arguments(options);
  start.environment.set = options.environment;
  std::optional<BrowserTempFolder> temp;
  // A caller that sets TMPDIR itself keeps its folder. Otherwise one is made for this browser and
  // passed to the handle, because it has to exist as long as the browser runs.
  if (std::ranges::none_of(options.environment,
                           [](const auto& variable) { return variable.first == "TMPDIR"; })) {
    auto made = BrowserTempFolder::create();
    if (!made) {
      return std::unexpected(std::string(texts::kBrowserStartFailed) + made.error().message());
    }
    start.environment.set.emplace_back("TMPDIR", made->path().string());
    temp.emplace(std::move(*made));
  }
  start.kill_grace = 0ms;
  auto started = core::Subprocess::start(std::move(start));
  if (!started) {
    return std::unexpected(std::string(texts::kBrowserStartFailed) +
                           started.error().error.message());
  }
  core::Subprocess process = std::move(*started);

  // The steady clock keeps the 30 seconds unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() + kPortFileLimit;
  bool left_with_zero = false;
  std::optional<PortFile> port_file;
  while (true) {
    // The file is read before the exit is looked at, so a program that left after writing it still
    // counts as started.
    port_file = read_port_file(options.profile_dir);
    if (port_file) {
      break;
    }
    // Exit code 0 is no failure: the launched program may have passed the work to another process
    // and left, so polling goes on until the deadline. Any other code ends the launch at once. The
    // flag keeps the exit from being examined again on later rounds.
    if (!left_with_zero && process.wait_for(0ms)) {
      const int code = process.wait().exit_code;
      if (code != 0) {
        return std::unexpected(fmt::format(texts::kBrowserExitedAtOnce, code));
      }
      left_with_zero = true;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return std::unexpected(std::string(texts::kBrowserNotAnswering));
    }
    std::this_thread::sleep_for(kPortFilePoll);
  }

  const std::string url = fmt::format("ws://127.0.0.1:{}{}", port_file->port, port_file->path);
  auto socket = open_devtools_socket(url, kSocketOpenLimit);
  if (!socket) {
    if (socket.error().timed_out) {
      return std::unexpected(std::string(texts::kBrowserConnectTimeout));
    }
    return std::unexpected(std::string(texts::kBrowserConnectFailed) + socket.error().text);
  }
  auto connection = CdpConnection::create(std::move(*socket));

  std::optional<std::uint32_t> owned_pid;
  // Asked again because the program may have left after the loop's last look. While it still runs,
  // it is taken to be the browser itself and no owned id is needed.
  if (left_with_zero || process.wait_for(0ms)) {
    owned_pid = reported_browser_pid(*connection);
  }
  // From here the handle's destructor frees the claim. Without this the guard would free it on
  // return, while the browser is running.
  claim.hand_over();
  return std::make_shared<BrowserHandle>(options.profile_dir, owned_pid, std::move(connection),
                                         std::move(process), std::move(temp));
}

// The reply is ignored, since a browser that is closing may drop the socket before it answers. The
// limits add up to 5 seconds for the call, 8 for a normal exit and 3 after the kill, plus 400 ms
// for an owned browser. The claim stays until the handle is destroyed.
void close_browser(BrowserHandle& handle) {
  (void)cdp_call(handle.connection(), "Browser.close", nlohmann::json::object(), std::nullopt,
                 kCloseCallLimit);
  if (auto process = handle.take_process()) {
    // Taken before the waits, because the group is signalled even when the browser itself has left
    // normally. The negated id addresses the whole group.
    const pid_t group = process->pid();
    if (!process->wait_for(kCloseWait)) {
      process->kill_group(core::KillMode::immediate);
      process->wait_for(kKillWait);
    }
    // The helpers the browser started share its process group; none outlives it.
    ::kill(-group, SIGKILL);
  }
  // Here the launched program left early, so waiting for it said nothing about the real browser;
  // that one gets a short pause to finish by itself before it is killed.
  if (handle.owned_pid()) {
    std::this_thread::sleep_for(kOwnedKillPause);
    kill_process_tree(*handle.owned_pid());
  }
}

bool browser_exited(BrowserHandle& handle) {
  // With an owned browser the launched program has long left, so a closed connection is the sign
  // of its end.
  if (handle.owned_pid()) {
    return handle.connection().closed();
  }
  std::lock_guard lock(handle.process_mutex_);
  // A process already taken by `close_browser` counts as exited, even while that call is still
  // waiting for it.
  if (!handle.process_) {
    return true;
  }
  // A wait of zero asks without blocking, so the lock is held only briefly.
  return handle.process_->wait_for(0ms);
}

void kill_process_tree(std::uint32_t pid) {
  // Zero would make `kill` signal this application's own process group, and a value above the
  // `pid_t` range would turn negative in the cast and address some group instead.
  if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) {
    return;
  }
  // Both calls are made because the process need not lead a group: the first reaches a group with
  // this id, the second the process itself. Results are ignored, as it may be gone already.
  const auto id = static_cast<pid_t>(pid);
  ::kill(-id, SIGKILL);
  ::kill(id, SIGKILL);
}

core::AppError app_data_dir_error(std::string_view lookup_error) {
  return core::error_with_detail(core::app_error_new("io", std::string(texts::kNoDataFolder)),
                                 std::string(lookup_error));
}

// Keeps ASCII letters, digits, "_" and "-" and drops everything else, so "my channel/1" becomes
// "mychannel1" and the result is a single folder name. Nothing is created here.
core::Result<std::filesystem::path> browser_profile_dir_in(const std::filesystem::path& data_dir,
                                                           std::string_view channel_key) {
  std::string cleaned;
  for (const char c : channel_key) {
    // The limit of 64 counts the characters kept, not those read.
    if (cleaned.size() == kChannelKeyMax) {
      break;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-') {
      cleaned += c;
    }
  }
  // A key such as ".." or one written wholly in Thai has nothing left and is refused; an empty
  // name would otherwise point at the folder that holds the profiles.
  if (cleaned.empty()) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kBadChannelId)));
  }
  return data_dir / "screenrec" / "profiles" / cleaned;
}

core::Result<std::filesystem::path> browser_profile_dir(std::string_view channel_key) {
  // The key is judged before the data folder is looked up.
  if (auto checked = browser_profile_dir_in("/", channel_key); !checked) {
    return checked;
  }
  const auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(app_data_dir_error(data.error()));
  }
  return browser_profile_dir_in(*data, channel_key);
}

// True from the start of a launch, before the browser answers, until its handle is gone. The
// answer can be outdated by the time it is used; the claim inside `launch_browser` is what
// decides.
bool channel_browser_claimed(const std::filesystem::path& profile_dir) {
  std::lock_guard lock(channel_browsers_mutex);
  return channel_browsers().contains(folder_key(profile_dir));
}

}  // namespace zorvik::web
