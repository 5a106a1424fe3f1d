// The voice commands end to end through the real zorvik-testhost: its own keyring holds the
// ElevenLabs key, the fake ElevenLabs is reached under its host name over TLS, and the dub track
// is mixed by the real ffmpeg from the lines the fake spoke.
#include "core/base64.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/providers/speech_audio.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Takes ordered_json because plain nlohmann::json sorts its keys, which would hide the order in
// which the host wrote them.
std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
  std::vector<std::string> keys;
  for (const auto& item : object.items()) {
    keys.push_back(item.key());
  }
  return keys;
}

// The steps build on each other: the mode and key must be stored before the first line is spoken,
// and the paths returned for the two lines feed both the dub and the read-back.
TEST(VoiceThroughTestHost, SpeakListCloneDubAndReadBack) {
  fakes::FakeElevenLabs eleven;
  eleven.set_voices({fakes::FakeElevenLabs::api_voice("acct1", "Narrator", "premade", true)});
  // The host is given a pointer to the fake's server, so `eleven` is declared first and is
  // destroyed only after the host process object.
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "voice-host",
       .own_keyring = true,
       .route_to = &eleven.server(),
       .prepare = [](const fs::path& data) { fs::create_directories(data / "projects" / "p1"); }});
  ASSERT_TRUE(started) << started.error();
  // Refers into `started`, which has to stay alive for the rest of the test.
  const fakes::TestHostProcess& host = **started;
  const fs::path project = host.data_dir() / "projects" / "p1";

  // Without a stored choice the mode is `rorov`, and the ElevenLabs key saved next would not be
  // the one in use.
  ASSERT_EQ(host.invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  ASSERT_EQ(host.invoke("secret_set", {{"name", "key.elevenlabs"}, {"value", eleven.key()}})["ok"],
            true);

  const auto spoken = host.invoke_ordered(
      "voice_synthesize",
      {{"projectDir", project.string()},
       {"lines", {{{"id", "L1"}, {"text", "สวัสดี"}}, {{"id", "L2"}, {"text", "ครับ"}}}},
       {"voiceId", "EXAVITQu4vr4xnSDxMaL"}});
  ASSERT_EQ(spoken["ok"], true) << spoken.dump();
  ASSERT_EQ(spoken["value"].size(), 2u);
  EXPECT_EQ(
      keys_of(spoken["value"][0]),
      (std::vector<std::string>{"id", "path", "durationSec", "cached", "alignment", "chargedMc"}));
  EXPECT_EQ(spoken["value"][1]["id"], "L2");
  // A line spoken with the user's own key has no relay charge, but the key is still present with
  // null, so readers see one shape.
  EXPECT_EQ(spoken["value"][0]["chargedMc"], nullptr);
  const std::string first_line = spoken["value"][0]["path"];
  const std::string second_line = spoken["value"][1]["path"];

  // The id is a number and the text is missing, so the arguments do not fit the command. Such a
  // refusal is a plain string, unlike the object with code and message that a command's own
  // refusal gives at the end of this test.
  const auto refused =
      host.invoke("voice_synthesize",
                  {{"projectDir", project.string()}, {"lines", {{{"id", 1}}}}, {"voiceId", "x"}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_TRUE(refused["error"].is_string()) << refused.dump();

  const auto listed = host.invoke("voice_list", {{"refresh", true}});
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  ASSERT_EQ(listed["value"].size(), 1u);
  EXPECT_EQ(listed["value"][0]["id"], "acct1");
  EXPECT_EQ(listed["value"][0]["thaiVerified"], true);

  // The reply's key order is checked next, hence the ordered call.
  const auto cloned = host.invoke_ordered(
      "voice_clone",
      {{"name", "ของฉัน"},
       {"samples", {{{"audioBase64", core::base64_encode(fakes::speech_mp3())}, {"ext", "mp3"}}}}});
  ASSERT_EQ(cloned["ok"], true) << cloned.dump();
  EXPECT_EQ(keys_of(cloned["value"]),
            (std::vector<std::string>{"id", "name", "gender", "age", "accent", "category",
                                      "previewUrl", "thaiVerified", "description"}));
  EXPECT_EQ(cloned["value"]["category"], "cloned");
  // Uses the id the service has just given, so it also proves that the clone's reply carries a
  // usable id. Success without a result is an explicit null value.
  const auto deleted = host.invoke("voice_delete", {{"voiceId", cloned["value"]["id"]}});
  EXPECT_EQ(deleted, (json{{"ok", true}, {"value", nullptr}}));

  // Pieces may be objects or positional lists, and both are mixed in one call: the first line
  // starts at 0 s, the second at 1.5 s.
  const auto dub = host.invoke_ordered(
      "media_build_dub",
      {{"projectDir", project.string()},
       {"pieces", {{{"file", first_line}, {"at", 0}}, json::array({second_line, 1.5, 1, nullptr})}},
       {"totalSec", 3},
       {"outPath", (project / "render" / "dub.wav").string()}});
  ASSERT_EQ(dub["ok"], true) << dub.dump();
  EXPECT_EQ(keys_of(dub["value"]), (std::vector<std::string>{"outPath", "duration", "pieces"}));
  // The track is as long as totalSec asks; the tolerance leaves room for rounding in the encoded
  // length.
  EXPECT_NEAR(dub["value"]["duration"].get<double>(), 3.0, 0.01);
  EXPECT_EQ(dub["value"]["pieces"], 2);

  // The file comes back byte for byte, as base64. The failure text is cut to 300 characters
  // because a reply may hold a whole recording.
  const auto audio = host.invoke("voice_read_audio", {{"path", first_line}});
  ASSERT_EQ(audio["ok"], true) << audio.dump().substr(0, 300);
  EXPECT_EQ(audio["value"], core::base64_encode(fakes::speech_mp3()));
  // The folder is called "voice" and the file ends in .mp3, so only its place outside the host's
  // own folders is left as the reason to refuse it.
  const zorvik::testing::ScopedTempFolder elsewhere;
  fs::create_directories(elsewhere.path() / "voice");
  std::ofstream(elsewhere.path() / "voice" / "x.mp3") << "abc";
  EXPECT_EQ(
      host.invoke("voice_read_audio", {{"path", (elsewhere.path() / "voice" / "x.mp3").string()}}),
      (json{{"ok", false},
            {"error", {{"code", "invalid_request"}, {"message", "เปิดไฟล์เสียงนี้ไม่ได้"}}}}));
}

}  // namespace
}  // namespace zorvik::voice
