#include "screenrec/page_session.hpp"

#include "core/ascii_text.hpp"
#include "core/host_resolver.hpp"
#include "core/http_url.hpp"
#include "core/runtime.hpp"
#include "core/try.hpp"
#include "screenrec/page_js.hpp"
#include "screenrec/request_guard.hpp"
#include "screenrec/screenrec_texts.hpp"
#include "screenrec/session_cookies.hpp"
#include "web/web_guard.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
constexpr auto kSetupCallLimit = 30s;
constexpr auto kTabReadyLimit = 15s;
constexpr auto kNavigateLimit = 45s;
constexpr auto kNavigateSettleLimit = 30s;

nlohmann::json no_params() {
  return nlohmann::json::object();
}

nlohmann::json add_script(std::string_view source) {
  nlohmann::json params = nlohmann::json::object();
  params["source"] = source;
  return params;
}

// A guard script for every new document of a page or frame and, when the target already runs,
// at once for the document it holds, which is guarded from here on rather than only from its
// next one. A held target's document is the empty first one, and runs nothing.
nlohmann::json guard_script(std::string_view source, TargetStart start) {
  nlohmann::json params = add_script(source);
  if (start == TargetStart::running) {
    params["runImmediately"] = true;
  }
  return params;
}

nlohmann::json auto_attach_params() {
  return {{"autoAttach", true}, {"waitForDebuggerOnStart", true}, {"flatten", true}};
}

nlohmann::json intercept_params() {
  return {
      {"patterns", nlohmann::json::array({{{"urlPattern", "*"}, {"requestStage", "Request"}}})}};
}

nlohmann::json evaluate_params(std::string_view expression) {
  nlohmann::json params = nlohmann::json::object();
  params["expression"] = expression;
  return params;
}

// An evaluation that came back without an exception.
bool evaluated(const web::CdpResult& result) {
  return result && !(result->is_object() && result->contains("exceptionDetails"));
}

// A target whose guard could not be put in place never runs as it is. Pages, frames (the whole
// tab goes), shared and service workers are closed from outside; a dedicated worker cannot be
// ("Specified target doesn't support closing"), so it is told to close itself before its script
// starts and only then let go. When even that fails it stays paused rather than run unguarded.
void close_unguarded(web::CdpConnection& connection, const std::string& session_id,
                     const std::string& target_id) {
  if (web::cdp_call(connection, "Target.closeTarget", {{"targetId", target_id}}, std::nullopt,
                    kSetupCallLimit)) {
    return;
  }
  if (evaluated(web::cdp_call(connection, "Runtime.evaluate", evaluate_params("self.close()"),
                              session_id, kSetupCallLimit))) {
    (void)web::cdp_call(connection, "Runtime.runIfWaitingForDebugger", no_params(), session_id,
                        kSetupCallLimit);
  }
}

struct SessionShared {
  std::weak_ptr<web::CdpConnection> connection;
  std::shared_ptr<const SiteScope> scope;
  std::shared_ptr<web::GuardTally> tally;
  std::shared_ptr<web::TargetTable> targets;
};

// Reads attach, detach and paused-request events until the connection ends; paused requests are
// answered one at a time, in order.
void dispatch_session_events(const std::shared_ptr<web::CdpEvents>& events,
                             const SessionShared& shared) {
  while (auto event = events->next()) {
    const web::CdpEvent& e = **event;
    if (e.method == "Target.attachedToTarget") {
      const std::string session_id(web::json_str(e.params, "sessionId"));
      const auto info = e.params.is_object() ? e.params.find("targetInfo") : e.params.end();
      web::TargetInfo target;
      if (e.params.is_object() && info != e.params.end()) {
        target.target_id = web::json_str(*info, "targetId");
        target.type = web::json_str(*info, "type");
      }
      // Unless the browser says it holds the target, it may be running.
      const auto waiting =
          e.params.is_object() ? e.params.find("waitingForDebugger") : e.params.end();
      const TargetStart start = e.params.is_object() && waiting != e.params.end() &&
                                        waiting->is_boolean() && waiting->get<bool>()
                                    ? TargetStart::paused
                                    : TargetStart::running;
      shared.targets->attach(session_id, target);
      core::Runtime::instance().spawn_blocking([connection = shared.connection,
                                                targets = shared.targets, session_id, target, start,
                                                real = shared.scope->real] {
        setup_attached_target(connection, session_id, target.target_id, target.type, start, real,
                              *targets);
      });
    } else if (e.method == "Fetch.requestPaused") {
      if (const auto connection = shared.connection.lock()) {
        handle_paused_request(e, *connection, *shared.scope, *shared.targets, *shared.tally);
      }
    } else if (e.method == "Target.detachedFromTarget") {
      shared.targets->detach(std::string(web::json_str(e.params, "sessionId")));
    }
  }
}

void track_main_frame(const std::shared_ptr<web::CdpEvents>& events, const std::string& tab_session,
                      const std::string& tab_target, web::MainFrameState& main_frame) {
  while (auto event = events->next()) {
    const web::CdpEvent& e = **event;
    if (e.session_id != tab_session) {
      continue;
    }
    if (e.method == "Page.frameStartedLoading") {
      if (web::json_str(e.params, "frameId") == tab_target) {
        main_frame.loads_started.fetch_add(1);
      }
    } else if (e.method == "Page.frameStoppedLoading") {
      if (web::json_str(e.params, "frameId") == tab_target) {
        main_frame.loads_stopped.fetch_add(1);
      }
    } else if (e.method == "Page.frameNavigated") {
      const auto frame = e.params.is_object() ? e.params.find("frame") : e.params.end();
      if (e.params.is_object() && frame != e.params.end() &&
          web::json_str(*frame, "id") == tab_target && web::json_str(*frame, "parentId").empty()) {
        main_frame.set_url(std::string(web::json_str(*frame, "url")));
      }
    } else if (e.method == "Page.navigatedWithinDocument") {
      if (web::json_str(e.params, "frameId") == tab_target) {
        main_frame.set_url(std::string(web::json_str(e.params, "url")));
      }
    }
  }
}

// The launch switch that holds the start host to the addresses the guard checked, so the page
// cannot point the name elsewhere later (the request guard judges hosts by their written form).
std::vector<std::string> pin_arguments(const GuardedUrl& start) {
  std::vector<core::HostPin> pins;
  if (!start.addresses.empty() && !core::parse_ip(start.host_name)) {
    pins.push_back({start.host_name, start.addresses.front()});
  }
  const std::string rules = core::browser_host_rules(pins);
  if (rules.empty()) {
    return {};
  }
  return {"--host-resolver-rules=" + rules};
}

}  // namespace

// Every target auto-attach brings in is paused at its start; it is let go once its guard is in
// place, or closed when the guard cannot be set. What each kind of target supports (as Chromium
// answers):
// - pages and frames intercept their own requests and take scripts for every new document, run
//   at once in the document they hold too (a frame whose document commits without a network
//   load may be attached already running);
// - a dedicated worker has no Fetch domain ("'Fetch.enable' wasn't found") and no Page domain:
//   its requests pause at the page or frame that owns it, and the no-sockets script is evaluated
//   in it before it runs;
// - a shared worker accepts Fetch.enable but its requests never pause there; they pause at the
//   browser level, switched on when the session opens and covering every request of the browser
//   (the tab's own requests pause there too, after the tab's interception let them go);
// - a service worker answers nothing until it runs, yet takes its messages in order: the
//   no-sockets script and the auto-attach are queued before the run and their replies checked
//   after it (a failure closes it);
// - a worklet (paint, audio) is like a dedicated worker, without children to attach.
// WebSocket handshakes never pause in the Fetch domain, so in rehearsal the no-sockets script is
// the only thing that stops them.
void setup_attached_target(const std::weak_ptr<web::CdpConnection>& weak_connection,
                           const std::string& session_id, const std::string& target_id,
                           const std::string& type, TargetStart start, bool real,
                           web::TargetTable& targets) {
  const auto connection = weak_connection.lock();
  if (!connection) {
    return;
  }
  const auto call = [&](std::string_view method, nlohmann::json params) {
    return web::cdp_call(*connection, method, std::move(params), session_id, kSetupCallLimit);
  };
  if (type == "service_worker") {
    const auto enqueue = [&](std::string_view method, nlohmann::json params) {
      return web::cdp_enqueue(*connection, method, std::move(params), session_id);
    };
    std::optional<std::expected<web::CdpReply, web::CdpError>> sockets;
    if (!real) {
      sockets = enqueue("Runtime.evaluate", evaluate_params(no_sockets_script()));
    }
    auto children = enqueue("Target.setAutoAttach", auto_attach_params());
    const auto run = enqueue("Runtime.runIfWaitingForDebugger", no_params());
    const auto deadline = std::chrono::steady_clock::now() + kSetupCallLimit;
    const auto answered = [&](const std::expected<web::CdpReply, web::CdpError>& reply,
                              bool script) {
      if (!reply) {
        return false;
      }
      const auto result = reply->wait_until(deadline);
      return result && (script ? evaluated(*result) : result->has_value());
    };
    if ((sockets && !answered(*sockets, true)) || (!real && !answered(children, false)) || !run) {
      close_unguarded(*connection, session_id, target_id);
      return;
    }
    targets.mark_ready(target_id, session_id);
    return;
  }
  const auto guarded = [&] {
    if (type == "page" || type == "iframe") {
      (void)call("Page.enable", no_params());
      (void)call("Page.addScriptToEvaluateOnNewDocument", guard_script(same_tab_script(), start));
      if (!real && !call("Page.addScriptToEvaluateOnNewDocument",
                         guard_script(no_sockets_script(), start))) {
        return false;
      }
      if (!call("Fetch.enable", intercept_params())) {
        return false;
      }
    } else if (!real &&
               !evaluated(call("Runtime.evaluate", evaluate_params(no_sockets_script())))) {
      return false;
    }
    // Worklets have no Target domain ("'Target.setAutoAttach' wasn't found") and no children.
    if (type.ends_with("worklet")) {
      return true;
    }
    // Children that are not attached still have their requests caught at the browser level, but
    // in rehearsal their sockets would not be stopped.
    return call("Target.setAutoAttach", auto_attach_params()).has_value() || real;
  };
  if (!guarded()) {
    close_unguarded(*connection, session_id, target_id);
    return;
  }
  (void)call("Runtime.runIfWaitingForDebugger", no_params());
  targets.mark_ready(target_id, session_id);
}

Page PageSession::page(std::optional<std::chrono::steady_clock::time_point> deadline) const {
  return Page{browser->shared_connection(), tab_session, deadline};
}

std::string emulated_user_agent(std::string_view user_agent, std::string_view product,
                                bool mobile) {
  if (!mobile) {
    std::string out(user_agent);
    constexpr std::string_view kHeadless = "HeadlessChrome";
    for (auto at = out.find(kHeadless); at != std::string::npos; at = out.find(kHeadless, at + 6)) {
      out.replace(at, kHeadless.size(), "Chrome");
    }
    return out;
  }
  std::string major = "131";
  if (const auto slash = product.find('/'); slash != std::string_view::npos) {
    auto piece = product.substr(slash + 1);
    piece = piece.substr(0, piece.find('/'));
    const auto part = piece.substr(0, piece.find('.'));
    if (!part.empty() && std::ranges::all_of(part, [](char c) { return c >= '0' && c <= '9'; })) {
      major = part;
    }
  }
  return "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
         "Chrome/" +
         major + ".0.0.0 Mobile Safari/537.36";
}

std::string offsite_message(std::string_view origin) {
  return fmt::format(texts::kLeftAllowedSites, origin);
}

std::string current_page_url(const PageSession& session) {
  std::string url = session.main_frame->url();
  return url.empty() ? session.start_url : url;
}

namespace {

// A browser-level call of the session's set-up.
web::CdpResult browser_setup_call(const PageSession& session, std::string_view method,
                                  nlohmann::json params) {
  return web::cdp_call(session.browser->connection(), method, std::move(params), std::nullopt,
                       kSetupCallLimit);
}

// The headless browser the session drives, its window as large as the page's viewport.
std::expected<std::shared_ptr<web::BrowserHandle>, std::string> launch_page_browser(
    const PageSessionRequest& request) {
  const RecordLayout& layout = request.layout;
  web::LaunchOptions launch;
  launch.browser_path = request.browser_path;
  launch.extra_args = pin_arguments(request.start);
  // A sandboxed frame of an opaque origin (a `srcdoc` one above all) would get a process and a
  // target of its own, attached only once its document already runs: its first scripts would
  // open sockets before any guard. In the process of the frame that made it, that frame's
  // scripts for every new document run in it before its own.
  launch.disabled_features = {"IsolateSandboxedIframes"};
  launch.profile_dir = request.profile_dir;
  launch.width = std::max<std::uint32_t>(layout.viewport_w, 800);
  launch.height = std::max<std::uint32_t>(layout.viewport_h, 600);
  launch.headless = true;
  return web::launch_browser(launch);
}

// Guards every target as it attaches: the browser-level interception, the attaching, and the
// cookies the profile keeps.
std::expected<void, std::string> guard_browser_targets(const PageSession& session,
                                                       const PageSessionRequest& request) {
  web::CdpConnection& connection = session.browser->connection();
  auto session_events = std::make_shared<web::CdpEvents>(web::cdp_subscribe(
      connection, {"Target.attachedToTarget", "Target.detachedFromTarget", "Fetch.requestPaused"}));
  SessionShared shared{session.browser->shared_connection(), session.scope, session.tally,
                       session.targets};
  core::Runtime::instance().spawn_blocking(
      [session_events, shared] { dispatch_session_events(session_events, shared); });

  // Before any target is attached: the browser-level interception is what catches the requests
  // of shared and service workers, and of pages that are closing once their own sessions are gone.
  if (auto intercepted = browser_setup_call(session, "Fetch.enable", intercept_params());
      !intercepted) {
    return std::unexpected(fmt::format(texts::kBrowserSetupFailed, intercepted.error().text()));
  }
  if (auto attached = browser_setup_call(session, "Target.setAutoAttach", auto_attach_params());
      !attached) {
    return std::unexpected(fmt::format(texts::kBrowserSetupFailed, attached.error().text()));
  }
  if (auto cookies = load_session_cookies(request.profile_dir)) {
    (void)browser_setup_call(session, "Storage.setCookies", {{"cookies", std::move(*cookies)}});
  }
  return {};
}

// Opens the session's tab, waits until its guards are in place, and follows its main frame.
std::expected<void, std::string> open_session_tab(PageSession& session) {
  auto created = browser_setup_call(session, "Target.createTarget", {{"url", "about:blank"}});
  if (!created) {
    return std::unexpected(fmt::format(texts::kNewTabFailed, created.error().text()));
  }
  session.tab_target = web::json_str(*created, "targetId");
  auto tab = session.targets->wait_ready(session.tab_target, kTabReadyLimit);
  if (!tab) {
    return std::unexpected(std::string(texts::kTabNotReady));
  }
  session.tab_session = std::move(*tab);

  auto frame_events = std::make_shared<web::CdpEvents>(web::cdp_subscribe(
      session.browser->connection(), {"Page.frameStartedLoading", "Page.frameStoppedLoading",
                                      "Page.frameNavigated", "Page.navigatedWithinDocument"}));
  core::Runtime::instance().spawn_blocking([frame_events, tab_session = session.tab_session,
                                            tab_target = session.tab_target,
                                            main_frame = session.main_frame] {
    track_main_frame(frame_events, tab_session, tab_target, *main_frame);
  });
  return {};
}

// The tab shown as the layout's device: its screen, its touch, and the browser it names itself.
std::expected<void, std::string> emulate_layout_device(const PageSession& session,
                                                       const Page& page) {
  const RecordLayout& layout = session.layout;
  nlohmann::json metrics = nlohmann::json::object();
  metrics["width"] = layout.viewport_w;
  metrics["height"] = layout.viewport_h;
  metrics["deviceScaleFactor"] =
      std::isfinite(layout.dpr) ? nlohmann::json(layout.dpr) : nlohmann::json();
  metrics["mobile"] = layout.mobile();
  metrics["screenWidth"] = layout.viewport_w;
  metrics["screenHeight"] = layout.viewport_h;
  if (auto sized = page_call(page, "Emulation.setDeviceMetricsOverride", std::move(metrics));
      !sized) {
    return std::unexpected(fmt::format(texts::kScreenSizeFailed, sized.error()));
  }
  const auto version = browser_setup_call(session, "Browser.getVersion", no_params());
  const nlohmann::json version_value = version ? *version : nlohmann::json::object();
  const std::string user_agent =
      emulated_user_agent(web::json_str(version_value, "userAgent"),
                          web::json_str(version_value, "product"), layout.mobile());
  if (layout.mobile()) {
    (void)page_call(page, "Emulation.setTouchEmulationEnabled",
                    {{"enabled", true}, {"maxTouchPoints", 5}});
  }
  nlohmann::json agent = nlohmann::json::object();
  agent["userAgent"] = user_agent;
  agent["acceptLanguage"] = "th-TH,th;q=0.9,en;q=0.8";
  if (layout.mobile()) {
    agent["platform"] = "Android";
  }
  (void)page_call(page, "Emulation.setUserAgentOverride", std::move(agent));
  return {};
}

}  // namespace

std::expected<std::unique_ptr<PageSession>, std::string> open_page_session(
    const PageSessionRequest& request) {
  auto session = std::make_unique<PageSession>();
  session->browser = TRY(launch_page_browser(request));
  session->start_url = request.start.url;
  session->layout = request.layout;
  session->scope = std::make_shared<const SiteScope>(request.scope);
  session->tally = std::make_shared<web::GuardTally>();
  session->targets = std::make_shared<web::TargetTable>();
  session->main_frame = std::make_shared<web::MainFrameState>();
  session->paced = request.paced;
  TRY(guard_browser_targets(*session, request));
  TRY(open_session_tab(*session));

  const Page page = session->page();
  (void)page_call(page, "Page.setBypassCSP", {{"enabled", true}});
  (void)page_call(page, "DOM.enable", no_params());
  (void)page_call(page, "Accessibility.enable", no_params());
  (void)page_call(page, "Page.addScriptToEvaluateOnNewDocument", add_script(page_helper_script()));
  TRY(emulate_layout_device(*session, page));
  if (auto failed = navigate_page(*session, page, request.start.url)) {
    return std::unexpected(std::move(*failed));
  }
  return session;
}

std::optional<std::string> navigate_page(const PageSession& session, const Page& page,
                                         std::string_view link) {
  std::string base = current_page_url(session);
  if (!core::http::parse_url(base)) {
    base = session.start_url;
  }
  const std::string trimmed = core::trim_unicode(link);
  if (const auto scheme = leading_scheme(trimmed);
      scheme && *scheme != "http" && *scheme != "https") {
    return std::string(texts::kLinkNotHttp);
  }
  const auto resolved = trimmed.empty() ? std::nullopt : core::http::resolve_url(base, trimmed);
  if (!resolved) {
    return fmt::format(texts::kBadLink, link);
  }
  const auto parts = core::http::parse_url(*resolved, core::http::UrlSchemes::any);
  if (!parts) {
    return fmt::format(texts::kBadLink, link);
  }
  if (parts->scheme != "http" && parts->scheme != "https") {
    return std::string(texts::kLinkNotHttp);
  }
  if (parts->host.empty() || web::host_is_local(parts->host)) {
    return std::string(texts::kLocalSiteRefused);
  }
  if (!scope_allows(*session.scope, *resolved)) {
    return offsite_message(origin_text(*resolved).value_or(*resolved));
  }
  const std::uint64_t baseline = session.main_frame->loads_stopped.load();
  auto navigated = page_call(page, "Page.navigate", {{"url", *resolved}}, kNavigateLimit);
  if (!navigated) {
    return fmt::format(texts::kOpenPageFailed, navigated.error());
  }
  if (const auto error_text = web::json_str(*navigated, "errorText"); !error_text.empty()) {
    const auto blocked = session.tally->blocked();
    if (!blocked.empty()) {
      return offsite_message(blocked.back());
    }
    return fmt::format(texts::kOpenPageFailedCheckLink, error_text);
  }
  wait_load_settled(session, page, baseline, kNavigateSettleLimit);
  wait_body_text(session, page);
  return std::nullopt;
}

void wait_load_settled(const PageSession& session, const Page& page, std::uint64_t baseline,
                       std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline && !page.expired()) {
    const auto stopped = session.main_frame->loads_stopped.load();
    if (stopped >= session.main_frame->loads_started.load() && stopped > baseline) {
      return;
    }
    page_pause(page, 50ms);
  }
}

void wait_body_text(const PageSession& session, const Page& page) {
  (void)session;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < deadline && !page.expired()) {
    if (!install_page_helper(page)) {
      page_pause(page, 150ms);
      continue;
    }
    const auto length = page_eval(page, "window.__zvrec.bodyTextLength()");
    if (length && length->is_number() && length->get<double>() >= 1 &&
        length->get<double>() == std::floor(length->get<double>())) {
      page_pause(page, 500ms);
      (void)install_page_helper(page);
      return;
    }
    page_pause(page, 150ms);
  }
  page_pause(page, 500ms);
  (void)install_page_helper(page);
}

}  // namespace zorvik::screenrec
