/*
 * Builds the application around the real command table, polls the start page until it is drawn,
 * evaluates one script there and hands back its answer with the run events. Calls whose name
 * starts with "test_" are answered here and bypass the table. The timers run on the main loop
 * inside `app.run` and hold pointers to locals of `run_in_page`, so those locals must outlive the
 * loop.
 */
#include "page_run.hpp"

#include "app/app_context.hpp"
#include "commands/register_all.hpp"
#include "main/command_bridge.hpp"
#include "shell/web_window.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <thread>
#include <utility>

namespace zorvik::shell {
namespace {

constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// Commands only the window tests have: an event sent to the page, a stream on a channel with a
// progress event from another thread, and an echo of a raw body with its headers.
void test_commands(IpcCall& call) {
  if (call.name == "test_emit") {
    // An event as the back end sends it (the web view's file drop among them).
    const auto args = nlohmann::json::parse(call.body);
    call.events->emit(args.at("event").get<std::string>(), args.at("payload").dump());
    call.reply(true, "null");
    return;
  }
  if (call.name == "test_stream") {
    const auto args = nlohmann::json::parse(call.body);
    const std::string channel_text = args.at("onEvent");
    // "__CHANNEL__:7" opens channel 7; `std::stoull` throws when no digits follow the prefix.
    auto channel = call.open_channel(std::stoull(channel_text.substr(kChannelPrefix.size())));
    // The thread is detached and may outlive `call`, so it owns the channel and captures the event
    // sender and the reply by value.
    std::thread([channel = std::move(channel), events = call.events, reply = call.reply]() mutable {
      for (int i = 0; i < 5; ++i) {
        channel->send(nlohmann::json({{"n", i}}).dump());
      }
      events->emit("media://progress", R"({"jobId":"job-1","phase":"probe","pct":12.5})");
      // Released before the reply, so the page sees the end marker ahead of the answer: after
      // messages 0 to 4 it receives {"end": 4}.
      channel.reset();  // the end marker
      reply(true, R"({"sent":5})");
    }).detach();
    return;
  }
  // Every other "test_" name is echoed. Header names match in any case, a missing header gives an
  // empty string, and the last of several duplicates wins.
  std::string session;
  std::string repeat;
  for (const auto& [name, value] : call.headers) {
    if (g_ascii_strcasecmp(name.c_str(), "x-card-session") == 0)
      session = value;
    if (g_ascii_strcasecmp(name.c_str(), "x-card-repeat") == 0)
      repeat = value;
  }
  nlohmann::json echo = {{"raw", call.raw_body},
                         {"bytes", call.body.size()},
                         {"session", session},
                         {"repeat", repeat}};
  call.reply(true, echo.dump());
}

}  // namespace

PageRun run_in_page(const std::string& script, std::function<void()> on_setup) {
  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);
  auto commands_handler = main::command_table_handler(table);

  PageRun run;
  Builder builder;
  builder.plugin(Plugin::updater)
      .plugin(Plugin::process)
      .plugin(Plugin::dialog)
      .plugin(Plugin::opener)
      .invoke_handler([commands_handler](IpcCall call) {
        if (call.name.starts_with("test_")) {
          test_commands(call);
        } else {
          commands_handler(std::move(call));
        }
      })
      .setup([&run, on_setup](App&) {
        run.setup_ran = true;
        if (on_setup) {
          on_setup();
        }
      });
  auto built = builder.build(app::build_app_context().shell);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
  // `EXPECT_TRUE` records the failure but does not stop the function; the caller then finds
  // `result` empty.
  if (!built) {
    return run;
  }
  App& app = **built;

  struct Poll {
    App* app;
    PageRun* run;
    std::string script;
    bool started = false;
  } poll{&app, &run, script};
  const auto tick = [](gpointer data) -> gboolean {
    auto* state = static_cast<Poll*>(data);
    if (state->started) {
      return G_SOURCE_REMOVE;
    }
    state->app->evaluate_in_page(
        "return document.readyState === 'complete' && "
        "document.querySelector('[data-backend]') !== null;",
        [state](std::expected<std::string, std::string> ready) {
          // Answers arrive asynchronously, so several ticks may have a question pending; `started`
          // lets only the first "true" run the script. A failed evaluation counts as not ready,
          // and a later tick asks again.
          if (state->started || !ready || *ready != "true") {
            return;
          }
          state->started = true;
          state->app->evaluate_in_page(state->script,
                                       [state](std::expected<std::string, std::string> result) {
                                         // A script error is stored too and still exits with 0, so
                                         // callers must check both the optional and the expected.
                                         state->run->result = std::move(result);
                                         state->app->exit(0);
                                       });
        });
    return G_SOURCE_CONTINUE;
  };
  g_timeout_add(100, tick, &poll);
  // A hang guard only.
  const guint guard = g_timeout_add_seconds(
      120,
      [](gpointer data) -> gboolean {
        // Code 3 fails the check on the exit code below, which tells a hang from a finished
        // script.
        static_cast<App*>(data)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &app);
  const int code = app.run([&run](const RunEvent& event) { run.events.push_back(event.kind); });
  g_source_remove(guard);
  EXPECT_EQ(code, 0);
  return run;
}

void use_stand_in_capture_devices() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    // Toplevels without a web view are skipped.
    if (WebKitWebView* view = web_view_of(GTK_WINDOW(item->data))) {
      webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
    }
  }
  // Frees the list alone; GTK still owns the windows.
  g_list_free(windows);
}

}  // namespace zorvik::shell
