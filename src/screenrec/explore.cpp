#include "screenrec/explore.hpp"

#include "core/base64.hpp"
#include "core/record.hpp"
#include "screenrec/login.hpp"
#include "screenrec/screenrec_texts.hpp"
#include "screenrec/url_guard.hpp"

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
constexpr auto kIdleLimit = 900s;
constexpr auto kStepLimit = 60s;

struct ExploreSession {
  std::filesystem::path profile_dir;
  std::mutex slot_mutex;              // held by one command at a time, in arrival order
  std::unique_ptr<PageSession> page;  // guarded by slot_mutex; empty once closed
  std::mutex used_mutex;
  Clock::time_point last_used;  // guarded by used_mutex
};

std::mutex registry_mutex;
std::map<std::string, std::shared_ptr<ExploreSession>>& registry() {
  static std::map<std::string, std::shared_ptr<ExploreSession>> sessions;  // registry_mutex
  return sessions;
}

// The closes under way by profile folder (lexically normal): a session leaves the registry
// when its close begins, yet its browser holds the profile until the close ends. Fired at every
// end.
std::map<std::filesystem::path, std::size_t>& closing() {
  static std::map<std::filesystem::path, std::size_t> closes;  // registry_mutex
  return closes;
}
std::condition_variable close_ended;

// Counts one close of a profile's session from its start to the end of its browser.
class CloseUnderWay {
 public:
  // Under registry_mutex.
  explicit CloseUnderWay(std::filesystem::path profile) : profile_(std::move(profile)) {
    ++closing()[profile_];
  }
  ~CloseUnderWay() {
    {
      std::lock_guard lock(registry_mutex);
      const auto found = closing().find(profile_);
      if (found != closing().end() && --found->second == 0) {
        closing().erase(found);
      }
    }
    close_ended.notify_all();
  }
  CloseUnderWay(const CloseUnderWay&) = delete;
  CloseUnderWay& operator=(const CloseUnderWay&) = delete;

 private:
  std::filesystem::path profile_;
};

core::AppError closed_error(bool looked_up) {
  return core::app_error_new("session_closed", looked_up
                                                   ? std::string(texts::kExploreClosed)
                                                   : std::string(texts::kExploreClosedStartAgain));
}

core::Result<std::shared_ptr<ExploreSession>> get_explore_session(const std::string& id) {
  std::shared_ptr<ExploreSession> session;
  {
    std::lock_guard lock(registry_mutex);
    const auto found = registry().find(id);
    if (found == registry().end()) {
      return std::unexpected(closed_error(false));
    }
    session = found->second;
  }
  std::lock_guard lock(session->used_mutex);
  session->last_used = Clock::now();
  return session;
}

bool session_idle(ExploreSession& session) {
  std::lock_guard lock(session.used_mutex);
  return Clock::now() - session.last_used > kIdleLimit;
}

void sweep_idle_sessions() {
  std::vector<std::string> idle;
  {
    std::lock_guard lock(registry_mutex);
    for (const auto& [id, session] : registry()) {
      if (session_idle(*session)) {
        idle.push_back(id);
      }
    }
  }
  for (const auto& id : idle) {
    close_explore_session(id);
  }
}

core::AppError browser_error(std::string message) {
  return core::app_error_new("browser", std::move(message));
}

}  // namespace

const core::record::Table& ExploreOpened::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ExploreOpened::session_id>("sessionId"),
      record::written<&ExploreOpened::snapshot>("snapshot"),
  };
  static constexpr record::Table kTable{"ExploreOpened", kFields};
  return kTable;
}

const core::record::Table& ExploreStepReply::fields() {
  namespace record = core::record;
  using record::Empty;
  static constexpr record::Field kFields[] = {
      record::written<&ExploreStepReply::ok>("ok"),
      record::written<&ExploreStepReply::error>("error", Empty::omit),
      record::written<&ExploreStepReply::outcome>("outcome", Empty::omit),
      record::written<&ExploreStepReply::snapshot>("snapshot", Empty::omit),
  };
  static constexpr record::Table kTable{"ExploreStepReply", kFields};
  return kTable;
}

core::Result<ExploreOpened> explore_open(const ExploreRequest& request) {
  sweep_idle_sessions();
  auto start = url_guard_check(request.url);
  if (!start) {
    return std::unexpected(std::move(start.error()));
  }
  auto profile_dir = web::browser_profile_dir(request.profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  if (login_browser_registered(*profile_dir)) {
    return std::unexpected(login_busy_error());
  }
  close_profile_sessions(*profile_dir);
  const auto browser = web::find_browser();
  if (!browser) {
    return std::unexpected(no_browser_error());
  }
  PageSessionRequest open;
  open.scope = build_site_scope(start->url, request.extra_origins, false);
  open.start = std::move(*start);
  open.layout = record_layout(request.layout);
  open.browser_path = browser->path;
  open.profile_dir = *profile_dir;
  open.paced = false;
  auto page_session = open_page_session(open);
  if (!page_session) {
    return std::unexpected(browser_error(std::move(page_session.error())));
  }
  auto snapshot = page_snapshot(**page_session, (*page_session)->page());
  if (!snapshot) {
    return std::unexpected(browser_error(std::move(snapshot.error())));
  }
  auto session = std::make_shared<ExploreSession>();
  session->profile_dir = *profile_dir;
  session->page = std::move(*page_session);
  session->last_used = Clock::now();
  std::string id = timestamped_id("explore");
  std::shared_ptr<ExploreSession> replaced;
  {
    std::lock_guard lock(registry_mutex);
    auto& slot = registry()[id];
    replaced = std::move(slot);
    slot = std::move(session);
  }
  replaced.reset();  // released outside the lock: it may end a browser
  return ExploreOpened{std::move(id), std::move(*snapshot)};
}

core::Result<ExploreStepReply> explore_act(const std::string& session_id, const Step& step) {
  if (auto refused = validate_steps({step})) {
    return std::unexpected(core::app_error_new("invalid_request", std::move(*refused)));
  }
  auto session = get_explore_session(session_id);
  if (!session) {
    return std::unexpected(std::move(session.error()));
  }
  std::lock_guard slot((*session)->slot_mutex);
  const auto& page_session = (*session)->page;
  if (!page_session) {
    return std::unexpected(closed_error(true));
  }
  const Page page = page_session->page(Clock::now() + kStepLimit);
  auto outcome = run_step(*page_session, page, step);
  ExploreStepReply reply;
  if (outcome) {
    reply.ok = true;
    reply.outcome = std::move(*outcome);
  } else {
    // A step abandoned at its limit fails as a whole, whatever its last call said.
    reply.error =
        page.expired() ? std::string(texts::kStepTookTooLong) : std::move(outcome.error());
  }
  if (auto snapshot = page_snapshot(*page_session, page_session->page())) {
    reply.snapshot = std::move(*snapshot);
  }
  return reply;
}

core::Result<PageSnapshot> explore_snapshot(const std::string& session_id) {
  auto session = get_explore_session(session_id);
  if (!session) {
    return std::unexpected(std::move(session.error()));
  }
  std::lock_guard slot((*session)->slot_mutex);
  const auto& page_session = (*session)->page;
  if (!page_session) {
    return std::unexpected(closed_error(true));
  }
  auto snapshot = page_snapshot(*page_session, page_session->page());
  if (!snapshot) {
    return std::unexpected(browser_error(std::move(snapshot.error())));
  }
  return std::move(*snapshot);
}

core::Result<std::string> explore_screenshot(const std::string& session_id) {
  auto session = get_explore_session(session_id);
  if (!session) {
    return std::unexpected(std::move(session.error()));
  }
  std::lock_guard slot((*session)->slot_mutex);
  const auto& page_session = (*session)->page;
  if (!page_session) {
    return std::unexpected(closed_error(true));
  }
  auto shot = page_call(page_session->page(), "Page.captureScreenshot",
                        {{"format", "jpeg"}, {"quality", 70}});
  if (!shot) {
    return std::unexpected(browser_error(std::move(shot.error())));
  }
  const auto bytes = core::base64_decode(web::json_str(*shot, "data"));
  if (!bytes) {
    return std::unexpected(browser_error("Invalid base64 screenshot data"));
  }
  return "data:image/jpeg;base64," + core::base64_encode(*bytes);
}

void close_explore_session(const std::string& session_id) {
  std::shared_ptr<ExploreSession> session;
  std::optional<CloseUnderWay> under_way;
  {
    std::lock_guard lock(registry_mutex);
    const auto found = registry().find(session_id);
    if (found == registry().end()) {
      return;
    }
    session = std::move(found->second);
    registry().erase(found);
    under_way.emplace(session->profile_dir.lexically_normal());
  }
  std::unique_ptr<PageSession> page;
  {
    // A command under way on the session ends first.
    std::lock_guard slot(session->slot_mutex);
    page = std::move(session->page);
  }
  if (page) {
    web::close_browser(*page->browser);
    // The background tasks end as the connection closes; the rest goes with the session.
  }
  // The browser's handle goes here, and with it the profile, before the close counts as ended.
  page.reset();
  session.reset();
}

core::AppError login_busy_error() {
  return core::app_error_new("busy", std::string(texts::kLoginWindowOpen));
}

core::AppError no_browser_error() {
  return core::app_error_new("no_browser", std::string(texts::kNoBrowser));
}

void close_profile_sessions(const std::filesystem::path& profile_dir) {
  std::vector<std::string> ids;
  {
    std::lock_guard lock(registry_mutex);
    for (const auto& [id, session] : registry()) {
      if (session->profile_dir.lexically_normal() == profile_dir.lexically_normal()) {
        ids.push_back(id);
      }
    }
  }
  for (const auto& id : ids) {
    close_explore_session(id);
  }
  // A close begun elsewhere (the page ends its rehearsal without waiting for the answer, then
  // asks for a recording) still holds the profile: the caller's browser would be refused it.
  const auto key = profile_dir.lexically_normal();
  std::unique_lock lock(registry_mutex);
  close_ended.wait(lock, [&] { return !closing().contains(key); });
}

bool explore_session_listed_for_testing(const std::string& session_id) {
  std::lock_guard lock(registry_mutex);
  return registry().contains(session_id);
}

void age_explore_session_for_testing(const std::string& session_id, std::chrono::seconds idle_for) {
  std::shared_ptr<ExploreSession> session;
  {
    std::lock_guard lock(registry_mutex);
    const auto found = registry().find(session_id);
    if (found == registry().end()) {
      return;
    }
    session = found->second;
  }
  std::lock_guard lock(session->used_mutex);
  session->last_used = Clock::now() - idle_for;
}

}  // namespace zorvik::screenrec
