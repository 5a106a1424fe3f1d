// The local transcription through the real test host and the real engine (whisper-cli on PATH,
// which the set-up script builds), with a model file in the engine's own format that the test
// makes: what the engine's real JSON, progress lines and exit give the app's reader.
#include "core/scoped_temp_folder.hpp"
#include "core/sha256.hpp"
#include "core/utf8.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "stt/engine_model_file.hpp"
#include "stt/stt_test_support.hpp"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kModelFile = "ggml-ring-tiny.bin";

// The engine the app finds on PATH, or empty.
fs::path engine_on_path() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const fs::path candidate = fs::path(std::string(rest.substr(0, colon))) / "whisper-cli";
    if (::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    rest.remove_prefix(colon == std::string_view::npos ? rest.size() : colon + 1);
  }
  return {};
}

struct Installed {
  std::string bytes;
  std::string sha256;
};

// A host with no engine override, so it finds the engine on PATH, and the ring model recorded
// in its catalogue under `sha256` and installed with `bytes`.
std::unique_ptr<fakes::TestHostProcess> start_host(const fs::path& temp, const Installed& model) {
  const fs::path catalogue = temp / "catalogue.json";
  std::ofstream(catalogue) << json({{"models",
                                     {{{"id", "ring-tiny"},
                                       {"fileName", kModelFile},
                                       {"sha256", model.sha256},
                                       {"sizeBytes", model.bytes.size()},
                                       {"dtwPreset", "tiny"},
                                       {"recommended", true}}}}})
                                  .dump();
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "stt-real",
       .environment = {{"ZORVIK_TEST_STT_CATALOGUE", catalogue.string()},
                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"},
                       // The engine's worker threads wait asleep, not spinning: the tests share
                       // the machine's processors with every other test that runs beside them.
                       {"OMP_WAIT_POLICY", "PASSIVE"}},
       .prepare = [&model](const fs::path& data) {
         fs::create_directories(data / "projects" / "project");
         fs::create_directories(data / "stt" / "models");
         std::ofstream(data / "stt" / "models" / kModelFile, std::ios::binary) << model.bytes;
       }});
  EXPECT_TRUE(started) << started.error();
  return started ? std::move(*started) : nullptr;
}

Installed ring_model() {
  Installed out{.bytes = testing::engine_model_bytes(), .sha256 = {}};
  core::Sha256 digest;
  digest.update(out.bytes);
  out.sha256 = digest.hex();
  return out;
}

// True when `text` is valid UTF-8 that starts on a whole character: no byte left over from a
// token cut inside a character, no Thai mark without the consonant it sits on.
bool whole_graphemes(const std::string& text) {
  if (text.empty() || !core::is_valid_utf8(text)) {
    return false;
  }
  std::int32_t at = 0;
  UChar32 first = 0;
  U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), at,
          static_cast<std::int32_t>(text.size()), first);
  const auto category = u_charType(first);
  return category != U_NON_SPACING_MARK && category != U_PRIVATE_USE_CHAR;
}

// The engine processes that are children of `parent`.
std::vector<int> engine_children(int parent) {
  std::vector<int> found;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    std::ifstream status(entry.path() / "status");
    std::string line;
    std::string command;
    int parent_id = 0;
    while (std::getline(status, line)) {
      if (line.starts_with("Name:")) {
        command = line.substr(line.find_first_not_of(" \t", 5));
      } else if (line.starts_with("PPid:")) {
        parent_id = std::atoi(line.c_str() + 5);
      }
    }
    if (command == "whisper-cli" && parent_id == parent) {
      found.push_back(std::atoi(name.c_str()));
    }
  }
  return found;
}

// A progress event made from one of the engine's own progress lines.
bool engine_report(const json& line) {
  return line["event"] == "media://progress" && line["payload"]["phase"] == "transcribe" &&
         line["payload"].value("message", "").starts_with("กำลังถอดเสียงในเครื่อง ");
}

// Ends the host when the test leaves, before the event stream it is declared after: a stream that
// is still waiting for its last line would otherwise keep the test from ever finishing.
struct StopHostFirst {
  fakes::TestHostProcess& host;
  ~StopHostFirst() { host.stop(); }
};

class RealEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(engine_on_path().empty())
        << "whisper-cli is not on PATH: scripts/install-deps.sh builds and installs it";
  }

  std::string import_tone(const fakes::TestHostProcess& host, double seconds) {
    const auto clip = media::testing::make_clip(temp_.path() / "clip.mp4",
                                                {.width = 160, .height = 90, .seconds = seconds});
    const auto imported = host.invoke(
        "media_import", {{"projectDir", project(host).string()}, {"paths", {clip.string()}}});
    EXPECT_EQ(imported["ok"], true) << imported.dump();
    return imported["value"][0]["media"]["hash"];
  }

  static fs::path project(const fakes::TestHostProcess& host) {
    return host.data_dir() / "projects" / "project";
  }

  zorvik::testing::ScopedTempFolder temp_;
};

TEST_F(RealEngine, TranscribesWithTheEngineOnPathAndReadsItsOutput) {
  const auto host = start_host(temp_.path(), ring_model());
  ASSERT_TRUE(host);
  // Two windows of the engine: it reports 75 % after the first (and 150 % after the second,
  // which the reader leaves out).
  const std::string hash = import_tone(*host, 40);

  fakes::HostEventStream events(host->port(), [](const fakes::HostEventStream::Lines& lines) {
    return !lines.empty() && lines.back()["event"] == "media://progress" &&
           lines.back()["payload"]["pct"] == 100;
  });
  events.wait_ready();
  const StopHostFirst stop_first{*host};
  const auto transcript = host->invoke(
      "media_transcribe",
      {{"projectDir", project(*host).string()}, {"hash", hash}, {"jobId", "real-engine"}});
  ASSERT_EQ(transcript["ok"], true) << transcript.dump();

  // The engine's byte pieces come back as whole Thai words, timed in order within the clip.
  const auto& words = transcript["value"]["words"];
  ASSERT_FALSE(words.empty()) << transcript.dump();
  std::string text;
  double previous_start = 0;
  for (const auto& word : words) {
    const std::string piece = word["text"];
    EXPECT_TRUE(whole_graphemes(piece)) << word.dump();
    const double start = word["start"];
    const double end = word["end"];
    EXPECT_GE(start, previous_start) << word.dump();
    EXPECT_GE(end, start) << word.dump();
    EXPECT_LE(end, 40.0 + 0.01) << word.dump();
    previous_start = start;
    text += piece;
  }
  EXPECT_NE(std::string(testing::kRingText).find("ทดสอบ"), std::string::npos);
  EXPECT_NE(text.find("ทดสอบ"), std::string::npos) << text;

  // The files: the transcript beside the source and the run's record in the speech folder.
  const fs::path stored = project(*host) / "media" / hash / "transcript.json";
  ASSERT_TRUE(fs::is_regular_file(stored));
  EXPECT_EQ(json::parse(testing::read_text_file(stored)), transcript["value"]);
  EXPECT_TRUE(fs::is_regular_file(host->data_dir() / "stt" / "last-run.json"));

  // The engine's own progress lines became the job's progress, in order.
  double previous_pct = -1;
  bool engine_progress = false;
  for (const auto& line : events.lines()) {
    if (line["event"] != "media://progress" || line["payload"]["jobId"] != "real-engine") {
      continue;
    }
    const double pct = line["payload"]["pct"];
    EXPECT_GE(pct, previous_pct) << line.dump();
    previous_pct = pct;
    engine_progress =
        engine_progress || (line["payload"]["phase"] == "transcribe" &&
                            line["payload"].value("message", "").find("%") != std::string::npos);
  }
  EXPECT_TRUE(engine_progress);

  const auto status = host->invoke("stt_status", json::object());
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"]["binaryOk"], true);
  EXPECT_EQ(status["value"]["binarySource"], "path");
  EXPECT_EQ(status["value"]["whisperReady"], true);
  EXPECT_EQ(status["value"]["lastRun"]["engineSource"], "path");
}

TEST_F(RealEngine, ACancelEndsTheEngine) {
  const auto host = start_host(temp_.path(), ring_model());
  ASSERT_TRUE(host);
  // Long enough for several windows, so the cancel lands while the engine works.
  const std::string hash = import_tone(*host, 150);

  const int host_pid = host->pid();
  std::atomic<bool> cancel_sent = false;
  fakes::HostEventStream events(host->port(), [&](const fakes::HostEventStream::Lines& lines) {
    if (!lines.empty() && engine_report(lines.back()) && !engine_children(host_pid).empty()) {
      host->invoke("media_cancel", {{"jobId", "cancel-engine"}});
      cancel_sent = true;
    }
    return cancel_sent.load();
  });
  events.wait_ready();
  const StopHostFirst stop_first{*host};
  const auto answer = host->invoke(
      "media_transcribe",
      {{"projectDir", project(*host).string()}, {"hash", hash}, {"jobId", "cancel-engine"}});
  EXPECT_EQ(answer["ok"], false) << answer.dump();
  EXPECT_EQ(answer["error"]["code"], "cancelled") << answer.dump();
  ASSERT_TRUE(cancel_sent) << "the engine ended before it reported progress";
  events.lines();
  EXPECT_TRUE(engine_children(host_pid).empty());
  EXPECT_FALSE(fs::exists(project(*host) / "media" / hash / "transcript.json"));
}

TEST_F(RealEngine, AModelWhoseDigestDiffersIsRefusedBeforeTheEngineRuns) {
  Installed model = ring_model();
  model.bytes[model.bytes.size() / 2] ^= 0x01;  // one bit: same size, another digest
  model.sha256 = ring_model().sha256;
  const auto host = start_host(temp_.path(), model);
  ASSERT_TRUE(host);
  const std::string hash = import_tone(*host, 2);
  const auto answer =
      host->invoke("media_transcribe", {{"projectDir", project(*host).string()}, {"hash", hash}});
  EXPECT_EQ(answer["error"]["code"], "model_corrupt") << answer.dump();
  EXPECT_FALSE(fs::exists(host->data_dir() / "stt" / "last-run.json"));
}

}  // namespace
}  // namespace zorvik::stt
