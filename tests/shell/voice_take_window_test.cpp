// The voice clone's recording in the real window, from WebKit's stand-in microphone (the test
// display has no sound card). This web view's MediaRecorder makes no audio file, so the page
// records its takes itself: the page's own recorder, as the embedded build ships it, records a
// take off the audio graph, and the web view decodes it to the length it ran.
#include "core/scoped_temp_folder.hpp"
#include "page_run.hpp"
#include "shell/window_home.hpp"
#include "shell/xvfb_display.hpp"
#include "webassets/assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;
using ::zorvik::testing::use_window_test_home;
using ::zorvik::testing::XvfbDisplay;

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
  void SetUp() override { use_window_test_home(home_.path()); }

  ScopedTempFolder home_;
  XvfbDisplay display_;
};

// The take as the clone dialog makes it: the microphone opened as the dialog opens it, the
// recorder on the meter's source node, started in one-second chunks and stopped after three
// seconds of the graph's time; the file goes to the dialog's level checks (the web view's decoder)
// and its player.
TEST_F(VoiceTakeWindow, ATakeIsRecordedAsWavAndDecodesToTheLengthItRan) {
  const std::string chunk = recorder_chunk();
  ASSERT_FALSE(chunk.empty()) << "no recorder chunk in the embedded page";
  const PageRun run = run_in_page("const chunk = " + nlohmann::json(chunk).dump() + R"JS(;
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
    const blob = await new Promise((resolve) => {
      const chunks = [];
      recorder.ondataavailable = (event) => chunks.push(event.data);
      recorder.onstop = () => {
        out.wallSec = (performance.now() - startedAt) / 1000;
        resolve(new Blob(chunks, { type: recorder.mimeType }));
      };
      const startedAt = performance.now();
      recorder.start(1000);
      // The take runs for three seconds of the audio graph's own clock, which counts the
      // samples it has processed: on a busy machine the graph may fall behind the wall clock,
      // and the take holds what the graph processed, not what the wall clock says.
      const began = context.currentTime;
      const stopAfterThreeSeconds = () => {
        const ran = context.currentTime - began;
        if (ran < 3) {
          setTimeout(stopAfterThreeSeconds, 20);
          return;
        }
        out.ranSec = ran;
        recorder.stop();
      };
      stopAfterThreeSeconds();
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
  )JS",
                                  use_stand_in_capture_devices);
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  const auto out = nlohmann::json::parse(**run.result);
  const std::string seen = out.dump();
  EXPECT_EQ(out["state"], "inactive") << seen;
  EXPECT_EQ(out["type"], "audio/wav") << seen;
  EXPECT_EQ(out["riff"], "RIFFWAVE") << seen;
  EXPECT_EQ(out["channels"], 1) << seen;
  EXPECT_EQ(out["bits"], 16) << seen;
  EXPECT_EQ(out["rateMatches"], true) << seen;
  // The samples cover at least the time the take ran on the graph's clock as the page saw it
  // (the graph starts within a render quantum), and no more than the time that passed until the
  // recorder stopped: a microphone gives no sample ahead of time. The page's view of the graph's
  // clock lags the audio thread, by more on a busy machine, and the audio thread keeps taking
  // samples until the stop reaches it, so neither bound is a close one there.
  EXPECT_GE(out["decodedSec"].get<double>(), out["ranSec"].get<double>() - 0.3) << seen;
  EXPECT_LE(out["decodedSec"].get<double>(), out["wallSec"].get<double>() + 0.3) << seen;
  ASSERT_TRUE(out["playerSec"].is_number()) << seen;
  EXPECT_NEAR(out["playerSec"].get<double>(), out["decodedSec"].get<double>(), 0.05) << seen;
  // The stand-in microphone plays a tone: the take is not silence.
  EXPECT_GT(out["peak"].get<double>(), 0.05) << seen;
}

}  // namespace
}  // namespace zorvik::shell
