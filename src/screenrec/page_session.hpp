// A page session: one prepared tab of a headless browser on a channel's profile, with the work
// that keeps every page of that browser in order. Each target auto-attach brings in (the tab,
// frames, pop-ups, workers) is paused at its start until its guard is in place (its requests
// intercepted by itself, its owner or the browser, and in rehearsal its sockets stopped), then
// let go, or closed when the guard cannot be set; every request goes to the request guard; the
// tab's main frame is followed.
// Explore sessions and recordings work on it; dropping it ends the browser.
#pragma once

#include "screenrec/layout.hpp"
#include "screenrec/page_eval.hpp"
#include "screenrec/url_guard.hpp"
#include "web/browser.hpp"
#include "web/session_state.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::screenrec {

struct PageSessionRequest {
  GuardedUrl start;
  SiteScope scope;
  RecordLayout layout;
  std::string browser_path;
  std::filesystem::path profile_dir;
  bool paced = false;  // recordings true, explore sessions false
};

struct PageSession {
  std::shared_ptr<web::BrowserHandle> browser;
  std::string tab_session;
  std::string tab_target;
  std::string start_url;
  RecordLayout layout;
  std::shared_ptr<const SiteScope> scope;
  std::shared_ptr<web::GuardTally> tally;
  std::shared_ptr<web::TargetTable> targets;
  std::shared_ptr<web::MainFrameState> main_frame;
  bool paced = false;

  // The tab, with an optional deadline for every call made through it.
  Page page(std::optional<std::chrono::steady_clock::time_point> deadline = {}) const;
};

std::expected<std::unique_ptr<PageSession>, std::string> open_page_session(
    const PageSessionRequest& request);

// How auto-attach brought a target in: held at its start, or already running (Chromium holds
// only targets whose first document comes from the network; another may have run a while).
enum class TargetStart { paused, running };

// The set-up of one target auto-attach brought in: its guard by the kind of target (in a running
// page or frame, for the document it holds too), then let go and marked ready; a target whose
// guard cannot be set is closed instead.
void setup_attached_target(const std::weak_ptr<web::CdpConnection>& weak_connection,
                           const std::string& session_id, const std::string& target_id,
                           const std::string& type, TargetStart start, bool real,
                           web::TargetTable& targets);

// The user agent a session sends: the browser's own with "HeadlessChrome" made "Chrome"
// (desktop), or a phone's with the browser's major version (mobile, "131" when unreadable).
std::string emulated_user_agent(std::string_view user_agent, std::string_view product, bool mobile);

// "หน้าเว็บพยายามพาไปที่ <origin> ซึ่งอยู่นอกเว็บที่ตั้งไว้ …"
std::string offsite_message(std::string_view origin);

// The main frame's address, or the start address before the first navigation.
std::string current_page_url(const PageSession& session);

// Opens a link (absolute, or relative to the current page) in the tab; a failure text.
std::optional<std::string> navigate_page(const PageSession& session, const Page& page,
                                         std::string_view link);

// Waits until a main-frame load that began after `baseline` stopped loads has finished, at most
// `limit`. Never fails.
void wait_load_settled(const PageSession& session, const Page& page, std::uint64_t baseline,
                       std::chrono::milliseconds limit);
// Waits up to 10 s for the page to show text, then half a second more. Never fails.
void wait_body_text(const PageSession& session, const Page& page);

}  // namespace zorvik::screenrec
