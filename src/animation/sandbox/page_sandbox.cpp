/*
 * Drives a headless browser over the DevTools protocol to show one served page and take pictures
 * of it at given times. open_page_session launches the browser, starts the request filter on
 * another thread, opens a tab of the frame's size and waits for the page's script object;
 * capture_frame then seeks and takes one screenshot per call until close_page_session ends the
 * session. Session and filter thread share a FilterState with the document to serve, the tabs that
 * are ready and the count of blocked requests. Faults of the page and faults of the browser stay
 * separate kinds until sandbox_error_to_app turns them into the app's errors.
 */
#include "animation/sandbox/page_sandbox.hpp"

#include "animation/animation_texts.hpp"
#include "core/base64.hpp"
#include "core/runtime.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <thread>

namespace zorvik::animation {
namespace {

using namespace std::chrono_literals;
using web::CdpError;
using web::json_str;

// Applies to each setup call by itself, not to the setup as a whole.
constexpr auto kSetupLimit = 30s;
constexpr auto kTabReadyLimit = 15s;
// The deadline for polling the page. It is tested between probes, so a probe begun just before it
// can add up to kProbeLimit.
constexpr auto kReadinessLimit = 20s;
constexpr auto kProbeLimit = 5s;
constexpr auto kProbePause = 50ms;
// A further allowance that starts once the polling has succeeded.
constexpr auto kReadyPromiseLimit = 20s;
constexpr auto kSeekLimit = 5s;
constexpr auto kScreenshotLimit = 15s;
// Counted in code points, not bytes.
constexpr std::size_t kPageTextChars = 300;
constexpr std::uint32_t kMinWindowWidth = 800;
constexpr std::uint32_t kMinWindowHeight = 600;

std::string with_cdp_error(std::string_view sentence, const CdpError& error) {
  return fmt::format("{} ({})", sentence, error.text());
}

// The string items of a list (others skipped), each cut to 300 characters.
std::vector<std::string> json_string_list(const nlohmann::json& value) {
  std::vector<std::string> out;
  // A value that is not a list counts as no errors, so a page function that returns nothing is
  // taken as success.
  if (!value.is_array()) {
    return out;
  }
  for (const auto& item : value) {
    if (item.is_string()) {
      out.push_back(page_text(item.get_ref<const std::string&>()));
    }
  }
  return out;
}

// Either id may be absent, so both are tried. Whole process trees are killed because a Chromium
// browser spreads its work over child processes.
void kill_browser(web::BrowserHandle& browser) {
  if (const auto pid = browser.process_id()) {
    web::kill_process_tree(static_cast<std::uint32_t>(*pid));
  }
  if (const auto owned = browser.owned_pid()) {
    web::kill_process_tree(*owned);
  }
}

}  // namespace

SandboxSession::~SandboxSession() = default;

core::AppError sandbox_error_to_app(const SandboxError& error) {
  switch (error.kind) {
    case SandboxError::Kind::browser:
      return core::app_error_new("browser", error.text);
    case SandboxError::Kind::page:
      // The page's own messages go into the detail, one per line, behind a fixed sentence for the
      // user.
      return core::error_with_detail(
          core::app_error_new("page_error", std::string(texts::kPageScriptFailed)),
          fmt::format("{}", fmt::join(error.texts, "\n")));
    // Leaves the switch for the return below, which also gives the function a value for a kind
    // that no case names.
    case SandboxError::Kind::cancelled:
      break;
  }
  return core::app_error_new("cancelled", std::string(texts::kCancelled));
}

// The network switches stand behind the request filter as a second barrier: host names resolve to
// nothing, and what remains is sent to a local proxy. `<-loopback>` takes away Chromium's built-in
// exception for loopback addresses, which would otherwise skip that proxy. The fixed scale factor
// and colour profile keep pixels independent of the machine's display, and the V8 switch caps the
// script heap.
std::vector<std::string> sandbox_switches() {
  return {
      "--host-resolver-rules=MAP * ~NOTFOUND",
      "--proxy-server=http://127.0.0.1:9",
      "--proxy-bypass-list=<-loopback>",
      "--disable-background-networking",
      "--disable-client-side-phishing-detection",
      "--disable-domain-reliability",
      "--disable-breakpad",
      "--no-pings",
      "--no-service-autorun",
      "--block-new-web-contents",
      "--deny-permission-prompts",
      "--disable-file-system",
      "--disable-notifications",
      "--force-device-scale-factor=1",
      "--force-color-profile=srgb",
      // Chromium repaints only the tiles it thinks changed: after a seek back, a row of an earlier
      // frame's antialiased pixels can stay behind, so one time would not always give one picture.
      "--disable-partial-raster",
      "--js-flags=--max-old-space-size=512",
      // WebRTC's UDP does not go through the proxy: without this a page could still reach out.
      "--webrtc-ip-handling-policy=disable_non_proxied_udp",
  };
}

// Six decimals keep the time to the microsecond: frame 1 at 30 fps becomes `seek(0.033333)`.
std::string seek_expression(double t) {
  return fmt::format("window.__zorvik.seek({:.6f})", t);
}

// Steps by code points so that a cut does not split a UTF-8 character.
std::string page_text(std::string_view text) {
  std::size_t at = 0;
  std::size_t chars = 0;
  while (at < text.size() && chars < kPageTextChars) {
    (void)core::next_code_point(text, at);
    ++chars;
  }
  // A sequence cut off at the end can push `at` past the text, hence the min.
  return std::string(text.substr(0, std::min(at, text.size())));
}

// Sorts the outcomes for its callers: a thrown exception or a time-out is a page error, another
// protocol failure is a browser error, and a missing value comes back as JSON null.
SandboxResult<nlohmann::json> sandbox_evaluate(SandboxSession& session, std::string_view expression,
                                               std::chrono::milliseconds limit) {
  nlohmann::json params = nlohmann::json::object();
  params["expression"] = expression;
  // The reply waits for a returned promise to settle, so `limit` covers the asynchronous work of
  // the expression too.
  params["awaitPromise"] = true;
  // Asks for the value itself as JSON instead of a handle to an object inside the page.
  params["returnByValue"] = true;
  auto reply = web::cdp_call(session.browser->connection(), "Runtime.evaluate", std::move(params),
                             session.tab_session, limit);
  if (!reply) {
    // A script that keeps the page busy also keeps this call from being answered, so a time-out is
    // blamed on the page.
    if (reply.error().message == web::kCallTimeout) {
      return std::unexpected(SandboxError::page({std::string(texts::kPageScriptHung)}));
    }
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kBrowserNotAnswering, reply.error())));
  }
  if (!reply->is_object()) {
    return nlohmann::json();
  }
  if (const auto details = reply->find("exceptionDetails"); details != reply->end()) {
    std::string text;
    const auto exception = details->is_object() ? details->find("exception") : details->end();
    // For a thrown Error the description holds its name, message and stack, which says more than
    // the general `text` used as the fallback.
    if (details->is_object() && exception != details->end() && exception->is_object() &&
        exception->contains("description") && (*exception)["description"].is_string()) {
      text = (*exception)["description"].get<std::string>();
    } else {
      text = json_str(*details, "text");
    }
    return std::unexpected(SandboxError::page({page_text(text)}));
  }
  const auto result = reply->find("result");
  if (result == reply->end() || !result->is_object()) {
    return nlohmann::json();
  }
  // An expression that yields undefined has a result without a `value`.
  const auto value = result->find("value");
  return value == result->end() ? nlohmann::json() : *value;
}

namespace {

// The headless browser, killed when the request is aborted, with the filter that answers every
// request the page makes.
SandboxResult<std::unique_ptr<SandboxSession>> launch_sandbox_browser(
    const SandboxRequest& request) {
  web::LaunchOptions launch;
  launch.browser_path = request.browser_path;
  launch.extra_args = sandbox_switches();
  launch.profile_dir = request.profile_dir;
  // An empty folder leaves the browser's environment as it is.
  if (!request.temp_dir.empty()) {
    launch.environment = {{"TMPDIR", request.temp_dir.string()}};
  }
  // A browser window much smaller than this stops producing frames now and then (a screenshot
  // of a 64 × 48 window waits for ever); the page's viewport is set to the frame size below.
  launch.width = std::max<std::uint32_t>(request.width, kMinWindowWidth);
  launch.height = std::max<std::uint32_t>(request.height, kMinWindowHeight);
  launch.headless = true;
  auto browser = web::launch_browser(launch);
  if (!browser) {
    return std::unexpected(SandboxError::browser(std::move(browser.error())));
  }
  auto session = std::make_unique<SandboxSession>();
  session->browser = std::move(*browser);
  // The weak pointer keeps the watch from holding the browser alive. If the session has already
  // let go of it, the callback does nothing.
  session->abort_watch =
      request.abort.on_cancel([weak = std::weak_ptr<web::BrowserHandle>(session->browser)] {
        if (const auto held = weak.lock()) {
          kill_browser(*held);
        }
      });
  // Shared with the filter thread, which may still be using it after the session is gone.
  session->filter = std::make_shared<FilterState>();
  // Set before the filter starts, so the document is in place when the first request arrives.
  session->filter->document = request.document;
  web::CdpConnection& connection = session->browser->connection();
  // Subscribed before open_sandbox_tab turns on auto-attach; later, the first attach event could
  // be missed and the wait for the tab would run out.
  auto events = std::make_shared<web::CdpEvents>(web::cdp_subscribe(
      connection, {"Target.attachedToTarget", "Target.detachedFromTarget", "Fetch.requestPaused"}));
  // The filter gets a weak connection, so the running task does not by itself keep the connection
  // open.
  core::Runtime::instance().spawn_blocking(
      [weak = std::weak_ptr<web::CdpConnection>(session->browser->shared_connection()),
       filter = session->filter, events] { run_request_filter(weak, filter, std::move(*events)); });
  return session;
}

// The tab the page runs in, held before it starts, sized to the frame, sent to the served page.
SandboxResult<void> open_sandbox_tab(SandboxSession& session, const SandboxRequest& request) {
  web::CdpConnection& connection = session.browser->connection();
  const auto browser_call = [&](std::string_view method, nlohmann::json params) {
    return web::cdp_call(connection, method, std::move(params), std::nullopt, kSetupLimit);
  };
  // Must come before the tab is created. New targets then start paused, which gives the filter
  // time to take hold of them before their scripts run, and `flatten` lets all sessions share this
  // one connection.
  if (auto attached =
          browser_call("Target.setAutoAttach",
                       {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}});
      !attached) {
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kBrowserSetupFailed, attached.error())));
  }
  auto created = browser_call("Target.createTarget", {{"url", "about:blank"}});
  if (!created) {
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kOpenTabFailed, created.error())));
  }
  const std::string tab(json_str(*created, "targetId"));
  // Blocks until the filter thread reports this tab ready, and yields the session id that the
  // later calls are addressed to.
  auto ready = session.filter->targets.wait_ready(tab, kTabReadyLimit);
  if (!ready) {
    return std::unexpected(SandboxError::browser(std::string(texts::kTabNotReady)));
  }
  session.tab_session = std::move(*ready);
  const auto tab_call = [&](std::string_view method, nlohmann::json params) {
    return web::cdp_call(connection, method, std::move(params), session.tab_session, kSetupLimit);
  };
  (void)tab_call("Page.enable", nlohmann::json::object());
  // Sets the page's viewport apart from the window: a 64 × 48 frame is laid out and captured at 64
  // × 48 inside an 800 × 600 window.
  if (auto sized = tab_call("Emulation.setDeviceMetricsOverride", {{"width", request.width},
                                                                   {"height", request.height},
                                                                   {"deviceScaleFactor", 1},
                                                                   {"mobile", false}});
      !sized) {
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kFrameSizeFailed, sized.error())));
  }
  (void)tab_call("Emulation.setEmulatedMedia",
                 {{"features", nlohmann::json::array({{{"name", "prefers-reduced-motion"},
                                                       {"value", "no-preference"}}})}});
  // The filter answers this address with the document. A good reply here does not yet mean the
  // page has loaded; wait_for_sandbox_page finds that out.
  if (auto navigated = tab_call("Page.navigate", {{"url", kPageUrl}}); !navigated) {
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kLoadAnimationFailed, navigated.error())));
  }
  return {};
}

// Until the served page has loaded and its ready promise has settled without errors.
SandboxResult<void> wait_for_sandbox_page(SandboxSession& session, const SandboxRequest& request) {
  // The address test rules out the blank page the tab began with, and `!!` turns the object into a
  // plain true that can be compared below.
  const std::string probe = fmt::format(
      "location.href === '{}' && document.readyState !== 'loading' && !!window.__zorvik", kPageUrl);
  const auto deadline = std::chrono::steady_clock::now() + kReadinessLimit;
  while (true) {
    if (request.abort.is_set()) {
      return std::unexpected(SandboxError::cancelled());
    }
    // A failed probe is not an error: while the navigation replaces the page, an evaluation can
    // break off. It is simply tried again until the deadline.
    const auto value = sandbox_evaluate(session, probe, kProbeLimit);
    if (value && *value == nlohmann::json(true)) {
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(SandboxError::browser(std::string(texts::kLoadAnimationTimedOut)));
    }
    std::this_thread::sleep_for(kProbePause);
  }
  // The errors are read after `ready` has settled, so those raised while loading are included. If
  // the promise is rejected, the evaluation itself fails as a page error.
  const nlohmann::json settled = TRY(sandbox_evaluate(
      session, "window.__zorvik.ready.then(function(){ return window.__zorvik.errors.slice() })",
      kReadyPromiseLimit));
  if (auto errors = json_string_list(settled); !errors.empty()) {
    return std::unexpected(SandboxError::page(std::move(errors)));
  }
  return {};
}

}  // namespace

SandboxResult<std::unique_ptr<SandboxSession>> open_page_session(const SandboxRequest& request) {
  // The order is fixed: the filter must be running before a tab opens, and the tab's session id
  // must be known before the page can be probed.
  auto session = TRY(launch_sandbox_browser(request));
  TRY(open_sandbox_tab(*session, request));
  TRY(wait_for_sandbox_page(*session, request));
  return session;
}

namespace {

// Whether the tab still shows the served page. A navigation out is refused by the filter, but one
// that needs no request (about:blank, a blob: address the page made) still replaces the page.
bool page_still_there(SandboxSession& session) {
  // An evaluation that fails or times out also counts as the page being gone.
  const auto value = sandbox_evaluate(
      session, fmt::format("location.href === '{}' && !!window.__zorvik", kPageUrl), kProbeLimit);
  return value && *value == nlohmann::json(true);
}

SandboxError page_left() {
  return SandboxError::page({std::string(texts::kPageLeft)});
}

}  // namespace

SandboxResult<std::string> capture_frame(SandboxSession& session, double t) {
  // Test and seek are one expression, so the page cannot be replaced between them. The result is
  // `false` when the page has gone, otherwise whatever seek gives back.
  const nlohmann::json sought =
      TRY(sandbox_evaluate(session,
                           fmt::format("location.href === '{}' && window.__zorvik ? {} : false",
                                       kPageUrl, seek_expression(t)),
                           kSeekLimit));
  if (sought == nlohmann::json(false)) {
    return std::unexpected(page_left());
  }
  // seek's list of script errors ends the capture, so a frame drawn by a broken script is not
  // returned as a picture.
  if (auto errors = json_string_list(sought); !errors.empty()) {
    return std::unexpected(SandboxError::page(std::move(errors)));
  }
  // The picture is limited to the viewport, so content that overflows the page does not change the
  // frame's size. `optimizeForSpeed` trades a larger PNG for faster encoding, without loss of
  // quality.
  auto shot = web::cdp_call(session.browser->connection(), "Page.captureScreenshot",
                            {{"format", "png"},
                             {"fromSurface", true},
                             {"captureBeyondViewport", false},
                             {"optimizeForSpeed", true}},
                            session.tab_session, kScreenshotLimit);
  // The picture is the page's only while the page is still there once it is taken.
  if (!page_still_there(session)) {
    return std::unexpected(page_left());
  }
  // Judged after the check above, so a page that left is reported as that and not as a failed
  // screenshot.
  if (!shot) {
    return std::unexpected(
        SandboxError::browser(with_cdp_error(texts::kCaptureFrameFailed, shot.error())));
  }
  auto png = core::base64_decode(json_str(*shot, "data"));
  if (!png) {
    return std::unexpected(SandboxError::browser(std::string(texts::kFrameImageBroken)));
  }
  return std::move(*png);
}

// Can be called again without effect, since the browser pointer is then null. capture_frame must
// not be called after it, because it uses that pointer unchecked.
void close_page_session(SandboxSession& session) {
  if (session.browser) {
    web::close_browser(*session.browser);
  }
  // Dropped after the browser has been closed, so an abort can still kill a browser that is slow
  // to close.
  session.abort_watch = {};
  session.browser.reset();
}

// Works after close_page_session too, which leaves the filter in place. The counter is read
// atomically because the filter runs on another thread.
std::uint64_t blocked_count(const SandboxSession& session) {
  return session.filter ? session.filter->blocked.load() : 0;
}

}  // namespace zorvik::animation
