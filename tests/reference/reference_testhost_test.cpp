// The reference commands end to end through the real zorvik-testhost: the analysis of a
// generated reference, the speech rate with the fake local engine (two runs held side by side
// in their scratch folders), and the clips folder.
#include "core/scoped_temp_folder.hpp"
#include "core/sha256.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "reference/speech_rate.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::reference {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kStoryFont = "/usr/share/fonts/truetype/tlwg/Garuda-Bold.ttf";

std::string model_bytes() {
  return std::string("ggml test model bytes\n") + std::string(4000, 'm');
}

// The whisper engine's full JSON output for 150 words "ab", one every 0.4 s from 1.234 s, the
// last ending at 61.234 s.
std::string engine_output() {
  json tokens = json::array();
  for (int k = 0; k < 150; ++k) {
    const int from = 1234 + 400 * k;
    tokens.push_back({{"text", " ab"},
                      {"offsets", {{"from", from}, {"to", from + 400}}},
                      {"id", k + 1},
                      {"p", 0.9},
                      {"t_dtw", -1}});
  }
  return json({{"result", {{"language", "th"}}},
               {"transcription",
                {{{"offsets", {{"from", 1234}, {"to", 61234}}},
                  {"text", "ab"},
                  {"tokens", tokens}}}}})
      .dump();
}

// A host whose local engine is the fake one, answering `engine_output`, with the test model
// installed; with `--test-points`.
std::unique_ptr<fakes::TestHostProcess> start_host(const fs::path& temp) {
  const fs::path engine = temp / "engine";
  fs::create_directories(engine);
  fs::copy_file(ZORVIK_FAKE_WHISPER, engine / "whisper-cli");
  fs::permissions(engine / "whisper-cli", fs::perms::owner_all, fs::perm_options::add);
  std::ofstream(engine / "output.json", std::ios::binary) << engine_output();
  core::Sha256 digest;
  digest.update(model_bytes());
  const fs::path catalogue = temp / "catalogue.json";
  std::ofstream(catalogue) << json({{"models",
                                     {{{"id", "test-model"},
                                       {"fileName", "ggml-test.bin"},
                                       {"sha256", digest.hex()},
                                       {"sizeBytes", model_bytes().size()},
                                       {"recommended", true}}}}})
                                  .dump();
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "reference-host",
       .environment = {{"ZORVIK_WHISPER_DIR", engine.string()},
                       {"ZORVIK_TEST_STT_CATALOGUE", catalogue.string()},
                       {"TMPDIR", (temp / "tmp").string()},
                       // No credential store: the cloud key reads as absent at once.
                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}},
       .args = {"--test-points"},
       .prepare = [](const fs::path& data) {
         fs::create_directories(data / "stt" / "models");
         std::ofstream(data / "stt" / "models" / "ggml-test.bin", std::ios::binary)
             << model_bytes();
       }});
  fs::create_directories(temp / "tmp");
  EXPECT_TRUE(started) << started.error();
  return started ? std::move(*started) : nullptr;
}

// Three 5-second shots (red; a texture that zooms in by a quarter over 1.6 s; blue) under
// captions that change every second at the bottom, over a tone with noise that pauses for 0.6 s
// every 2 s. The texture is enlarged before the zoom, so that the zoom's whole-pixel crops move
// it smoothly.
fs::path generated_reference(const fs::path& file) {
  std::string graph =
      "color=c=0xC83232:s=320x180:r=25:d=5,format=yuv420p,setsar=1[a];"
      "color=c=gray:s=320x180:r=25:d=5,format=yuv420p,"
      "geq=lum='128+100*sin(X/9)*sin(Y/7)':cb=128:cr=128,scale=1280:720,"
      "zoompan=z='1+0.25*clip((in-25)/40,0,1)'"
      ":x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=320x180:fps=25,setsar=1[t];"
      "color=c=0x3264C8:s=320x180:r=25:d=5,format=yuv420p,setsar=1[b];"
      "[a][t][b]concat=n=3:v=1:a=0";
  for (int k = 0; k < 15; ++k) {
    graph += fmt::format(
        ",drawtext=fontfile={}:text='LINE {} OF THE STORY':fontsize=24:fontcolor=white:borderw=2"
        ":bordercolor=black:x=(w-tw)/2:y=h-th-12:enable='between(t,{},{})'",
        kStoryFont, k + 1, k, k + 1);
  }
  graph +=
      "[v];aevalsrc=exprs='if(lt(mod(t,2),1.4),0.4*sin(2*PI*300*t)+0.05*(random(0)-0.5),0)'"
      ":s=44100:d=15[s]";
  media::testing::run_real_ffmpeg({"-filter_complex", graph, "-map", "[v]", "-map", "[s]", "-c:v",
                                   "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a",
                                   "aac", file.string()});
  return file;
}

TEST(ReferenceThroughTestHost, AnalysesAGeneratedReference) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path file = generated_reference(temp.path() / "reference.mp4");
  const auto host = start_host(temp.path());
  ASSERT_TRUE(host);

  const auto answer =
      host->invoke_ordered("reference_analyze", {{"path", file.string()}, {"jobId", "ref-e2e"}});
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const auto& value = answer["value"];
  std::vector<std::string> keys;
  for (const auto& [key, item] : value.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "fileName", "durationSec", "analyzedSec",
                                            "width", "height", "fps", "hasAudio", "cuts", "broll",
                                            "zoom", "palette", "look", "caption", "audio", "method",
                                            "elapsedMs"}));
  EXPECT_EQ(value["fileName"], "reference.mp4");
  EXPECT_EQ(value["analyzedSec"], 15.0);
  EXPECT_EQ(value["width"], 320);
  const auto& times = value["cuts"]["times"];
  ASSERT_EQ(times.size(), 2u) << value["cuts"].dump();
  EXPECT_NEAR(times[0].get<double>(), 5, 0.04);
  EXPECT_NEAR(times[1].get<double>(), 10, 0.04);
  EXPECT_EQ(value["cuts"]["shots"], 3);
  EXPECT_GE(value["zoom"]["events"].get<int>(), 1) << value["zoom"].dump();
  EXPECT_EQ(value["caption"]["found"], true) << value["caption"].dump();
  EXPECT_EQ(value["caption"]["position"], "bottom");
  EXPECT_FALSE(value["palette"].empty());
  EXPECT_EQ(value["palette"][0]["hex"].get<std::string>().size(), 7u);
  EXPECT_TRUE(value["look"]["grade"].is_string());
  ASSERT_TRUE(value["audio"].is_object()) << value.dump();
  EXPECT_GT(value["audio"]["pausesPerMin"].get<double>(), 0);
  EXPECT_EQ(value["method"], "heuristic");
  EXPECT_TRUE(fs::is_empty(temp.path() / "tmp"));

  const auto relative = host->invoke("reference_analyze", {{"path", "reference.mp4"}});
  EXPECT_EQ(relative["error"],
            json({{"code", "invalid_request"}, {"message", "ต้องเป็นไฟล์ในเครื่อง (path เต็ม)"}}));
  const auto bad_id =
      host->invoke("reference_analyze", {{"path", file.string()}, {"jobId", "no spaces"}});
  EXPECT_EQ(bad_id["error"]["code"], "invalid_request");
}

bool reached(const json& line) {
  return line["event"] == "test://point" && line["payload"]["point"] == kSpeechRateImportedPoint;
}

TEST(ReferenceThroughTestHost, TwoOverlappingSpeechRatesAndTheClipsFolder) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path voice = media::testing::make_wav(temp.path() / "voice.wav", 62, 16000);
  const auto host = start_host(temp.path());
  ASSERT_TRUE(host);
  const fs::path scratch = host->data_dir() / "reference-scratch";
  // What a run that died with its process left behind.
  fs::create_directories(scratch / "rate-dead" / "media");

  // Both runs are held after their imports, each with its clip in its own scratch project.
  ASSERT_TRUE(host->post_test("/test/pause", {{"point", kSpeechRateImportedPoint}}));
  fakes::HostEventStream held(host->port(), [](const fakes::HostEventStream::Lines& lines) {
    return std::count_if(lines.begin(), lines.end(), reached) == 2;
  });
  held.wait_ready();
  const auto run = [&](const char* job) {
    return std::async(std::launch::async, [&host, &voice, job] {
      return host->invoke("reference_speech_rate", {{"path", voice.string()}, {"jobId", job}});
    });
  };
  auto first = run("rate-a");
  auto second = run("rate-b");
  held.lines();
  EXPECT_TRUE(fs::is_directory(scratch / "rate-a" / "media"));
  EXPECT_TRUE(fs::is_directory(scratch / "rate-b" / "media"));
  EXPECT_FALSE(fs::exists(scratch / "rate-dead"));
  ASSERT_TRUE(host->post_test("/test/resume", {{"point", kSpeechRateImportedPoint}}));

  // The engine's word timing is its own; the count and the rate over its span are this one's.
  for (auto* call : {&first, &second}) {
    const json answer = call->get();
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    const json& rate = answer["value"];
    EXPECT_EQ(rate["words"], 150);
    EXPECT_EQ(rate["engine"], "whisper-test-model");
    const double span = rate["speechSec"].get<double>();
    EXPECT_NEAR(span, 60, 0.5);
    EXPECT_NEAR(rate["wordsPerMin"].get<double>(), 150 / (span / 60), 0.01);
  }
  EXPECT_FALSE(fs::exists(scratch));

  const json missing =
      host->invoke("reference_speech_rate", {{"path", (temp.path() / "gone.wav").string()}});
  EXPECT_EQ(missing["error"]["code"], "not_found");

  const json clips = host->invoke("reference_clips_dir");
  ASSERT_EQ(clips["ok"], true) << clips.dump();
  EXPECT_EQ(clips["value"], (host->data_dir() / "reference-clips").string());
  EXPECT_TRUE(fs::is_directory(host->data_dir() / "reference-clips"));
  EXPECT_EQ(host->invoke("reference_clips_dir")["value"], clips["value"]);
}

}  // namespace
}  // namespace zorvik::reference
