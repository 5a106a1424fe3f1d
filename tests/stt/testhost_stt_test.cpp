// Speech to text end to end through the real zorvik-testhost: a generated clip imported, then
// transcribed by the fake engine, the settings changed side by side, and the status read back.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "stt/stt_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A host whose local engine is the fake one, with the test model installed the way a download
// leaves it.
std::unique_ptr<fakes::TestHostProcess> start_host_with_engine(const fs::path& temp) {
  // The catalogue entry and the installed file are described by this one spec. The file name has
  // to agree in both places, or the host would list a model it cannot find on disk.
  const auto model = testing::test_model_spec();
  const fs::path catalogue = temp / "catalogue.json";
  // The unnamed stream is closed at the end of this statement, so the whole catalogue is on disk
  // before the host starts.
  std::ofstream(catalogue) << json({{"models",
                                     {{{"id", model.id},
                                       {"fileName", model.file_name},
                                       {"sha256", model.sha256},
                                       {"sizeBytes", model.size_bytes},
                                       {"recommended", true}}}}})
                                  .dump();
  // The engine folder is fixed as "engine" below temp. Each test builds its FakeEngine in that
  // same folder before calling this function.
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "stt-host",
       .environment = {{"ZORVIK_WHISPER_DIR", (temp / "engine").string()},
                       {"ZORVIK_TEST_STT_CATALOGUE", catalogue.string()},
                       // No credential store: the key reads as absent at once.
                       {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}},
       .prepare = [&model](const fs::path& data) {
         // Both folders are made in the prepare hook because the tests pass this project folder as
         // projectDir and the model file needs its parent to exist.
         fs::create_directories(data / "projects" / "project");
         fs::create_directories(data / "stt" / "models");
         std::ofstream(data / "stt" / "models" / model.file_name, std::ios::binary)
             << testing::test_model_bytes();
       }});
  // An EXPECT is used because a fatal assertion cannot stand in a function that returns a value. A
  // failed start comes back as null, which callers check with ASSERT_TRUE before using the host.
  EXPECT_TRUE(started) << started.error();
  return started ? std::move(*started) : nullptr;
}

// The steps build on each other: the import gives the hash, the transcription needs it, and the
// status reports the run that the transcription left behind.
TEST(TesthostSttTest, TranscribesAnImportedClipWithTheLocalEngineAndReportsIt) {
  // Declared first so that it is destroyed last: the host and the engine, which use files below
  // this folder, go before it.
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip = media::testing::make_clip(temp.path() / "clip.mp4",
                                              {.width = 160, .height = 90, .seconds = 3});
  const testing::FakeEngine engine(temp.path() / "engine");
  const auto started = start_host_with_engine(temp.path());
  ASSERT_TRUE(started);
  const fakes::TestHostProcess& host = *started;
  const fs::path app = host.data_dir();
  const fs::path project = app / "projects" / "project";

  const auto imported =
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  // Fatal, because the next line indexes into the value, and reading a missing key from a const
  // json is undefined.
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const std::string hash = imported["value"][0]["media"]["hash"];

  const auto transcript = host.invoke(
      "media_transcribe", {{"projectDir", project.string()}, {"hash", hash}, {"jobId", "stt-e2e"}});
  ASSERT_EQ(transcript["ok"], true) << transcript.dump();
  // The transcript carries the model's id with "whisper-" in front, while the status and
  // stt_set_model further down use the plain id "test-model".
  EXPECT_EQ(transcript["value"]["model"], "whisper-test-model");
  EXPECT_EQ(transcript["value"]["words"][0]["text"], "สวัสดี");
  const fs::path stored = project / "media" / hash / "transcript.json";
  ASSERT_TRUE(fs::is_regular_file(stored));
  // Both sides are compared as parsed JSON, so layout and key order in the stored file play no
  // part here.
  EXPECT_EQ(json::parse(testing::read_text_file(stored)), transcript["value"]);
  EXPECT_EQ(engine.runs().size(), 1u);

  // Settings changed side by side all survive.
  std::vector<std::future<json>> calls;
  // Calls 0, 2 and 4 change the GPU switch; 1, 3 and 5 change the engine. Both fields share one
  // settings file, so a write based on a stale read would drop the other field.
  for (int i = 0; i < 6; ++i) {
    // The async policy gives each call its own thread. The index is captured by value because the
    // loop moves on while the calls run.
    calls.push_back(std::async(std::launch::async, [&, i] {
      return i % 2 == 0 ? host.invoke("stt_set_gpu", {{"enabled", false}})
                        : host.invoke("stt_set_engine", {{"engine", " Local "}});
    }));
  }
  for (auto& call : calls) {
    // Waiting on each future here ensures that no call is still writing when the settings file is
    // read next.
    EXPECT_EQ(call.get()["ok"], true);
  }
  const auto settings = json::parse(testing::read_text_file(app / "stt-settings.json"));
  // " Local " is stored as "whisper", so the name is matched without regard to outer spaces and
  // case. The model is null because none has been chosen yet.
  EXPECT_EQ(settings, json({{"engine", "whisper"}, {"model", nullptr}, {"useGpu", false}}));
  // The status read below still names whisper, so a refused engine leaves the earlier choice in
  // place.
  EXPECT_EQ(host.invoke("stt_set_engine", {{"engine", "cloud"}})["error"]["code"],
            "invalid_request");

  const auto status = host.invoke("stt_status", json::object());
  ASSERT_EQ(status["ok"], true) << status.dump();
  const auto& value = status["value"];
  EXPECT_EQ(value["engine"], "whisper");
  EXPECT_EQ(value["effective"], "whisper");
  EXPECT_EQ(value["binaryOk"], true);
  // The source is "env" because the engine folder reached the host through ZORVIK_WHISPER_DIR.
  EXPECT_EQ(value["binarySource"], "env");
  // The settings hold no model at this point, yet the status names the installed one.
  EXPECT_EQ(value["model"], "test-model");
  EXPECT_EQ(value["whisperReady"], true);
  EXPECT_EQ(value["models"][0]["installed"], true);
  ASSERT_EQ(value["packs"].size(), 2u);
  EXPECT_FALSE(value["packs"][0]["note"].get<std::string>().empty());
  // This describes the transcription made earlier in the test, so the status has to be asked for
  // after it.
  EXPECT_EQ(value["lastRun"]["engineSource"], "env");
  EXPECT_EQ(value["gpu"]["enabled"], false);

  const auto pack = host.invoke("stt_download_model", {{"id", "engine-cpu"}});
  EXPECT_EQ(pack["error"]["message"], "ชุดนี้ใช้กับเครื่องนี้ไม่ได้");
  const auto chosen = host.invoke("stt_set_model", {{"id", "test-model"}});
  EXPECT_EQ(chosen["value"]["selectedModel"], "test-model");
  // Unlike the engine name, a model id is matched with its exact case.
  EXPECT_EQ(host.invoke("stt_set_model", {{"id", "TEST-MODEL"}})["error"]["code"],
            "invalid_request");
}

// A source folder that is a link out of the project: neither engine writes anything through it
// (the engine's output, the chunks, the transcript and its archive would all land outside).
TEST(TesthostSttTest, ASourceFolderLinkedOutOfTheProjectIsRefused) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip = media::testing::make_clip(temp.path() / "clip.mp4",
                                              {.width = 160, .height = 90, .seconds = 3});
  const testing::FakeEngine engine(temp.path() / "engine");
  const auto started = start_host_with_engine(temp.path());
  ASSERT_TRUE(started);
  const fakes::TestHostProcess& host = *started;
  const fs::path project = host.data_dir() / "projects" / "project";
  const auto imported =
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const std::string hash = imported["value"][0]["media"]["hash"];
  const fs::path outside = temp.path() / "outside";
  // The folder is moved and then linked from its old place, so its contents can still be reached
  // under the hash and only their real location has changed.
  fs::rename(project / "media" / hash, outside);
  fs::create_directory_symlink(outside, project / "media" / hash);
  const auto names_outside = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(outside)) {
      names.push_back(entry.path().lexically_relative(outside).string());
    }
    // Directory iteration has no fixed order, so the names are sorted to make the two listings
    // comparable.
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = names_outside();

  for (const char* chosen : {"whisper", "elevenlabs"}) {
    SCOPED_TRACE(chosen);
    const auto answer = host.invoke(
        "media_transcribe", {{"projectDir", project.string()}, {"hash", hash}, {"engine", chosen}});
    // The cloud engine gives the same refusal although its key is absent, which shows that the
    // folder is checked before the key matters.
    EXPECT_EQ(answer["error"],
              json({{"code", "invalid_request"}, {"message", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"}}));
  }
  EXPECT_TRUE(engine.runs().empty());
  EXPECT_EQ(names_outside(), before);
}

}  // namespace
}  // namespace zorvik::stt
