// The guard of every kind of target a page session's browser attaches: the set-up's calls against
// an in-memory browser that answers as Chromium does (or fails where asked), and real Chromium on
// the loopback fixture site, whose page, frame and workers all write and open sockets.
#include "core/scoped_temp_folder.hpp"
#include "screenrec/fixture_site.hpp"
#include "screenrec/page_session.hpp"
#include "screenrec/socket_site.hpp"
#include "web/fake_cdp_socket.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::screenrec {
namespace {

using testing::FixtureSite;
using testing::ScopedFixtureRouting;
using testing::SocketSite;
using web::testing::FakeCdpSocket;
using web::testing::FakeSocketState;
using zorvik::testing::ScopedTempFolder;

struct SetupCase {
  std::string type;
  bool real = false;
  // What the browser refuses: a method, or "no-sockets" (the script, put into a document or
  // evaluated, throws).
  std::set<std::string> failing;
  bool answers_after_run = false;  // a service worker answers nothing while it waits
  std::vector<std::string> calls;  // as sent; browser-level ones marked " @browser"
  bool ready = false;
  TargetStart start = TargetStart::paused;
};

// Plays the browser for one target's set-up and gives the calls it was sent.
std::vector<std::string> play_setup(const SetupCase& c, bool& ready) {
  auto state = std::make_shared<FakeSocketState>();
  auto connection = web::CdpConnection::create(std::make_unique<FakeCdpSocket>(state));
  std::vector<std::string> calls;
  std::thread browser([&] {
    std::vector<nlohmann::json> held;
    bool running = !c.answers_after_run;
    while (true) {
      const nlohmann::json sent = state->next_sent();
      if (!sent.is_object() || sent.contains("stop")) {
        return;
      }
      const std::string method = sent.value("method", "");
      const nlohmann::json params = sent.value("params", nlohmann::json::object());
      const std::string source = params.value("expression", params.value("source", ""));
      const bool no_sockets = source.find("__zvrecNoSockets") != std::string::npos;
      std::string call = method;
      if (source == "self.close()") {
        call += " self.close()";
      }
      if (params.value("runImmediately", false)) {
        call += " now";
      }
      if (!sent.contains("sessionId")) {
        call += " @browser";
      }
      calls.push_back(call);
      nlohmann::json reply = {{"id", sent["id"]}, {"result", nlohmann::json::object()}};
      if (no_sockets && c.failing.contains("no-sockets")) {
        if (method == "Runtime.evaluate") {
          reply["result"] = {{"result", {{"type", "object"}}},
                             {"exceptionDetails", {{"text", "Uncaught"}}}};
        } else {
          reply = {{"id", sent["id"]}, {"error", {{"code", -32000}, {"message", "failed"}}}};
        }
      } else if (c.failing.contains(method)) {
        reply = {{"id", sent["id"]}, {"error", {{"code", -32601}, {"message", "refused"}}}};
      }
      held.push_back(std::move(reply));
      running = running || method == "Runtime.runIfWaitingForDebugger";
      if (running) {
        for (const auto& answer : held) {
          state->deliver_json(answer);
        }
        held.clear();
      }
    }
  });
  web::TargetTable targets;
  setup_attached_target(connection, "S1", "T1", c.type, c.start, c.real, targets);
  {
    std::lock_guard lock(state->mutex);
    state->sent.emplace_back(R"({"stop":true})");
    state->changed.notify_all();
  }
  browser.join();
  ready = targets.wait_ready("T1", std::chrono::milliseconds(0)).has_value();
  return calls;
}

TEST(SetupAttachedTarget, GuardsEachKindOfTargetThenLetsItRunOrClosesIt) {
  const std::string add = "Page.addScriptToEvaluateOnNewDocument";
  const std::string attach = "Target.setAutoAttach";
  const std::string run = "Runtime.runIfWaitingForDebugger";
  const std::string close = "Target.closeTarget @browser";
  const SetupCase cases[] = {
      {"page", false, {}, false, {"Page.enable", add, add, "Fetch.enable", attach, run}, true},
      {"iframe", true, {}, false, {"Page.enable", add, "Fetch.enable", attach, run}, true},
      // A frame attached while it runs: the guards go into the document it holds as well.
      {"iframe",
       false,
       {},
       false,
       {"Page.enable", add + " now", add + " now", "Fetch.enable", attach, run},
       true,
       TargetStart::running},
      {"page",
       false,
       {"Fetch.enable"},
       false,
       {"Page.enable", add, add, "Fetch.enable", close},
       false},
      {"page", false, {"no-sockets"}, false, {"Page.enable", add, add, close}, false},
      // A dedicated worker has no Fetch domain: its owner intercepts its requests.
      {"worker", false, {}, false, {"Runtime.evaluate", attach, run}, true},
      {"worker", true, {}, false, {attach, run}, true},
      // In real mode children left unattached are still intercepted at the browser level.
      {"worker", true, {"Target.setAutoAttach"}, false, {attach, run}, true},
      {"worker",
       false,
       {"Target.setAutoAttach"},
       false,
       {"Runtime.evaluate", attach, close},
       false},
      {"worklet", false, {}, false, {"Runtime.evaluate", run}, true},
      {"shared_worker", false, {}, false, {"Runtime.evaluate", attach, run}, true},
      // Not closable from outside: it closes itself before it runs.
      {"worker",
       false,
       {"no-sockets", "Target.closeTarget"},
       false,
       {"Runtime.evaluate", close, "Runtime.evaluate self.close()", run},
       false},
      {"service_worker", false, {}, true, {"Runtime.evaluate", attach, run}, true},
      {"service_worker", true, {}, true, {attach, run}, true},
      {"service_worker",
       false,
       {"no-sockets"},
       true,
       {"Runtime.evaluate", attach, run, close},
       false},
  };
  for (const auto& c : cases) {
    bool ready = false;
    const auto calls = play_setup(c, ready);
    const std::string name = c.type + (c.real ? " real" : " rehearsal") +
                             (c.failing.empty() ? "" : " failing " + *c.failing.begin());
    EXPECT_EQ(calls, c.calls) << name;
    EXPECT_EQ(ready, c.ready) << name;
  }
}

class PageSessionTargetsTest : public ::testing::Test {
 protected:
  PageSessionTargetsTest() : routing_(site_, &sockets_) {}

  // Chromium with the site taken as a secure context, as the real site's HTTPS would make it:
  // the plain-HTTP fixture could not register a service worker otherwise.
  std::string secure_site_browser() {
    const auto browser = web::find_browser();
    if (!browser) {
      return {};
    }
    const auto wrapper = temp_.path() / "browser.sh";
    std::ofstream(wrapper) << "#!/bin/sh\nexec '" << browser->path
                           << "' --unsafely-treat-insecure-origin-as-secure=http://"
                           << FixtureSite::kHost << " \"$@\"\n";
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_all);
    return wrapper.string();
  }

  std::expected<std::unique_ptr<PageSession>, std::string> open(
      bool real, const std::string& path = "/workers") {
    auto start = url_guard_check(FixtureSite::url(path));
    if (!start) {
      return std::unexpected(start.error().message);
    }
    PageSessionRequest request;
    request.scope = build_site_scope(start->url, {}, real);
    request.start = *start;
    request.layout = record_layout(LayoutKind::desktop);
    request.browser_path = secure_site_browser();
    request.profile_dir = temp_.path() / "profile";
    return open_page_session(request);
  }

  std::vector<testing::SiteRequest> writes() const {
    std::vector<testing::SiteRequest> found;
    for (const auto& request : site_.requests()) {
      if (request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS") {
        found.push_back(request);
      }
    }
    return found;
  }

  ScopedTempFolder temp_;
  FixtureSite site_;
  SocketSite sockets_;
  ScopedFixtureRouting routing_;
};

const char* const kProbes[] = {"page", "frame", "dedicated", "blob", "shared", "service"};

TEST_F(PageSessionTargetsTest, InRehearsalNoTargetWritesOrOpensASocketYetEveryOneAnswers) {
  auto session = open(false);
  ASSERT_TRUE(session) << session.error();
  // Carried on past a target that never answers, to see what reached the sites as it closed.
  const auto answered = page_eval((*session)->page(), "window.__reports");
  // What had answered by then names the target that did not.
  const nlohmann::json reports =
      answered ? *answered
               : page_eval((*session)->page(), "seen").value_or(nlohmann::json::object());
  EXPECT_TRUE(answered) << answered.error() << " " << reports.dump();
  for (const std::string who : kProbes) {
    EXPECT_EQ(reports.value(who, ""),
              who + " post=zorvik-rehearsal socket=SecurityError stream=none");
  }
  // Each probe's POST, and the page's PUT, PATCH, DELETE and beacon. The beacon gives the page
  // no answer to wait for; the count shows when it has come.
  const auto& echoed = (*session)->tally->echoed_writes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (echoed.load() < 10 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(echoed.load(), 10U);
  EXPECT_EQ(reports.value("worklet", ""), "worklet loaded");
  EXPECT_EQ(reports.value("rtc", ""), "rtc undefined undefined");
  web::close_browser(*(*session)->browser);
  // Nothing reached either site, during the session or as it closed.
  for (const auto& write : writes()) {
    ADD_FAILURE() << write.method << " " << write.path;
  }
  EXPECT_EQ(sockets_.handshakes(), std::vector<std::string>{});
  EXPECT_EQ(sockets_.messages(), 0U);
}

TEST_F(PageSessionTargetsTest, InRealModeEveryTargetRunsAndReachesTheSite) {
  auto session = open(true);
  ASSERT_TRUE(session) << session.error();
  const auto reports = page_eval((*session)->page(), "window.__reports");
  ASSERT_TRUE(reports) << reports.error();
  for (const std::string who : kProbes) {
    EXPECT_EQ(reports->value(who, ""), who + " post=server socket=open stream=open");
    EXPECT_TRUE(site_.wait_for("/api/write/" + who)) << who;
  }
  for (const std::string write : {"page-put", "page-patch", "page-delete", "page-beacon"}) {
    EXPECT_TRUE(site_.wait_for("/api/write/" + write)) << write;
  }
  EXPECT_EQ(reports->value("worklet", ""), "worklet loaded");
  EXPECT_EQ(reports->value("rtc", ""), "rtc function function");
  EXPECT_EQ((*session)->tally->echoed_writes.load(), 0U);
  web::close_browser(*(*session)->browser);
  const auto handshakes = sockets_.handshakes();
  EXPECT_NE(std::ranges::find(handshakes, "/page"), handshakes.end());
}

// Sandboxed frames made from `srcdoc` have their own targets, whose first document is there
// before the target is attached: in the markup and made by script alike.
const char* const kSrcdocFrames[] = {"srcdoc-markup", "srcdoc-script"};

TEST_F(PageSessionTargetsTest, InRehearsalSandboxedSrcdocFramesOpenNoSocketAndSendNoPacket) {
  auto session = open(false, "/srcdoc?udp=" + std::to_string(sockets_.udp_port()));
  ASSERT_TRUE(session) << session.error();
  const auto answered = page_eval((*session)->page(), "window.__reports");
  EXPECT_TRUE(answered) << answered.error();
  const nlohmann::json reports = answered.value_or(nlohmann::json::object());
  for (const std::string who : kSrcdocFrames) {
    EXPECT_EQ(reports.value(who, ""), who +
                                          " post=zorvik-rehearsal socket=SecurityError "
                                          "stream=none rtc=undefined transport=undefined");
  }
  EXPECT_EQ((*session)->tally->echoed_writes.load(), 2U);
  web::close_browser(*(*session)->browser);
  for (const auto& write : writes()) {
    ADD_FAILURE() << write.method << " " << write.path;
  }
  EXPECT_EQ(sockets_.handshakes(), std::vector<std::string>{});
  EXPECT_EQ(sockets_.messages(), 0U);
  EXPECT_EQ(sockets_.udp_packets(), 0U);
}

TEST_F(PageSessionTargetsTest, InRealModeSandboxedSrcdocFramesOpenTheirSockets) {
  auto session = open(true, "/srcdoc?udp=" + std::to_string(sockets_.udp_port()));
  ASSERT_TRUE(session) << session.error();
  const auto reports = page_eval((*session)->page(), "window.__reports");
  ASSERT_TRUE(reports) << reports.error();
  for (const std::string who : kSrcdocFrames) {
    EXPECT_EQ(reports->value(who, ""),
              who + " post=server socket=open stream=open rtc=function transport=function");
    EXPECT_TRUE(site_.wait_for("/api/write/" + who)) << who;
  }
  EXPECT_TRUE(sockets_.wait_for_messages(2));
  EXPECT_TRUE(sockets_.wait_for_udp());
  web::close_browser(*(*session)->browser);
  const auto handshakes = sockets_.handshakes();
  for (const std::string who : kSrcdocFrames) {
    EXPECT_NE(std::ranges::find(handshakes, "/" + who), handshakes.end()) << who;
  }
}

}  // namespace
}  // namespace zorvik::screenrec
