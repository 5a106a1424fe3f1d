// The voice clone's recording in the real window, from WebKit's stand-in microphone (the test
// display has no sound card). This web view's MediaRecorder makes no audio file, so the page
// records its takes itself: the page's own recorder, as the embedded build ships it, records a
// take off the audio graph, and the web view decodes it to the length it ran.
#include "app/app_context.hpp"
#include "commands/register_all.hpp"
#include "core/scoped_temp_folder.hpp"
#include "main/command_bridge.hpp"
#include "shell/shell.hpp"
#include "shell/web_window.hpp"
#include "shell/xvfb_display.hpp"
#include "webassets/assets.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;
using ::zorvik::testing::XvfbDisplay;

// The page's answer to `script`, run once the start page is drawn, with the stand-in capture
// devices in place before it loads.
std::optional<std::expected<std::string, std::string>> run_with_microphone(
    const std::string& script) {
  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);
  auto handler = main::command_table_handler(table);

  Builder builder;
  builder.invoke_handler([handler](IpcCall call) { handler(std::move(call)); }).setup([](App&) {
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
      if (WebKitWebView* view = web_view_of(GTK_WINDOW(item->data))) {
        webkit_settings_set_enable_mock_capture_devices(webkit_web_view_get_settings(view), TRUE);
      }
    }
    g_list_free(windows);
  });
  auto built = builder.build(app::build_app_context().shell);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
  if (!built) {
    return std::nullopt;
  }
  App& app = **built;

  struct Poll {
    App* app;
    std::string script;
    bool started = false;
    std::optional<std::expected<std::string, std::string>> result;
  } poll{&app, script, false, std::nullopt};
  const auto tick = [](gpointer data) -> gboolean {
    auto* state = static_cast<Poll*>(data);
    if (state->started) {
      return G_SOURCE_REMOVE;
    }
    state->app->evaluate_in_page(
        "return document.readyState === 'complete' && "
        "document.querySelector('[data-backend]') !== null;",
        [state](std::expected<std::string, std::string> ready) {
          if (state->started || !ready || *ready != "true") {
            return;
          }
          state->started = true;
          state->app->evaluate_in_page(state->script,
                                       [state](std::expected<std::string, std::string> result) {
                                         state->result = std::move(result);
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
        static_cast<App*>(data)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &app);
  EXPECT_EQ(app.run([](const RunEvent&) {}), 0);
  g_source_remove(guard);
  return std::move(poll.result);
}

// The embedded chunk of the page's own recorder.
std::string recorder_chunk() {
  for (const std::string_view path : webassets::asset_paths()) {
    if (path.starts_with("/assets/wavRecorder-") && path.ends_with(".js")) {
      return std::string(path);
    }
  }
  return {};
}

class VoiceTakeWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      const auto folder = home_.path() / name;
      std::filesystem::create_directories(folder);
      ::setenv(name, folder.c_str(), 1);
    }
    ::setenv("HOME", home_.path().c_str(), 1);
  }

  ScopedTempFolder home_;
  XvfbDisplay display_;
};

// The take as the clone dialog makes it: the microphone opened as the dialog opens it, the
// recorder on the meter's source node, started in one-second chunks and stopped after three
// seconds; the file goes to the dialog's level checks (the web view's decoder) and its player.
TEST_F(VoiceTakeWindow, ATakeIsRecordedAsWavAndDecodesToTheLengthItRan) {
  const std::string chunk = recorder_chunk();
  ASSERT_FALSE(chunk.empty()) << "no recorder chunk in the embedded page";
  const auto result = run_with_microphone("const chunk = " + nlohmann::json(chunk).dump() + R"JS(;
    const out = {};
    // Why the page records itself here; shown only when the test fails.
    out.mediaRecorderTypes = ['audio/webm;codecs=opus', 'audio/webm', 'audio/mp4',
        'audio/ogg;codecs=opus'].filter((type) => MediaRecorder.isTypeSupported(type));
    const stream = await navigator.mediaDevices.getUserMedia({ audio: {
        echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
    const context = new AudioContext();
    const source = context.createMediaStreamSource(stream);
    const { createWavRecorder } = await import(chunk);
    const recorder = await createWavRecorder(context, source);
    let began = 0;
    const blob = await new Promise((resolve) => {
      const chunks = [];
      recorder.ondataavailable = (event) => chunks.push(event.data);
      recorder.onstop = () => {
        out.wallSec = (performance.now() - began) / 1000;
        resolve(new Blob(chunks, { type: recorder.mimeType }));
      };
      recorder.start(1000);
      began = performance.now();
      // The take's length, as the user's press on the stop button would end it.
      setTimeout(() => recorder.stop(), 3000);
    });
    out.state = recorder.state;
    out.type = blob.type;
    const bytes = new DataView(await blob.arrayBuffer());
    out.riff = String.fromCharCode(...new Uint8Array(bytes.buffer, 0, 4)) +
        String.fromCharCode(...new Uint8Array(bytes.buffer, 8, 4));
    out.channels = bytes.getUint16(22, true);
    out.bits = bytes.getUint16(34, true);
    out.rateMatches = bytes.getUint32(24, true) === context.sampleRate;
    const audio = await context.decodeAudioData(bytes.buffer.slice(0));
    out.decodedSec = audio.duration;
    out.peak = audio.getChannelData(0).reduce((peak, s) => Math.max(peak, Math.abs(s)), 0);
    // The take's player.
    const url = URL.createObjectURL(blob);
    out.playerSec = await new Promise((resolve) => {
      const player = new Audio();
      player.preload = 'metadata';
      player.onloadedmetadata = () => resolve(player.duration);
      player.onerror = () => resolve('error ' + (player.error && player.error.code));
      player.src = url;
    });
    URL.revokeObjectURL(url);
    stream.getTracks().forEach((track) => track.stop());
    await context.close();
    return out;
  )JS");
  ASSERT_TRUE(result.has_value()) << "the page never answered";
  ASSERT_TRUE(result->has_value()) << result->error();
  const auto out = nlohmann::json::parse(**result);
  const std::string seen = out.dump();
  EXPECT_EQ(out["state"], "inactive") << seen;
  EXPECT_EQ(out["type"], "audio/wav") << seen;
  EXPECT_EQ(out["riff"], "RIFFWAVE") << seen;
  EXPECT_EQ(out["channels"], 1) << seen;
  EXPECT_EQ(out["bits"], 16) << seen;
  EXPECT_EQ(out["rateMatches"], true) << seen;
  // The samples cover the time the take ran: the audio thread hands them over in batches of
  // about a tenth of a second, and the graph starts within a render quantum.
  const double wall = out["wallSec"].get<double>();
  EXPECT_NEAR(out["decodedSec"].get<double>(), wall, 0.3) << seen;
  ASSERT_TRUE(out["playerSec"].is_number()) << seen;
  EXPECT_NEAR(out["playerSec"].get<double>(), out["decodedSec"].get<double>(), 0.05) << seen;
  // The stand-in microphone plays a tone: the take is not silence.
  EXPECT_GT(out["peak"].get<double>(), 0.05) << seen;
}

}  // namespace
}  // namespace zorvik::shell
