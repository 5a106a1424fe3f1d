/*
 * Covers help windows from the URL rules up to the command that opens them. An URL must pass the
 * host check, then the site must answer a HEAD request, and only then are the installed windows
 * asked to show it. Separate tests cover where a page may navigate afterwards and how window
 * bounds are stored and read back. The command tests replace the windows with a recorder and route
 * requests to loopback, so no real site is contacted.
 */
#include "app/help_window.hpp"
#include "app/app_windows.hpp"
#include "commands/app_window_commands.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/file_bytes.hpp"
#include "core/http_test_routing.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::vector<std::string> kHosts = {"zorvik.app", "zorvik.velquorin.com"};

TEST(HelpWindowRules, AcceptsOnlyHttpsOnAnAllowedHostWithoutAPort) {
  struct Case {
    std::string url;
    std::string error;  // empty: accepted
  };
  // Hosts are compared whole and without regard to case, so neither a subdomain nor a longer name
  // that starts with an allowed host passes. Port 443 is the https default and counts as no port.
  // Text without a scheme gets its own error, as it cannot be parsed as an absolute URL.
  const Case cases[] = {
      {"https://zorvik.app/guide/start?from=app#top", ""},
      {"https://ZORVIK.app/guide", ""},
      {"https://zorvik.velquorin.com/help", ""},
      {"https://zorvik.app:443/guide", ""},
      {"https://zorvik.app:8443/guide", "url not allowed"},
      {"http://zorvik.app/guide", "url not allowed"},
      {"https://docs.zorvik.app/guide", "url not allowed"},
      {"https://zorvik.app.evil.test/guide", "url not allowed"},
      {"https://user@zorvik.app/guide", "url not allowed"},
      {"ftp://zorvik.app/guide", "url not allowed"},
      {"guide/start", "relative URL without a base"},
      {"/guide/start", "relative URL without a base"},
  };
  for (const auto& [url, error] : cases) {
    const auto checked = check_help_url(url, kHosts);
    EXPECT_EQ(checked ? std::string() : checked.error(), error) << url;
  }
}

TEST(HelpWindowRules, NavigationInsideAHelpWindow) {
  struct Case {
    std::string url;
    HelpNavigation outcome;
  };
  // Inside a window, the chat host also admits its subdomains, but only at a dot: `go.chat.test`
  // passes and `notchat.test` does not. Other web addresses, including an allowed host over plain
  // http, are external. Schemes such as mailto, file and javascript are blocked outright.
  const Case cases[] = {
      {"https://zorvik.app/guide", HelpNavigation::allow},
      {"https://zorvik.app:8443/guide", HelpNavigation::allow},  // ports do not matter here
      {"https://chat.test/widget", HelpNavigation::allow},
      {"https://go.chat.test/widget", HelpNavigation::allow},
      {"https://notchat.test/widget", HelpNavigation::external},
      {"https://example.org/", HelpNavigation::external},
      {"http://zorvik.app/guide", HelpNavigation::external},
      {"about:blank", HelpNavigation::allow},
      {"mailto:help@zorvik.app", HelpNavigation::block},
      {"file:///etc/passwd", HelpNavigation::block},
      {"javascript:alert(1)", HelpNavigation::block},
      {"zorvik://localhost/index.html", HelpNavigation::block},
  };
  for (const auto& [url, outcome] : cases) {
    EXPECT_EQ(help_navigation_rule(url, kHosts, "chat.test"), outcome) << url;
  }
}

TEST(HelpWindowBounds, FileFormAndValidity) {
  const SavedHelpBounds both{HelpBounds{10, -20.5, 980, 760}, HelpBounds{0, 0, 420, 640}};
  EXPECT_EQ(saved_help_bounds_json(both), R"({"help":{"x":10.0,"y":-20.5,"w":980.0,"h":760.0},)"
                                          R"("chat":{"x":0.0,"y":0.0,"w":420.0,"h":640.0}})");
  EXPECT_EQ(saved_help_bounds_json({}), R"({"help":null,"chat":null})");
  EXPECT_EQ(parse_saved_help_bounds(saved_help_bounds_json(both)), both);
  // Whole numbers are accepted, unknown keys are ignored and a missing kind reads as empty.
  EXPECT_EQ(parse_saved_help_bounds(R"({"help":{"x":1,"y":2,"w":400,"h":500},"other":3})"),
            (SavedHelpBounds{HelpBounds{1, 2, 400, 500}, std::nullopt}));
  EXPECT_EQ(parse_saved_help_bounds("{}"), SavedHelpBounds{});
  // One bad part rejects the whole text, and a repeated key counts as bad. The result is nullopt,
  // which differs from the valid but empty bounds that `{}` gives.
  for (const char* invalid :
       {R"({"help":{"x":1,"y":2,"w":400}})", R"({"help":{"x":1,"y":2,"w":400,"h":"500"}})",
        R"({"chat":null,"chat":null})", R"({"help":[1,2,3,4]})", "[]", "not json"}) {
    EXPECT_EQ(parse_saved_help_bounds(invalid), std::nullopt) << invalid;
  }
}

TEST(HelpWindowBounds, SavesEachKindAndUsesOnlySensibleSizes) {
  testing::ScopedTempFolder temp;
  const fs::path data = temp.path() / "data";
  const fs::path file = data / kHelpBoundsFile;

  save_help_bounds(data, HelpKind::chat, HelpBounds{5, 6, 0, 640});  // minimised
  EXPECT_FALSE(fs::exists(file));

  fs::create_directories(data);
  // An unreadable file must not stop later saves; it is treated as holding no bounds and replaced.
  std::ofstream(file) << "not json";
  save_help_bounds(data, HelpKind::chat, HelpBounds{5, 6, 420, 640});
  EXPECT_EQ(testing::read_file(file),
            R"({"help":null,"chat":{"x":5.0,"y":6.0,"w":420.0,"h":640.0}})");
  // Saving one kind must keep the other, so the chat bounds are still there afterwards.
  save_help_bounds(data, HelpKind::help, HelpBounds{1, 2, 200, 700});
  EXPECT_EQ(usable_help_bounds(data, HelpKind::chat), (HelpBounds{5, 6, 420, 640}));
  EXPECT_EQ(usable_help_bounds(data, HelpKind::help), std::nullopt);  // 200 wide: too small
  save_help_bounds(data, HelpKind::help, HelpBounds{1, 2, 10000, 320});
  EXPECT_EQ(usable_help_bounds(data, HelpKind::help), (HelpBounds{1, 2, 10000, 320}));
  // Written whole through a temporary file: nothing else is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

// Windows that record what the commands asked of them.
class RecordingWindows final : public AppWindows {
 public:
  std::optional<std::int64_t> main_window_id() override { return 77; }
  // Always succeeds and opens nothing, so a test can tell from `shown` whether the command got
  // this far.
  std::expected<void, std::string> show_help(HelpKind kind, const std::string& url) override {
    shown.emplace_back(kind, url);
    return {};
  }
  std::vector<std::pair<HelpKind, std::string>> shown;
};

class HelpWindowCommand : public ::testing::Test {
 protected:
  HelpWindowCommand() { register_app_window_commands(registry_); }
  // The registry belongs to each test, but the installed windows and the HTTP routing are global
  // and would leak into the next test if not reset.
  ~HelpWindowCommand() override {
    install_app_windows(nullptr);
    core::http::testing::clear_test_routing();
  }

  // Sends the call through the dispatcher and blocks until the reply arrives. The answer's json is
  // still text, so a rejection message has to be parsed before it is compared.
  commands::testing::Answer call(const std::string& name, json args) {
    commands::testing::Recorder recorder;
    EXPECT_TRUE(commands::dispatch_command(
        registry_, commands::testing::make_call(name, std::move(args), recorder)));
    return recorder.wait();
  }

  commands::CommandRegistry registry_;
};

TEST_F(HelpWindowCommand, RefusesBeforeAnyRequest) {
  struct Case {
    json args;
    std::string rejection;
  };
  // No windows or routing are set up here, so these messages have to come from the argument and
  // URL checks alone.
  const Case cases[] = {
      {{{"kind", "manual"}, {"url", "https://zorvik.app/"}},
       "invalid args `kind` for command `help_window_open`: unknown variant `manual`, expected "
       "`help` or `chat`"},
      {{{"kind", "help"}, {"url", "https://zorvik.app:8443/"}}, "url not allowed"},
      {{{"kind", "chat"}, {"url", "guide"}}, "relative URL without a base"},
  };
  for (const auto& [args, rejection] : cases) {
    const auto answer = call("help_window_open", args);
    EXPECT_EQ(answer.outcome, commands::ReplyOutcome::rejected);
    EXPECT_EQ(json::parse(answer.json), rejection) << args.dump();
  }
}

// A loopback port with nothing listening on it.
int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is still zero from the initialiser, so the system picks a free one and getsockname
  // then reads it back. As listen is never called and the socket is closed, a connection to that
  // port is refused.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST_F(HelpWindowCommand, IsOfflineWhenTheSiteDoesNotAnswerEvenWithAWindowOpen) {
  auto windows = std::make_shared<RecordingWindows>();
  install_app_windows(windows);
  // Sends zorvik.app:443 to the closed loopback port, so the HEAD request fails at the connection.
  core::http::testing::set_test_routing(
      {"zorvik.app:443:127.0.0.1:" + std::to_string(closed_port())},
      fakes::TestCertificateAuthority::shared().ca_file().string());

  const auto answer = call("help_window_open", {{"kind", "help"}, {"url", "https://zorvik.app/"}});

  EXPECT_EQ(answer.outcome, commands::ReplyOutcome::rejected);
  EXPECT_EQ(json::parse(answer.json), "offline");
  EXPECT_TRUE(windows->shown.empty());
}

TEST_F(HelpWindowCommand, AnyAnswerToTheHeadRequestOpensTheWindow) {
  fakes::FakeHttpsServer site({"zorvik.app"});
  // Even a 503 proves that the site can be reached; the status itself does not matter.
  site.on("HEAD", "/.*", fakes::FakeHttpsServer::reply(503, ""));
  fakes::ScopedTestRouting routing(site);

  // Without windows (the test host) the command has nowhere to show the page.
  auto answer = call("help_window_open", {{"kind", "chat"}, {"url", "https://zorvik.app/chat"}});
  EXPECT_EQ(json::parse(answer.json), kNoCallingWindow);

  auto windows = std::make_shared<RecordingWindows>();
  install_app_windows(windows);
  answer = call("help_window_open", {{"kind", "chat"}, {"url", "https://zorvik.app/chat?x=1"}});

  EXPECT_EQ(answer.outcome, commands::ReplyOutcome::resolved);
  EXPECT_EQ(answer.json, "null");
  ASSERT_EQ(windows->shown.size(), 1u);
  EXPECT_EQ(windows->shown[0].first, HelpKind::chat);
  EXPECT_EQ(windows->shown[0].second, "https://zorvik.app/chat?x=1");
  const auto requests = site.requests();
  // The first call also sent its HEAD request before finding no window, so the second call's
  // request is at index 1.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].method, "HEAD");
  // The path is recorded without `?x=1`, while the window above received the full URL.
  EXPECT_EQ(requests[1].path, "/chat");
}

}  // namespace
}  // namespace zorvik::app
