// A further web window in a real WebKit view on a private X display, showing a page of a loopback
// server: the window's rule decides what its main frame shows, while a page embedded in it loads
// where it is. The default browser is a stand-in opener on PATH that writes down its address.
#include "app/app_context.hpp"
#include "core/event_sink.hpp"
#include "core/scoped_temp_folder.hpp"
#include "shell/shell.hpp"
#include "shell/window_home.hpp"
#include "shell/xvfb_display.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::shell {
namespace {

namespace fs = std::filesystem;
using ::zorvik::testing::ScopedTempFolder;
using ::zorvik::testing::use_window_test_home;
using ::zorvik::testing::XvfbDisplay;

std::string read_text(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pages on 127.0.0.1 are the window's own; the same server reached as "localhost" stands for
// the outside sites.
class Pages {
 public:
  Pages() {
    server_.Get("/", [this](const httplib::Request& request, httplib::Response& response) {
      note(request);
      const std::string outside = "http://localhost:" + std::to_string(port_);
      // Once the embedded page has loaded, the main frame heads outside.
      response.set_content("<!doctype html><iframe src=\"" + outside +
                               "/embed\" onload=\"location.href='" + outside + "/away'\"></iframe>",
                           "text/html");
    });
    // Tells the server whether the page was given the internals object, by where it goes next.
    server_.Get("/probe", [this](const httplib::Request& request, httplib::Response& response) {
      note(request);
      response.set_content(
          "<!doctype html><script>location.replace('/seen?internals=' + "
          "('__ZORVIK_INTERNALS__' in window))</script>",
          "text/html");
    });
    server_.Get("/seen", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      requested_.push_back(request.path + "?" + request.get_param_value("internals"));
      response.set_content("<!doctype html><p>seen</p>", "text/html");
    });
    server_.Get("/(embed|away)",
                [this](const httplib::Request& request, httplib::Response& response) {
                  note(request);
                  response.set_content("<!doctype html><p>" + request.path + "</p>", "text/html");
                });
    port_ = server_.bind_to_any_port("127.0.0.1");
    // Bound and listening already: connections wait in the queue until the loop takes them.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~Pages() {
    server_.stop();
    thread_.join();
  }
  Pages(const Pages&) = delete;
  Pages& operator=(const Pages&) = delete;

  int port() const { return port_; }
  std::string own(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }
  std::string outside(std::string_view path) const {
    return "http://localhost:" + std::to_string(port_) + std::string(path);
  }
  std::vector<std::string> requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
  }

 private:
  void note(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requested_.push_back(request.path);
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requested_;
};

// The loop ends with the last window, the help window included.
void end_run(App& app, int code) {
  if (Window* help = app.window("help")) {
    help->close();
  }
  app.exit(code);
}

class WebWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    use_window_test_home(home_.path());
    // The stand-in for the desktop's opener.
    const auto bin = home_.path() / "bin";
    fs::create_directories(bin);
    std::ofstream(bin / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    if (const char* path = std::getenv("PATH")) {
      saved_path_ = path;
    }
    ::setenv("PATH", (bin.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", saved_path_.c_str(), 1); }

  ScopedTempFolder home_;
  fs::path opened_ = home_.path() / "opened.log";
  std::string saved_path_;
  XvfbDisplay display_;
};

TEST_F(WebWindow, AnEmbeddedPageLoadsInPlaceAndTheMainFrameGoesToTheBrowser) {
  Pages pages;
  Builder builder;
  builder.invoke_handler([](IpcCall call) { call.reply(false, "null"); });
  std::optional<std::string> open_error;
  builder.setup([&](App& app) {
    WebWindowSpec spec;
    spec.label = "help";
    spec.title = "help";
    spec.url = pages.own("/");
    spec.navigation_rule = [&pages](std::string_view url) {
      if (url.starts_with(pages.own("/")) || url.starts_with("about:")) {
        return NavigationOutcome::allow;
      }
      return url.starts_with(pages.outside("/")) ? NavigationOutcome::external
                                                 : NavigationOutcome::block;
    };
    if (auto opened = app.open_web_window(std::move(spec)); !opened) {
      open_error = opened.error();
    }
  });
  auto built = builder.build(app::build_app_context().shell);
  ASSERT_TRUE(built.has_value()) << built.error();
  App& app = **built;

  struct Poll {
    App* app;
    fs::path opened;
    std::optional<std::string> address;  // the window's, once the browser got an address
  } poll{&app, opened_, std::nullopt};
  // Until the opener has written an address down.
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* state = static_cast<Poll*>(data);
        if (read_text(state->opened).empty()) {
          return G_SOURCE_CONTINUE;
        }
        state->address = state->app->web_window_address("help");
        end_run(*state->app, 0);
        return G_SOURCE_REMOVE;
      },
      &poll);
  // A hang guard only.
  const guint guard = g_timeout_add_seconds(
      60,
      [](gpointer data) -> gboolean {
        end_run(*static_cast<App*>(data), 3);
        return G_SOURCE_REMOVE;
      },
      &app);
  const int code = app.run([](const RunEvent&) {});
  g_source_remove(guard);

  ASSERT_FALSE(open_error) << *open_error;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(read_text(opened_), pages.outside("/away") + "\n");
  const auto requested = pages.requested();
  EXPECT_NE(std::ranges::find(requested, "/embed"), requested.end());
  EXPECT_EQ(poll.address, pages.own("/"));
}

// Outside agents' tool calls reach only the main window's own page: a further window's page
// never gets the internals object, so it cannot listen to `mcp://call` at all.
TEST_F(WebWindow, OnlyTheMainPageHearsToolCalls) {
  Pages pages;
  Builder builder;
  // The page asks for a call to be sent as the MCP server sends it: from another thread.
  builder.invoke_handler([](IpcCall call) {
    std::thread([events = call.events, reply = call.reply] {
      events->emit(core::kMcpCallEvent, R"({"id":1,"name":"get_credits","args":{}})");
      reply(true, "null");
    }).detach();
  });
  builder.setup([&pages](App& app) {
    WebWindowSpec spec;
    spec.label = "help";
    spec.title = "help";
    spec.url = pages.own("/probe");
    spec.navigation_rule = [](std::string_view) { return NavigationOutcome::allow; };
    (void)app.open_web_window(std::move(spec));
  });
  auto built = builder.build(app::build_app_context().shell);
  ASSERT_TRUE(built.has_value()) << built.error();
  App& app = **built;

  struct Poll {
    App* app;
    Pages* pages;
    bool started = false;
    std::optional<std::expected<std::string, std::string>> heard;
  } poll{&app, &pages, false, std::nullopt};
  g_timeout_add(
      100,
      [](gpointer data) -> gboolean {
        auto* state = static_cast<Poll*>(data);
        const auto seen = state->pages->requested();
        const bool help_done = std::ranges::any_of(
            seen, [](const std::string& path) { return path.starts_with("/seen?"); });
        if (state->heard && help_done) {
          end_run(*state->app, 0);
          return G_SOURCE_REMOVE;
        }
        if (state->started) {
          return G_SOURCE_CONTINUE;
        }
        state->app->evaluate_in_page(
            "return document.readyState === 'complete' && "
            "document.querySelector('[data-backend]') !== null;",
            [state](std::expected<std::string, std::string> ready) {
              if (state->started || !ready || *ready != "true") {
                return;
              }
              state->started = true;
              state->app->evaluate_in_page(R"JS(
                const I = window.__ZORVIK_INTERNALS__;
                let heard;
                const got = new Promise((resolve) => (heard = resolve));
                const handler = I.transformCallback((event) => heard(event.payload), false);
                await I.invoke('plugin:event|listen',
                    { event: 'mcp://call', target: { kind: 'Any' }, handler });
                await I.invoke('test_emit_call', {});
                return await got;
              )JS",
                                           [state](std::expected<std::string, std::string> out) {
                                             state->heard = std::move(out);
                                           });
            });
        return G_SOURCE_CONTINUE;
      },
      &poll);
  // A hang guard only.
  const guint guard = g_timeout_add_seconds(
      60,
      [](gpointer data) -> gboolean {
        end_run(*static_cast<App*>(data), 3);
        return G_SOURCE_REMOVE;
      },
      &app);
  const int code = app.run([](const RunEvent&) {});
  g_source_remove(guard);

  EXPECT_EQ(code, 0);
  ASSERT_TRUE(poll.heard.has_value());
  ASSERT_TRUE(poll.heard->has_value()) << poll.heard->error();
  EXPECT_EQ(nlohmann::json::parse(**poll.heard),
            nlohmann::json::parse(R"({"id":1,"name":"get_credits","args":{}})"));
  const auto seen = pages.requested();
  EXPECT_NE(std::ranges::find(seen, "/seen?false"), seen.end());
  EXPECT_EQ(std::ranges::find(seen, "/seen?true"), seen.end());
}

}  // namespace
}  // namespace zorvik::shell
