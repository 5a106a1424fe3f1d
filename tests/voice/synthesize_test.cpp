// Voice-over lines and previews through the three speech services' fakes: what each request
// carries, the files a line leaves in the project, their reuse, Gemini's retries and audio, and
// the relay's chunks, tickets and charges.
#include "core/base64.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"
#include "fakes/providers/speech_audio.hpp"
#include "secrets/keychain.hpp"
#include "voice/relay_speech.hpp"
#include "voice/voice_over.hpp"
#include "voice/wav_audio.hpp"
#include "voice_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>

#include <regex>
#include <thread>

namespace zorvik::voice {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using Synthesize = testing::VoiceTest;

// Fills in just the project, the lines and the voice and leaves every other field of the request
// at its default, so a test sets only what it is about. The default voice is one the ElevenLabs
// and relay tests use; tests of Gemini pass a voice name such as "Kore" instead.
SynthesizeRequest request_for(const fs::path& project, std::vector<VoiceLine> lines,
                              std::string voice = "EXAVITQu4vr4xnSDxMaL") {
  SynthesizeRequest request;
  request.project_dir = project.string();
  request.lines = std::move(lines);
  request.voice_id = std::move(voice);
  return request;
}

// Picks the recorded requests whose path starts with the prefix and keeps them in the order the
// server lists them, which matters because callers index the result. With nothing recorded under
// the prefix the result is empty, so the same helper also shows that no request was made.
std::vector<fakes::RecordedRequest> requests_to(const fakes::FakeHttpsServer& server,
                                                std::string_view prefix) {
  std::vector<fakes::RecordedRequest> out;
  for (auto& request : server.requests()) {
    if (request.path.starts_with(prefix)) {
      out.push_back(std::move(request));
    }
  }
  return out;
}

// Makes the same call three times and follows the request count: two requests for two new lines,
// still two when both are reused, then three once the metadata of one line is gone.
TEST_F(Synthesize, ElevenLabsLinesAreSpokenOnceAndThenReused) {
  set_mode(aicore::AiMode::custom);
  // Spaces and a newline around the stored key must be trimmed, as the header is later compared
  // with the bare key.
  store_key("key.elevenlabs", "  " + eleven_.key() + "\n");
  auto request = request_for(project(), {{"L1", "สวัสดีครับ"}, {"L_2-b", "ทดสอบ"}});
  // The body below carries "en", so the language is both trimmed and put in lower case before it
  // is sent.
  request.language = " EN ";
  // Speed 2 and stability -1 both lie out of range. They do not fail the call but are brought to
  // the nearest limit, and the body shows 1.2 and 0.0.
  request.speed = 2;
  request.stability = -1;
  const auto first = voice_synthesize(request, context());
  ASSERT_TRUE(first) << first.error().code << " " << first.error().message;
  ASSERT_EQ(first->size(), 2u);

  const auto calls = requests_to(eleven_.server(), "/v1/text-to-speech/");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].path, "/v1/text-to-speech/EXAVITQu4vr4xnSDxMaL/with-timestamps");
  EXPECT_EQ(calls[0].query, "output_format=mp3_44100_128");
  EXPECT_EQ(calls[0].header("xi-api-key"), eleven_.key());
  EXPECT_EQ(calls[0].header("content-type"), "application/json");
  // Compared as text rather than as parsed JSON, so the order of the keys and the way numbers are
  // written (0.0, not 0) are part of what is checked.
  EXPECT_EQ(calls[0].body, R"({"text":"สวัสดีครับ","model_id":"eleven_v4_turbo","language_code":"en",)"
                           R"("voice_settings":{"stability":0.0,"speed":1.2}})");

  const SynthesizedLine& line = (*first)[0];
  EXPECT_EQ(line.id, "L1");
  EXPECT_FALSE(line.cached);
  // The name is the line's id followed by 16 hex digits. It has to come out the same for an equal
  // request, because the second call finds the file again under this path.
  EXPECT_TRUE(std::regex_match(fs::path(line.path).filename().string(),
                               std::regex("L1-[0-9a-f]{16}\\.mp3")))
      << line.path;
  // The project folder is resolved first, since the returned path has its links already followed
  // and would differ from an unresolved one.
  EXPECT_EQ(fs::path(line.path).parent_path(), fs::canonical(project()) / "voice");
  EXPECT_EQ(read_file(line.path), fakes::speech_mp3());
  // At 128 kbit/s one millisecond takes 16 bytes, so the size divided by 16 gives milliseconds,
  // which are rounded to whole ones and then turned into seconds. 16000 bytes give 1000 ms, or 1.0
  // s.
  EXPECT_DOUBLE_EQ(line.duration_sec, std::round(fakes::speech_mp3().size() / 16.0) / 1000.0);
  ASSERT_TRUE(line.alignment);
  // Vowel signs count as characters of their own here: the word has 10 code points, though it
  // takes 30 bytes in UTF-8.
  EXPECT_EQ(line.alignment->characters.size(), 10u) << "one per Thai character";
  EXPECT_FALSE(line.charged_mc);
  // An ordered_json keeps the keys as they stand in the file. A plain json would sort them and put
  // "alignment" first, so the check of the first key would say nothing about the file.
  const auto meta =
      nlohmann::ordered_json::parse(read_file(fs::path(line.path).replace_extension(".json")));
  EXPECT_EQ(meta.begin().key(), "durationSec");
  EXPECT_EQ(meta.size(), 2u);
  EXPECT_EQ(meta["alignment"]["characters"][0], "ส");

  // The same call again: no request, the same answers.
  const auto second = voice_synthesize(request, context());
  ASSERT_TRUE(second);
  // The count includes the first call's requests, so a total that stays at two means the second
  // call sent none.
  EXPECT_EQ(requests_to(eleven_.server(), "/v1/text-to-speech/").size(), 2u);
  EXPECT_TRUE((*second)[0].cached);
  EXPECT_EQ((*second)[0].path, line.path);
  // Length and timing of a reused line must equal those of the first answer, so they have to
  // survive the trip through the metadata file unchanged.
  EXPECT_EQ((*second)[0].duration_sec, line.duration_sec);
  EXPECT_EQ((*second)[0].alignment, line.alignment);

  // A line whose metadata is gone is spoken again.
  fs::remove(fs::path((*first)[1].path).replace_extension(".json"));
  // A line is reused only when its audio and its metadata are both there. L1 has both and stays
  // cached; the second line still has its MP3 but no JSON, so it alone costs a request, the third
  // in all.
  const auto third = voice_synthesize(request, context());
  ASSERT_TRUE(third);
  EXPECT_TRUE((*third)[0].cached);
  EXPECT_FALSE((*third)[1].cached);
  EXPECT_EQ(requests_to(eleven_.server(), "/v1/text-to-speech/").size(), 3u);
}

// Separates two kinds of bad reply: faulty timing costs the line only its alignment, while missing
// or unreadable audio fails the line and leaves no file.
TEST_F(Synthesize, ElevenLabsTimingIsKeptOnlyWhenWholeAndBadRepliesWriteNothing) {
  set_mode(aicore::AiMode::custom);
  // Trimming leaves an empty string here, which has to count as no key at all rather than be sent
  // to the service.
  store_key("key.elevenlabs", "   ");
  const auto blank_key = voice_synthesize(request_for(project(), {{"K1", "x"}}), context());
  ASSERT_FALSE(blank_key);
  EXPECT_EQ(blank_key.error().code, std::string("no_key")) << "a key of spaces is no key";
  store_key("key.elevenlabs", eleven_.key());

  // Cutting or padding the clip to 16000 bytes gives it a known length of 1.0 s, while its
  // beginning stays that of the fake's MP3.
  std::string mp3 = fakes::speech_mp3();
  mp3.resize(16'000, '\0');
  const std::string audio = core::base64_encode(mp3);
  // Builds a reply with good audio around any timing arrays, so a case that loses its alignment
  // can only have lost it because of the arrays.
  const auto reply = [&](json characters, json starts, json ends) {
    return json{{"audio_base64", audio},
                {"alignment",
                 {{"characters", std::move(characters)},
                  {"character_start_times_seconds", std::move(starts)},
                  {"character_end_times_seconds", std::move(ends)}}}};
  };
  json twelve = json::array();
  json times = json::array();
  // Starts and ends share this one array, so each character begins and ends at the same moment.
  // That still counts as whole timing: only lengths and element types are put to the test here.
  for (int i = 0; i < 12; ++i) {
    twelve.push_back("a");
    times.push_back(i * 0.1);
  }
  // One start time fewer than there are characters: 11 against 12.
  json eleven_times = times;
  eleven_times.erase(eleven_times.size() - 1);
  // The length is right this time, but one end time is null, which must spoil the whole alignment
  // and not just that character.
  json null_end = times;
  null_end[3] = nullptr;
  // A number stands where a string is needed, again with all three lengths equal.
  json number_character = twelve;
  number_character[0] = 7;
  struct Case {
    json body;
    bool timed;
  };
  // Only the first reply has three full arrays of the right types. The others break one thing
  // each, down to an alignment that is a string and one that is absent.
  const Case cases[] = {
      {reply(twelve, times, times), true},
      {reply(twelve, eleven_times, times), false},
      {reply(twelve, times, null_end), false},
      {reply(number_character, times, times), false},
      {json{{"audio_base64", audio}, {"alignment", "none"}}, false},
      {json{{"audio_base64", audio}}, false},
  };
  // The number goes into the text so that each case is a new line of speech. With equal text the
  // second case would be answered from the files of the first, and its queued reply would stay
  // unused.
  int line = 0;
  for (const auto& c : cases) {
    eleven_.queue(fakes::FakeElevenLabs::Route::speech, 200, c.body);
    const auto spoken = voice_synthesize(
        request_for(project(), {{"T1", "line " + std::to_string(++line)}}), context());
    ASSERT_TRUE(spoken) << spoken.error().message;
    // The call succeeds in every case, so untimed audio is still worth keeping and the caller must
    // be ready for a line without alignment.
    EXPECT_EQ((*spoken)[0].alignment.has_value(), c.timed) << c.body.dump().substr(0, 200);
    EXPECT_DOUBLE_EQ((*spoken)[0].duration_sec, 1.0) << "16000 bytes of 128 kbit/s";
  }

  // Replies without audio, and refusals, fail the line and leave no file of it.
  const std::pair<int, json> failures[] = {
      {200, json{{"alignment", nullptr}}},
      {200, json{{"audio_base64", ""}}},
      {200, json{{"audio_base64", "QU*J"}}},
      {200, json("not an object")},
      {422, json{{"detail", {{"message", "Unsupported LANGUAGE for this model"}}}}},
      {422, json{{"detail", {{"message", "text too long"}}}}},
      {401, json{{"detail", {{"status", "quota_exceeded"}}}}},
  };
  // Row i belongs to failure i, so the two tables must be kept in step. An empty message means
  // that only the code is checked. The two 422 replies differ just in their text: one that speaks
  // of the language, in any case of letters, gets its own advice, the other is a plain
  // bad_request. A 401 whose status is quota_exceeded is reported as lack of credit.
  const std::string expected[][2] = {
      {"decode", ""},
      {"decode", ""},
      {"decode", ""},
      {"decode", ""},
      {"invalid_request", "โมเดลเสียงนี้ไม่รองรับภาษาไทย เลือก eleven_v4_turbo หรือ eleven_v4"},
      {"bad_request", ""},
      {"out_of_credit", ""},
  };
  // Each failure gets a text of its own, as in the loop above, so none can be answered from the
  // cache.
  for (std::size_t i = 0; i < std::size(failures); ++i) {
    eleven_.queue(fakes::FakeElevenLabs::Route::speech, failures[i].first, failures[i].second);
    const auto failed =
        voice_synthesize(request_for(project(), {{"F1", "fail " + std::to_string(i)}}), context());
    ASSERT_FALSE(failed) << i;
    EXPECT_EQ(failed.error().code, expected[i][0]) << i;
    if (!expected[i][1].empty()) {
      EXPECT_EQ(failed.error().message, expected[i][1]);
    }
  }
  // The folder already holds the T1 files of the timed cases, so it cannot be expected to be
  // empty; the check looks for names that begin with the failed line's id.
  for (const auto& entry : fs::directory_iterator(project() / "voice")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("F1-")) << entry.path();
  }
}

// The page's cancel of the call's job: a request under way is closed and its line is not saved,
// and the lines after it are never asked for.
TEST_F(Synthesize, ACancelClosesTheRequestUnderWayAndKeepsNoVoice) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  // Tells the test that the request has reached the server. Cancelling before that could end the
  // call with no request sent, which is the other case, tested at the end.
  std::promise<void> arrived;
  // Setting a promise twice throws, so the handler may run more than once but reports only its
  // first run.
  std::once_flag told;
  // Takes over the speech route. The handler writes a reply only when hold() returns false, so
  // while the request is held the call has nothing to return with except the cancel.
  eleven_.server().post(
      "/v1/text-to-speech/.*", [&](const fakes::FakeRequest&, fakes::FakeResponse& response) {
        std::call_once(told, [&] { arrived.set_value(); });
        if (!eleven_.server().hold()) {
          response.status = 200;
          response.set_content(fakes::FakeElevenLabs::speech_reply("x").dump(), "application/json");
        }
      });
  core::CancelSource cancel;
  VoiceContext cancellable = context();
  cancellable.cancel = cancel.flag();
  const auto request = request_for(project(), {{"L1", "สวัสดีครับ"}, {"L2", "ทดสอบ"}});
  // Written by the thread and read by the test only after join(), which orders the two accesses;
  // no lock is needed.
  aicore::AiResult<std::vector<SynthesizedLine>> result;
  std::thread call([&] { result = voice_synthesize(request, cancellable); });
  // The order of these steps carries the test: wait for the request, cancel, join, and release the
  // server last. Releasing before the join could let the held request end in some way other than
  // the cancel.
  arrived.get_future().wait();
  cancel.set();
  call.join();
  eleven_.server().release_held();

  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  // One request means that L2 was not asked for after L1 had been cancelled.
  EXPECT_EQ(requests_to(eleven_.server(), "/v1/text-to-speech/").size(), 1u);
  // The voice folder may have been made before the request went out, so an empty one is as good as
  // none.
  EXPECT_FALSE(fs::exists(project() / "voice") && !fs::is_empty(project() / "voice"));

  // A flag already set asks for nothing.
  const auto again = voice_synthesize(request, cancellable);
  ASSERT_FALSE(again);
  EXPECT_STREQ(again.error().code, "cancelled");
  // The count still stands at one from the first call, so the second call stopped before it
  // reached the network.
  EXPECT_EQ(requests_to(eleven_.server(), "/v1/text-to-speech/").size(), 1u);
}

// Status 307 and 308 tell a client to repeat the same method and body at the new address, so one
// that follows them would send the line on in full. Both services are tried, since each sends its
// key in a header of its own.
TEST_F(Synthesize, AProviderThatSendsTheLineElsewhereIsAnsweredNotFollowed) {
  // The request carries the key and the user's words: neither may reach the host a redirect
  // names (here the relay's, the second host these tests reach).
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  store_key("key.gemini", gemini_.key());
  const std::string elsewhere = std::string(fakes::FakeRorov::kRelay) + "/steal";
  // The pattern covers every path, so the redirect is met whichever address the line is posted to.
  eleven_.server().on("POST", ".*", fakes::FakeHttpsServer::redirect(elsewhere, 307));
  gemini_.server().on("POST", ".*", fakes::FakeHttpsServer::redirect(elsewhere, 308));
  for (const char* provider : {"elevenlabs", "gemini"}) {
    auto request =
        request_for(project(), {{"R1", "ความลับ"}},
                    std::string_view(provider) == "gemini" ? "Kore" : "EXAVITQu4vr4xnSDxMaL");
    request.provider = provider;
    const auto result = voice_synthesize(request, context());
    ASSERT_FALSE(result) << provider;
    // The redirect itself is the final answer and is reported as an ordinary HTTP failure.
    EXPECT_EQ(result.error().code, std::string("http_error")) << provider;
  }
  // The redirects point at the relay's fake, so an empty list there shows that neither was
  // followed.
  EXPECT_TRUE(rorov_.requests().empty());
}

// Runs with a stored key, so a request would be possible in each case, and the refusals can come
// only from the arguments.
TEST_F(Synthesize, ArgumentsAreRefusedBeforeAnythingIsSpoken) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  struct Case {
    SynthesizeRequest request;
    std::string code;
    std::string message;
  };
  // One line above the limit of 500; the empty list in the cases below is the other end of the
  // range.
  std::vector<VoiceLine> many(501, VoiceLine{"L", "x"});
  auto unknown_provider = request_for(project(), {{"L1", "x"}});
  // Provider names are matched by case: "gemini" is accepted elsewhere, even with spaces around
  // it, but a capital letter makes it unknown.
  unknown_provider.provider = "Gemini";
  auto bad_voice = request_for(project(), {{"L1", "x"}}, "voice.id");
  auto no_project = request_for(project() / "gone", {{"L1", "x"}});
  // This folder exists, unlike the one before, but is not accepted as a project folder, which is
  // why the message differs.
  auto outside = request_for(dir(), {{"L1", "x"}});
  // In the last two cases a good first line stands before the bad one. All lines have to be
  // checked before any is spoken, or the first would already have been sent and paid for.
  const Case cases[] = {
      {unknown_provider, "invalid_request", "ไม่รู้จักผู้ให้บริการเสียงพากย์นี้"},
      {bad_voice, "invalid_request", "ยังไม่ได้เลือกเสียงพากย์ หรือรหัสเสียงไม่ถูกต้อง"},
      {no_project, "invalid_request", "ไม่พบโฟลเดอร์โปรเจกต์"},
      {outside, "invalid_request", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {request_for(project(), {}), "invalid_request", "จำนวนบรรทัดต้องอยู่ระหว่าง 1 ถึง 500"},
      {request_for(project(), many), "invalid_request", "จำนวนบรรทัดต้องอยู่ระหว่าง 1 ถึง 500"},
      {request_for(project(), {{"L1", "ok"}, {"L 2", "x"}}), "invalid_request", "รหัสบรรทัดไม่ถูกต้อง"},
      {request_for(project(), {{"L1", "ok"}, {"L2", "  "}}), "invalid_request",
       "ยังไม่มีข้อความให้พากย์"},
  };
  for (const auto& c : cases) {
    const auto result = voice_synthesize(c.request, context());
    ASSERT_FALSE(result) << c.message;
    EXPECT_EQ(result.error().code, c.code);
    EXPECT_EQ(result.error().message, c.message);
  }
  // Checked once after the loop, so it covers all the cases together.
  EXPECT_TRUE(requests_to(eleven_.server(), "/v1/").empty());

  // With the Rorov mode and nothing said, the relay serves; with no ElevenLabs key in the custom
  // mode, the key is missing.
  backend_->remove(secrets::current_service(), "key.elevenlabs");
  // No provider is named, and the message shows that the custom mode then falls to ElevenLabs.
  const auto no_key = voice_synthesize(request_for(project(), {{"L1", "x"}}), context());
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().code, std::string("no_key"));
  EXPECT_EQ(no_key.error().message, "ยังไม่ได้บันทึก key ของ ElevenLabs");
}

// Each way the voice folder can refuse the files is named in Thai, before anything is paid for.
TEST_F(Synthesize, AVoiceFolderThatCannotTakeTheFilesFailsBeforeAnythingIsSpoken) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  fs::create_directories(dir() / "elsewhere");
  // The messages quote the folder with its links resolved, so the expected text has to be built
  // from the same form.
  const std::string root = fs::canonical(project()).string();
  const struct {
    std::function<void()> make;
    std::string says;
  } cases[] = {
      {[&] { fs::create_directory_symlink(dir() / "elsewhere", project() / "voice"); },
       "โฟลเดอร์ voice เป็นลิงก์ที่ชี้ออกไปนอก " + root},
      {[&] {
         // The link stays inside the project this time and is refused all the same, with another
         // message than a link that leads out.
         fs::create_directories(project() / "media");
         fs::create_directory_symlink(project() / "media", project() / "voice");
       },
       "โฟลเดอร์ voice เป็นลิงก์ แอปไม่เขียนไฟล์เสียงผ่านลิงก์"},
      {[&] { std::ofstream(project() / "voice") << "not a folder"; },
       "voice ใน " + root + " เป็นไฟล์ ไม่ใช่โฟลเดอร์ ย้ายหรือเปลี่ยนชื่อไฟล์นี้แล้วลองใหม่"},
  };
  for (const auto& c : cases) {
    // Removes what the case before left. On a link this deletes the link and not the folder behind
    // it, and in the first round, with nothing there, it does nothing.
    fs::remove(project() / "voice");
    c.make();
    const auto failed = voice_synthesize(request_for(project(), {{"L1", "สวัสดี"}}), context());
    ASSERT_FALSE(failed) << c.says;
    EXPECT_EQ(failed.error().code, std::string("internal"));
    EXPECT_EQ(failed.error().message, "เกิดข้อผิดพลาดในแอป: เขียนไฟล์เสียงไม่ได้ (" + c.says + ")");
  }
  EXPECT_TRUE(requests_to(eleven_.server(), "/v1/").empty()) << "nothing was paid for";
  // Had a file been written through one of the links, it would have landed in one of these two
  // folders.
  EXPECT_TRUE(fs::is_empty(dir() / "elsewhere"));
  EXPECT_TRUE(fs::is_empty(project() / "media"));
}

TEST_F(Synthesize, GeminiStereoWavBecomesMonoAndPassingFailuresAreRetried) {
  store_key("key.gemini", gemini_.key());
  // Half a second at 48000 Hz with two channels of 16 bits is 96000 bytes of samples. Mixed down
  // to one channel, 48000 remain, while the rate and the length stay the same.
  const std::string stereo = fakes::speech_wav(48000, 2, 0.5);
  // Replies are used in the order they are queued, so the first attempt meets the 500 and the
  // second gets the audio.
  gemini_.queue_speech(500, fakes::FakeGemini::error_body(500, "INTERNAL", "try again"));
  gemini_.queue_speech(200, fakes::FakeGemini::speech_reply(stereo, "audio/wav"));
  auto request = request_for(project(), {{"g1", "สวัสดี"}}, "Kore");
  request.provider = " gemini ";
  // The Gemini request has no number for speed. A value below 1 becomes words instead: the style
  // checked below ends with the Thai for "speak slower than usual".
  request.speed = 0.8;
  const auto result = voice_synthesize(request, context());
  ASSERT_TRUE(result) << result.error().message;
  const SynthesizedLine& line = (*result)[0];
  EXPECT_EQ(fs::path(line.path).extension(), ".wav");
  EXPECT_FALSE(line.alignment);
  EXPECT_FALSE(line.charged_mc);
  const std::string bytes = read_file(line.path);
  const auto wav = read_wav(bytes);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format.channels, 1);
  EXPECT_EQ(wav->format.sample_rate, 48000u);
  EXPECT_EQ(bytes.size(), 44u + 48000u);  // half a second of mono 16-bit samples
  EXPECT_DOUBLE_EQ(line.duration_sec, 0.5);
  // One failure leads to one pause, the first step of the 1, 2, 4 second series seen in the next
  // test.
  EXPECT_EQ(waits(), (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1)}));

  const auto calls = gemini_.json_bodies("/v1beta/models/");
  ASSERT_EQ(calls.size(), 2u);
  const auto recorded = requests_to(gemini_.server(), "/v1beta/models/");
  EXPECT_EQ(recorded[0].path, "/v1beta/models/gemini-3.8-flash-tts:generateContent");
  EXPECT_EQ(recorded[0].header("x-goog-api-key"), gemini_.key());
  // This is the body of the attempt that failed; the fake has recorded both.
  const json& body = calls[0];
  EXPECT_EQ(body["contents"][0]["role"], "user");
  EXPECT_EQ(body["contents"][0]["parts"][0]["text"], "สวัสดี");
  EXPECT_EQ(body["contents"][0]["parts"][0]["speech_metadata"]["style"],
            "พูดภาษาไทยด้วยน้ำเสียงเป็นกันเอง ชัดเจน เหมือนผู้บรรยายวิดีโอ จังหวะเป็นธรรมชาติ พูดช้ากว่าปกติ");
  EXPECT_EQ(body["generationConfig"]["responseModalities"], json::array({"AUDIO"}));
  EXPECT_EQ(
      body["generationConfig"]["speechConfig"]["voiceConfig"]["prebuiltVoiceConfig"]["voiceName"],
      "Kore");
}

// All the calls here share one list of waits, which keeps growing, so the later checks look at its
// total size or at its last entry.
TEST_F(Synthesize, GeminiGivesUpAfterFourAttemptsOrALongRetryDelay) {
  store_key("key.gemini", gemini_.key());
  auto request = request_for(project(), {{"g1", "สวัสดี"}}, "Kore");
  request.provider = "gemini";
  // Exactly as many failures as there are attempts. The fake speaks normally once its queue is
  // empty, so a fifth attempt would succeed and the test would fail.
  for (int i = 0; i < 4; ++i) {
    gemini_.queue_speech(500, fakes::FakeGemini::error_body(500, "INTERNAL", "boom"));
  }
  const auto failed = voice_synthesize(request, context());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().code, std::string("provider_error"));
  EXPECT_EQ(failed.error().message, "Gemini ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่");
  EXPECT_EQ(requests_to(gemini_.server(), "/v1beta/").size(), 4u);
  using std::chrono::seconds;
  // The pause doubles each time, and there are three for four attempts because nothing is waited
  // for after the last one.
  EXPECT_EQ(waits(), (std::vector<std::chrono::milliseconds>{seconds(1), seconds(2), seconds(4)}));
  EXPECT_FALSE(fs::exists(project() / "voice")) << "nothing is written on failure";

  // A 429 asking for 45 s ends at once; one asking for 7 s waits 7 s, then the daily quota
  // is not retried.
  json delayed = fakes::FakeGemini::error_body(429, "RESOURCE_EXHAUSTED", "slow down");
  // The delay the service asks for takes the place of the app's own series, but only if it is
  // short enough: 45 s ends the call, 7 s is waited out.
  delayed["error"]["details"] = json::array({{{"retryDelay", "45s"}}});
  gemini_.queue_speech(429, delayed);
  const auto at_once = voice_synthesize(request, context());
  ASSERT_FALSE(at_once);
  EXPECT_EQ(at_once.error().message,
            "Gemini แจ้งว่าใช้งานถี่เกินไป แอปลองใหม่ให้แล้วแต่ยังไม่ผ่าน รอสักครู่แล้วกดสร้างอีกครั้ง");
  // Still the three pauses of the call before, so this one gave up without waiting.
  EXPECT_EQ(waits().size(), 3u);

  delayed["error"]["details"][0]["retryDelay"] = "7s";
  gemini_.queue_speech(429, delayed);
  // Status and error name are the same as for a passing limit. Only the text about requests per
  // day marks it as a spent quota, which ends the retries and gives out_of_credit.
  gemini_.queue_speech(429, fakes::FakeGemini::error_body(429, "RESOURCE_EXHAUSTED",
                                                          "Quota exceeded: requests per day"));
  const auto quota = voice_synthesize(request, context());
  ASSERT_FALSE(quota);
  EXPECT_EQ(quota.error().code, std::string("out_of_credit"));
  EXPECT_EQ(quota.error().message,
            "โควตา Gemini หมดแล้ว (แพ็กเกจฟรีจำกัดจำนวนครั้งต่อวัน) รอรีเซ็ตพรุ่งนี้ หรือเปิด billing ใน Google AI "
            "Studio แล้วลองใหม่");
  EXPECT_EQ(waits().back(), seconds(7));

  // A 400 is not retried as the 500s were, and a text that names the voice is turned into advice
  // to choose another.
  gemini_.queue_speech(400, fakes::FakeGemini::error_body(400, "INVALID_ARGUMENT",
                                                          "Voice name Nobody is not supported"));
  const auto voice = voice_synthesize(request, context());
  ASSERT_FALSE(voice);
  EXPECT_EQ(voice.error().message, "Gemini ไม่รู้จักเสียงนี้ เลือกเสียงอื่นแล้วลองใหม่");
}

// A WAV file of 16-bit samples with the header fields given as they are.
std::string wav_file(std::uint16_t channels, std::uint32_t rate, std::string_view samples) {
  // WAV numbers are little-endian, so the lowest byte comes first: 24000 is 0x5DC0 and is written
  // C0 5D 00 00.
  const auto u32 = [](std::uint32_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
                       static_cast<char>((value >> 16) & 0xFF),
                       static_cast<char>((value >> 24) & 0xFF)};
  };
  const auto u16 = [](std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  };
  const auto size = static_cast<std::uint32_t>(samples.size());
  // The RIFF size counts what follows its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
  // the data header make 36, plus the samples. Byte rate and block size are worked out from the
  // fields given and wrap around for extreme ones: 65535 channels give a block size of 65534.
  return "RIFF" + u32(36 + size) + "WAVEfmt " + u32(16) + u16(1) + u16(channels) + u32(rate) +
         u32(rate * 2u * channels) + u16(static_cast<std::uint16_t>(channels * 2)) + u16(16) +
         "data" + u32(size) + std::string(samples);
}

// Audio that is no speech fails its line with the provider's text for a bad reply and keeps no
// file, so the next request speaks the line instead of answering a line of 0.0 s from the cache.
TEST_F(Synthesize, AudioThatIsNoSpeechIsRefusedAndNeverKept) {
  set_mode(aicore::AiMode::custom);
  store_key("key.gemini", gemini_.key());
  store_key("key.elevenlabs", eleven_.key());
  // Real samples, so the cases that use them can fail only because of the rate or the channel
  // count declared around them.
  const std::string samples = fakes::speech_pcm(24000, 0.1);
  const std::string page = "<html><body>Service busy</body></html>";
  const auto gemini_reply = [](std::string_view audio, std::string_view type) {
    return fakes::FakeGemini::speech_reply(audio, type);
  };
  // The part in brackets says what was refused: the media type in lower case for raw samples, or
  // the format and bit depth read from a WAV header.
  const std::string unsupported = "เกิดข้อผิดพลาดในแอป: Gemini ส่งเสียงรูปแบบที่ยังไม่รองรับ ";
  struct Case {
    std::string provider;
    // Held as a function and run just before its request, so each one-off reply goes to its own
    // case. Queued all at once, they would also be used up by the good requests in between.
    std::function<void()> answer;
    std::string code;
    std::string message;
  };
  // Rates of 0 and 4294967295 and a count of 65535 channels are refused as unsupported formats. A
  // WAV without samples and a single byte, half of a 16-bit sample, have a good format but no
  // sound, and so count as unreadable replies.
  const Case cases[] = {
      {"gemini", [&] { gemini_.queue_speech(200, gemini_reply(samples, "audio/L16;rate=0")); },
       "internal", unsupported + "(audio/l16;rate=0)"},
      {"gemini",
       [&] { gemini_.queue_speech(200, gemini_reply(samples, "audio/L16;rate=4294967295")); },
       "internal", unsupported + "(audio/l16;rate=4294967295)"},
      {"gemini",
       [&] { gemini_.queue_speech(200, gemini_reply(wav_file(1, 4294967295u, samples), "")); },
       "internal", unsupported + "(format 1, 16 bit)"},
      {"gemini", [&] { gemini_.queue_speech(200, gemini_reply(wav_file(1, 0, samples), "")); },
       "internal", unsupported + "(format 1, 16 bit)"},
      {"gemini",
       [&] { gemini_.queue_speech(200, gemini_reply(wav_file(65535, 24000, samples), "")); },
       "internal", unsupported + "(format 1, 16 bit)"},
      {"gemini", [&] { gemini_.queue_speech(200, gemini_reply(wav_file(1, 24000, ""), "")); },
       "decode", "อ่านคำตอบจาก Gemini ไม่ได้ ลองใหม่อีกครั้ง"},
      {"gemini", [&] { gemini_.queue_speech(200, gemini_reply("x", "audio/L16;rate=24000")); },
       "decode", "อ่านคำตอบจาก Gemini ไม่ได้ ลองใหม่อีกครั้ง"},
      {"elevenlabs",
       [&] {
         eleven_.queue(fakes::FakeElevenLabs::Route::speech, 200,
                       json{{"audio_base64", core::base64_encode(page)}});
       },
       "decode", "อ่านคำตอบจาก ElevenLabs ไม่ได้ ลองใหม่อีกครั้ง"},
      {"elevenlabs",
       [&] {
         // An ID3 header with nothing after it starts like an MP3 but holds no audio. The length
         // is given because the bytes contain zeros, at the first of which a plain C string would
         // end.
         const std::string bare_tag("ID3\x04\x00\x00\x00\x00\x00\x00", 10);
         eleven_.queue(fakes::FakeElevenLabs::Route::speech, 200,
                       json{{"audio_base64", core::base64_encode(bare_tag)}});
       },
       "decode", "อ่านคำตอบจาก ElevenLabs ไม่ได้ ลองใหม่อีกครั้ง"},
  };
  int line = 0;
  for (const auto& c : cases) {
    c.answer();
    auto request = request_for(project(), {{"N1", "ทดสอบ " + std::to_string(++line)}},
                               c.provider == "gemini" ? "Kore" : "EXAVITQu4vr4xnSDxMaL");
    request.provider = c.provider;
    const auto failed = voice_synthesize(request, context());
    ASSERT_FALSE(failed) << c.message;
    EXPECT_EQ(failed.error().code, c.code) << c.message;
    EXPECT_EQ(failed.error().message, c.message);
    EXPECT_FALSE(fs::exists(project() / "voice") && !fs::is_empty(project() / "voice"))
        << c.message;
    // The provider now answers with speech: the line is spoken, not found in the cache.
    const auto spoken = voice_synthesize(request, context());
    // Same request as the one that failed, so a file kept from the failure would be found here and
    // show up as cached.
    ASSERT_TRUE(spoken) << c.message << ": " << spoken.error().message;
    EXPECT_FALSE((*spoken)[0].cached);
    EXPECT_GT((*spoken)[0].duration_sec, 0);
    // Empties the folder for the next case, whose check for leftover files would otherwise find
    // this good line.
    fs::remove_all(project() / "voice");
  }

  // The relay passing on a page in place of MP3 fails the line the same way.
  sign_in_to_rorov();
  // In this mode, with no provider named, the line goes through the relay.
  set_mode(aicore::AiMode::rorov);
  rorov_.speak_next(page);
  const auto relayed = voice_synthesize(request_for(project(), {{"R1", "สวัสดี"}}), context());
  ASSERT_FALSE(relayed);
  EXPECT_EQ(relayed.error().code, std::string("decode"));
  EXPECT_EQ(relayed.error().message, "อ่านคำตอบจาก Rorov AI ไม่ได้ ลองใหม่อีกครั้ง");
  EXPECT_FALSE(fs::exists(project() / "voice") && !fs::is_empty(project() / "voice"));

  // A line of no length kept before these checks is spoken again rather than answered.
  const auto first = voice_synthesize(request_for(project(), {{"R1", "สวัสดี"}}), context());
  // The page was meant for one request only, so the same line is now spoken and leaves a complete
  // pair of files to work on.
  ASSERT_TRUE(first) << first.error().message;
  // Overwrites only the metadata and leaves the MP3 in place. The stream is a temporary that
  // closes at the end of the statement, so the file is complete before the next call reads it.
  std::ofstream(fs::path((*first)[0].path).replace_extension(".json"), std::ios::trunc)
      << R"({"durationSec":0.0,"alignment":null})";
  const auto again = voice_synthesize(request_for(project(), {{"R1", "สวัสดี"}}), context());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE((*again)[0].cached);
  EXPECT_GT((*again)[0].duration_sec, 0);
}

// Follows one long line through its two chunks, with a ticket that expires on the way, and then a
// short line whose ticket is rejected twice.
TEST_F(Synthesize, RelayLinesAreChunkedTicketedAndCharged) {
  sign_in_to_rorov();
  // The full stop at index 1800 decides the split: the first chunk runs up to and including it,
  // 1801 characters, and the other 1199 form the second.
  std::string text(3000, 'a');
  text[1800] = '.';
  // Only the first speech request is turned away; the same chunk is then sent again under a new
  // ticket, which the caller does not notice.
  rorov_.fail_next("/v1/pellacor/tts", 401, json{{"code", "expired"}});
  const auto result = voice_synthesize(request_for(project(), {{"R1", text}}), context());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message;
  const SynthesizedLine& line = (*result)[0];
  EXPECT_EQ(line.charged_mc, 3000u) << "1801 + 1199, one mc a character in the fake";
  EXPECT_FALSE(line.alignment);
  // The audio of the chunks is joined in order into one file, without anything in between. The
  // rejected attempt adds neither sound nor charge.
  EXPECT_EQ(read_file(line.path), fakes::speech_mp3() + fakes::speech_mp3());

  const auto speech = rorov_.requests_to("/v1/pellacor/tts");
  ASSERT_EQ(speech.size(), 3u) << "the first chunk once more after its expired ticket";
  EXPECT_EQ(json::parse(speech[0].body)["text"].get<std::string>().size(), 1801u);
  EXPECT_EQ(speech[1].body, speech[0].body);
  EXPECT_EQ(speech[1].header("authorization"), "Bearer t2.ticket-2");
  EXPECT_EQ(speech[1].header("accept"), "audio/mpeg");
  EXPECT_EQ(speech[1].header("x-rorov-product"), "pellacor");
  EXPECT_EQ(speech[1].header("x-rorov-max-mc"), "");
  // The second chunk holds just the rest of the text, with the full stop left in the first.
  EXPECT_EQ(speech[2].body, R"({"text":")" + std::string(1199, 'a') +
                                R"(","voiceId":"EXAVITQu4vr4xnSDxMaL","model":"eleven_v4_turbo",)"
                                R"("format":"mp3_44100_128"})");
  const auto tickets = rorov_.requests_to("/pellacor/ticket");
  ASSERT_GE(tickets.size(), 2u);
  // The expected amounts come from the same function the app uses, so this checks that they reach
  // the ticket: the estimate as the minimum and the budget as the ceiling.
  const auto budget = relay_chunk_budget(1801, "eleven_v4_turbo");
  EXPECT_EQ(json::parse(tickets[0].body), (json{{"ceilingMc", budget.budget_mc},
                                                {"kind", "tts"},
                                                {"minMc", budget.estimate_mc},
                                                {"model", "eleven_v4_turbo"}}));
  EXPECT_EQ(budget.budget_mc, kMaxRelayChunkMc) << "1801 characters reach the ceiling";
  // A retry asks for double the budget, but this chunk is already at the maximum, so its second
  // ticket names the same ceiling. The short line further down shows the doubling itself.
  EXPECT_EQ(json::parse(tickets[1].body)["ceilingMc"], kMaxRelayChunkMc);

  // A second rejection of the same chunk fails the line, with nothing written.
  rorov_.fail_next("/v1/pellacor/tts", 401, json{{"code", "ticket"}}, 2);
  // Both the first attempt and its one retry are turned away, since the fake has been told to fail
  // twice.
  const auto rejected = voice_synthesize(request_for(project(), {{"R2", "สวัสดีครับ"}}), context());
  ASSERT_FALSE(rejected);
  EXPECT_EQ(rejected.error().code, std::string("rorov_ticket"))
      << "the vocabulary's code for a rejected ticket: " << rejected.error().message;
  // The folder exists because of the line R1, so only names that begin with R2- are looked for.
  for (const auto& entry : fs::directory_iterator(project() / "voice")) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("R2-")) << entry.path();
  }
  // Its retry asked for twice the budget of its ten characters.
  const auto retried = rorov_.requests_to("/pellacor/ticket");
  ASSERT_GE(retried.size(), tickets.size() + 2);
  // The budget goes by characters, not bytes: the Thai text has 10 of them in 30 bytes.
  const auto small = relay_chunk_budget(10, "eleven_v4_turbo");
  EXPECT_EQ(small.budget_mc, 6125u);
  // The last two tickets belong to the rejected line, first attempt and then retry, so they are
  // read from the end of the list.
  EXPECT_EQ(json::parse(retried[retried.size() - 2].body)["ceilingMc"], small.budget_mc);
  EXPECT_EQ(json::parse(retried.back().body)["ceilingMc"], small.budget_mc * 2);
}

// Goes through the refusals in an order that matters: being signed out is tested first, because
// the other two are reached only after signing in.
TEST_F(Synthesize, RelayRefusals) {
  const auto not_signed_in = voice_synthesize(request_for(project(), {{"R1", "x"}}), context());
  ASSERT_FALSE(not_signed_in);
  EXPECT_EQ(not_signed_in.error().code, std::string("rorov_signed_out"));
  EXPECT_EQ(
      not_signed_in.error().message,
      "ยังไม่ได้เข้าสู่ระบบ Rorov AI เข้าสู่ระบบด้วย Google ในหน้าตั้งค่า หรือใช้ API Key / บัญชี AI ในเครื่องแทนได้");
  sign_in_to_rorov();
  const auto underscore =
      voice_synthesize(request_for(project(), {{"R1", "x"}}, "voice_with_underscore"), context());
  ASSERT_FALSE(underscore);
  EXPECT_EQ(underscore.error().message, "รหัสเสียงพากย์นี้ใช้กับ Rorov AI ไม่ได้ เลือกเสียงจากรายการ");
  // The same language is accepted with the user's own ElevenLabs key; it is the relay that does
  // not take it, and the message points to the other two services.
  auto english = request_for(project(), {{"R1", "x"}});
  english.language = "en";
  const auto other_language = voice_synthesize(english, context());
  ASSERT_FALSE(other_language);
  EXPECT_EQ(
      other_language.error().message,
      "พากย์ภาษาอื่นผ่าน Rorov AI ยังไม่รองรับ ใช้เสียง Gemini (ใส่ Gemini key) หรือ ElevenLabs key ของคุณเอง");
  // Each refusal came before any speech was requested, so nothing can have been charged.
  EXPECT_TRUE(rorov_.requests_to("/v1/pellacor/tts").empty());
}

// A preview belongs to no project: it goes into the cache folder under a name of 32 hex digits,
// without a line id, and an equal request finds it there.
TEST_F(Synthesize, PreviewsLiveInTheVoiceCacheAndAreReused) {
  set_mode(aicore::AiMode::custom);
  store_key("key.elevenlabs", eleven_.key());
  // Text made only of spaces counts as none, and the sample sentence checked below is spoken in
  // its place.
  PreviewRequest request{.voice_id = "EXAVITQu4vr4xnSDxMaL",
                         .text = "   ",
                         .model_id = std::nullopt,
                         .provider = std::nullopt,
                         .style = std::nullopt,
                         .language = std::nullopt};
  const auto first = voice_preview(request, context());
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(fs::path(*first).parent_path(), cache_dir() / "preview");
  EXPECT_TRUE(
      std::regex_match(fs::path(*first).filename().string(), std::regex("[0-9a-f]{32}\\.mp3")));
  const auto second = voice_preview(request, context());
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, *first);
  const auto calls = eleven_.json_bodies("/v1/text-to-speech/");
  // One request for two previews, so the second was answered from the file.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["text"], "สวัสดีครับ นี่คือตัวอย่างเสียงพากย์จาก Zorvik");
  // A preview request is given no speed or stability here, so these are the values sent by
  // default.
  EXPECT_EQ(calls[0]["voice_settings"], (json{{"stability", 0.5}, {"speed", 1.0}}));
}

}  // namespace
}  // namespace zorvik::voice
