// Cloning a voice from recorded samples (real ffmpeg converts them) and deleting voices, against
// the fake ElevenLabs account.
#include "core/base64.hpp"
#include "fakes/providers/speech_audio.hpp"
#include "media/probe.hpp"
#include "voice/voice_clone.hpp"
#include "voice_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Clone = testing::VoiceTest;

CloneSample sample_of(const std::string& bytes, std::string ext) {
  return CloneSample{core::base64_encode(bytes), std::move(ext)};
}

TEST_F(Clone, SamplesAreSentAsMonoMp3InOneFormAndTheCacheIsForgotten) {
  store_key("key.elevenlabs", eleven_.key());
  fs::create_directories(cache_dir());
  std::ofstream(cache_dir() / "voices.json") << "{}";
  const std::string stereo = fakes::speech_wav(48000, 2, 0.5);
  // The page's recorder sends URL-safe base64 with line breaks at times.
  std::string wrapped = core::base64_encode(stereo);
  std::replace(wrapped.begin(), wrapped.end(), '+', '-');
  wrapped.insert(76, "\r\n");
  const std::vector<CloneSample> samples = {CloneSample{wrapped, " .WAV"},
                                            sample_of(fakes::speech_mp3(), "mp3")};
  const auto voice = voice_clone("  เสียงของฉัน  ", samples, context());
  ASSERT_TRUE(voice) << voice.error().code << " " << voice.error().message;
  EXPECT_EQ(voice->id, "cloned1Voice");
  EXPECT_EQ(voice->name, "เสียงของฉัน");
  EXPECT_EQ(voice->category, "cloned");
  EXPECT_FALSE(voice->thai_verified);
  EXPECT_FALSE(fs::exists(cache_dir() / "voices.json"));
  EXPECT_TRUE(fs::is_empty(cache_dir() / "clone")) << "no sample outlives the call";

  const auto requests = eleven_.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& form = requests[0];
  EXPECT_EQ(form.path, "/v1/voices/add");
  EXPECT_EQ(form.header("xi-api-key"), eleven_.key());
  const auto field = [&](const std::string& name) {
    const auto found = form.files.find(name);
    return found == form.files.end() ? std::string("(missing)") : found->second.content;
  };
  EXPECT_EQ(field("name"), "เสียงของฉัน");
  EXPECT_EQ(field("remove_background_noise"), "true");
  EXPECT_EQ(field("description"), "อัดในแอป Zorvik");
  EXPECT_EQ(field("labels"), R"({"language":"th","source":"zorvik"})");
  const auto [first, end] = form.files.equal_range("files");
  std::vector<fakes::FakeFormPart> takes;
  for (auto it = first; it != end; ++it) {
    takes.push_back(it->second);
  }
  ASSERT_EQ(takes.size(), 2u);
  for (std::size_t i = 0; i < takes.size(); ++i) {
    EXPECT_EQ(takes[i].filename, "take-" + std::to_string(i + 1) + ".mp3");
    EXPECT_EQ(takes[i].content_type, "audio/mpeg");
    const fs::path upload = dir() / ("upload-" + std::to_string(i) + ".mp3");
    std::ofstream(upload, std::ios::binary) << takes[i].content;
    const auto info = media::probe_media(upload, core::CancelSource().flag());
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->audio_channels, 1u);
    EXPECT_EQ(info->audio_sample_rate, 44100u);
    EXPECT_EQ(info->audio_codec, "mp3");
  }
  // The first take is the stereo WAV: half a second, now mono.
  EXPECT_NEAR(media::probe_media(dir() / "upload-0.mp3", core::CancelSource().flag())->duration,
              0.5, 0.06);
}

TEST_F(Clone, RefusalsBeforeAnythingIsSent) {
  store_key("key.elevenlabs", eleven_.key());
  std::string sixty;
  for (int i = 0; i < 60; ++i) {
    sixty += "ก";
  }
  const CloneSample good = sample_of(fakes::speech_mp3(), "mp3");
  struct Case {
    std::string name;
    std::vector<CloneSample> samples;
    std::string message;
  };
  const Case cases[] = {
      {"   ", {good}, "ตั้งชื่อเสียงก่อน"},
      {sixty + "ก", {good}, "ชื่อเสียงยาวเกินไป"},
      {"v", {}, "ยังไม่มีเสียงที่อัดไว้"},
      {"v", std::vector<CloneSample>(11, good), "ยังไม่มีเสียงที่อัดไว้"},
      {"v", {CloneSample{std::string(55'924'056, 'A'), "mp3"}}, "ไฟล์เสียงที่อัดใหญ่เกินไป อัดให้สั้นลง"},
      {"v", {sample_of(fakes::speech_mp3(), "flac")}, "ไม่รู้จักชนิดไฟล์เสียงที่อัด"},
      {"v", {CloneSample{"QUJD*", "mp3"}}, "ไฟล์เสียงที่อัดเสียหาย อัดใหม่อีกครั้ง"},
      {"v", {CloneSample{"QUJD\tRA==", "mp3"}}, "ไฟล์เสียงที่อัดเสียหาย อัดใหม่อีกครั้ง"},
      {"v", {sample_of(std::string(4095, 'x'), "webm")}, "เสียงที่อัดสั้นเกินไป"},
  };
  for (const auto& c : cases) {
    const auto result = voice_clone(c.name, c.samples, context());
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, std::string("invalid_request"));
    EXPECT_EQ(result.error().message, c.message);
  }
  EXPECT_TRUE(eleven_.requests().empty());
  EXPECT_TRUE(voice_clone(sixty, {good}, context())) << "60 Thai characters are fine";

  // 4,096 bytes that are no audio reach ffmpeg, whose failure is told.
  const auto unreadable = voice_clone("v", {sample_of(std::string(4096, 'x'), "webm")}, context());
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error().code, std::string("internal"));
  EXPECT_TRUE(unreadable.error().message.starts_with("เกิดข้อผิดพลาดในแอป: แปลงไฟล์เสียงไม่สำเร็จ ("))
      << unreadable.error().message;
  EXPECT_TRUE(fs::is_empty(cache_dir() / "clone"));
}

TEST_F(Clone, ProviderRefusalsAndDeletion) {
  const CloneSample good = sample_of(fakes::speech_mp3(), "mp3");
  const auto no_key = voice_clone("v", {good}, context());
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().code, std::string("no_key"));
  store_key("key.elevenlabs", eleven_.key());

  const std::pair<json, std::string> refusals[] = {
      {json{{"detail", {{"status", "can_not_use_instant_voice_cloning"}}}}, "clone_not_allowed"},
      {json{{"detail", {{"status", "voice_limit_reached"}}}}, "clone_slots_full"},
  };
  for (const auto& [body, code] : refusals) {
    eleven_.queue(fakes::FakeElevenLabs::Route::add_voice, 400, body);
    const auto refused = voice_clone("v", {good}, context());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, code);
  }
  eleven_.queue(fakes::FakeElevenLabs::Route::add_voice, 200, json{{"voice_id", "bad id"}});
  const auto bad_id = voice_clone("v", {good}, context());
  ASSERT_FALSE(bad_id);
  EXPECT_EQ(bad_id.error().code, std::string("decode"));

  // Deletion: a voice the account has, one it no longer has, and a refusal.
  eleven_.set_voices({fakes::FakeElevenLabs::api_voice("mine1", "Mine", "cloned")});
  fs::create_directories(cache_dir());
  std::ofstream(cache_dir() / "voices.json") << "{}";
  EXPECT_TRUE(voice_delete("mine1"));
  EXPECT_FALSE(fs::exists(cache_dir() / "voices.json"));
  std::ofstream(cache_dir() / "voices.json") << "{}";
  EXPECT_TRUE(voice_delete("mine1")) << "already gone (404) counts as deleted";
  EXPECT_FALSE(fs::exists(cache_dir() / "voices.json"));
  EXPECT_EQ(eleven_.deleted(), std::vector<std::string>{"mine1"});
  eleven_.queue(fakes::FakeElevenLabs::Route::delete_voice, 401,
                json{{"detail", {{"status", "voice_limit_reached"}}}});
  std::ofstream(cache_dir() / "voices.json") << "{}";
  const auto refused = voice_delete("mine2");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, std::string("clone_slots_full"));
  EXPECT_TRUE(fs::exists(cache_dir() / "voices.json"));
  const auto bad = voice_delete("has.dot");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().message, "ยังไม่ได้เลือกเสียงพากย์ หรือรหัสเสียงไม่ถูกต้อง");
  const auto recorded = eleven_.requests();
  const auto deletes = std::count_if(recorded.begin(), recorded.end(),
                                     [](const auto& r) { return r.method == "DELETE"; });
  EXPECT_EQ(deletes, 3);
}

}  // namespace
}  // namespace zorvik::voice
