// The voice rules that need no service: models and languages, the style prompt, the text check,
// the cache key, the relay's chunks and budgets, the refusal tables, and the audio conversions.
#include "core/record.hpp"
#include "fakes/providers/speech_audio.hpp"
#include "voice/gemini_speech.hpp"
#include "voice/relay_speech.hpp"
#include "voice/voice_clone.hpp"
#include "voice/voice_line.hpp"
#include "voice/voice_texts.hpp"
#include "voice/wav_audio.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <string>

namespace zorvik::voice {
namespace {

using nlohmann::json;

// Returning std::string makes EXPECT_EQ compare text; two C strings would be compared by address.
std::string code_of(const aicore::AiError& error) {
  return error.code;
}

TEST(VoiceRules, ModelsByProviderAndLanguage) {
  struct Case {
    VoiceProvider provider;
    std::optional<std::string> model;
    std::string language;
    std::string chosen;   // empty when refused
    std::string refusal;  // the message when refused
  };
  // For a language other than Thai the refusal names the language code and also offers a Gemini
  // voice; the Thai refusal further down names only the two models.
  const std::string other_lo =
      "โมเดลเสียงนี้ไม่รองรับภาษา lo เลือก eleven_v4_turbo หรือ eleven_v4 หรือใช้เสียง Gemini";
  // A missing or empty model means the provider's default, and blanks around a name are trimmed.
  // Support depends on the language as well as the model: eleven_v3 speaks ms but not lo. The
  // relay quietly replaces eleven_v3 with eleven_v4_turbo, yet refuses eleven_flash and any
  // attempt at English. For Gemini, a name that is no TTS model gets a different message from a
  // TTS model that lacks Thai.
  const Case cases[] = {
      {VoiceProvider::elevenlabs, std::nullopt, "th", "eleven_v4_turbo", ""},
      {VoiceProvider::elevenlabs, " eleven_v4 ", "lo", "eleven_v4", ""},
      {VoiceProvider::elevenlabs, "eleven_v3", "lo", "", other_lo},
      {VoiceProvider::elevenlabs, "eleven_v3", "ms", "eleven_v3", ""},
      {VoiceProvider::elevenlabs, "eleven_flash", "th", "",
       "โมเดลเสียงนี้ไม่รองรับภาษาไทย เลือก eleven_v4_turbo หรือ eleven_v4"},
      {VoiceProvider::relay, "eleven_v3", "th", "eleven_v4_turbo", ""},
      {VoiceProvider::relay, "eleven_v4", "th", "eleven_v4", ""},
      {VoiceProvider::relay, "eleven_flash", "th", "",
       "โมเดลเสียงนี้ใช้กับ Rorov AI ไม่ได้ เลือก eleven_v4_turbo หรือ eleven_v4"},
      {VoiceProvider::relay, std::nullopt, "en", "",
       "พากย์ภาษาอื่นผ่าน Rorov AI ยังไม่รองรับ ใช้เสียง Gemini (ใส่ Gemini key) หรือ ElevenLabs key "
       "ของคุณเอง"},
      {VoiceProvider::gemini, "", "en", "gemini-3.8-flash-tts", ""},
      {VoiceProvider::gemini, "gemini-2.9-pro-tts", "th", "gemini-2.9-pro-tts", ""},
      {VoiceProvider::gemini, "gemini-3.8-flash-lite-tts", "th", "",
       "โมเดลเสียงนี้ของ Gemini ไม่รองรับภาษาไทย ใช้ gemini-3.8-flash-tts"},
      {VoiceProvider::gemini, "gemini-3.8-flash", "th", "",
       "ชื่อโมเดลเสียงของ Gemini ไม่ถูกต้อง (ต้องเป็นโมเดล TTS เช่น gemini-3.8-flash-tts)"},
  };
  for (const auto& c : cases) {
    const auto chosen = choose_voice_model(c.provider, c.model, c.language);
    if (c.chosen.empty()) {
      // Stops the test before error() is read from a result that holds a model; the dash stands
      // for a case without a model.
      ASSERT_FALSE(chosen) << c.model.value_or("-");
      EXPECT_EQ(code_of(chosen.error()), "invalid_request");
      EXPECT_EQ(chosen.error().message, c.refusal);
    } else {
      ASSERT_TRUE(chosen) << chosen.error().message;
      EXPECT_EQ(*chosen, c.chosen);
    }
  }
  // Missing and blank languages both become Thai, so later comparisons with "th" need no case for
  // an absent value.
  EXPECT_EQ(normalize_voice_language(" TH "), "th");
  EXPECT_EQ(normalize_voice_language(std::nullopt), "th");
  EXPECT_EQ(normalize_voice_language("  "), "th");
}

TEST(VoiceRules, StylePromptCarriesTheSpeed) {
  const std::string base("พูดภาษาไทยด้วยน้ำเสียงเป็นกันเอง ชัดเจน เหมือนผู้บรรยายวิดีโอ จังหวะเป็นธรรมชาติ");
  // A blank style counts as none and gets the default sentence. Speeds close to 1 add no words:
  // 1.03 leaves the prompt alone, while 0.95 and 1.05 add "slightly slower" and "slightly faster",
  // and 0.9 and 1.1 drop the "slightly".
  EXPECT_EQ(voice_style_prompt(std::nullopt, 1.0), base);
  EXPECT_EQ(voice_style_prompt("  ", 1.03), base);
  EXPECT_EQ(voice_style_prompt(std::nullopt, 0.9), base + " พูดช้ากว่าปกติ");
  EXPECT_EQ(voice_style_prompt(std::nullopt, 0.95), base + " พูดช้ากว่าปกติเล็กน้อย");
  EXPECT_EQ(voice_style_prompt(" ร่าเริง ", 1.1), "ร่าเริง พูดเร็วกว่าปกติ");
  EXPECT_EQ(voice_style_prompt("ร่าเริง", 1.05), "ร่าเริง พูดเร็วกว่าปกติเล็กน้อย");
  // 500 characters, Thai ones three bytes each, the last a space: no second space is added.
  std::string long_style;
  // Builds 501 characters: 499 letters, a space as the 500th, and one more letter that must be cut
  // off.
  for (int i = 0; i < 499; ++i) {
    long_style += "ก";
  }
  long_style += " ข";
  const std::string prompt = voice_style_prompt(long_style, 1.2);
  // The part kept is 499 * 3 + 1 = 1498 bytes. A limit counted in bytes would stop at 500, after
  // 166 whole letters and in the middle of the next one.
  EXPECT_EQ(prompt, long_style.substr(0, 499 * 3 + 1) + "พูดเร็วกว่าปกติ");
}

TEST(VoiceRules, TextCheckCountsCharactersNotBytes) {
  std::string thai;
  // 4000 letters take 12,000 bytes, so a check on size() would refuse a text that is exactly at
  // the limit.
  for (int i = 0; i < 4000; ++i) {
    thai += "ก";
  }
  EXPECT_TRUE(check_voice_text(thai, kGeminiTextLimit));
  const auto longer = check_voice_text(thai + "ก", kGeminiTextLimit);
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().message,
            "ข้อความยาวเกินไป (ไม่เกิน 4000 ตัวอักษรต่อบรรทัด) แบ่งเป็นหลายบรรทัดแล้วลองใหม่");
  // The limit belongs to the service: the 4001 characters Gemini refuses still fit ElevenLabs.
  EXPECT_TRUE(check_voice_text(thai + "ก", kElevenLabsTextLimit));
  // U+3000, the ideographic space, counts as blank too, so a test for ASCII white space alone
  // would let this text through.
  const auto blank = check_voice_text(" \n\u3000", kElevenLabsTextLimit);
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error().message, "ยังไม่มีข้อความให้พากย์");
}

TEST(VoiceRules, CacheKeyIsTwoFnvHashesOfTheKeyText) {
  // The style prompt is filled in although the ElevenLabs key text below has no place for it: that
  // provider's key holds voice, model, text, speed and stability.
  LineSettings settings{.voice_id = "v",
                        .model = "m",
                        .text = "t",
                        .style_prompt = "s",
                        .language = "th",
                        .speed = 1.0,
                        .stability = 0.5};
  // FNV-1a 64 of "v1\x01v\x01m\x01t\x011.00\x010.50" with both bases, computed by hand.
  const auto fnv = [](std::string_view text, std::uint64_t hash) {
    // The product wraps modulo 2^64, as FNV expects. The cast keeps a byte of 0x80 or more from
    // being sign-extended where char is signed, which would flip the upper bits of the hash.
    for (const char c : text) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return hash;
  };
  // The literal is split after the separators that come before digits. A hex escape takes every
  // hex digit that follows, so "\x011.00" would begin with the single byte 0x11 instead of 0x01
  // and "1".
  const std::string text(
      "v1\x01v\x01m\x01t\x01"
      "1.00\x01"
      "0.50");
  char expected[33];
  // Each hash is padded to 16 digits, so leading zeros stay and the key is always 32 characters;
  // the 33rd byte is the terminator. The second basis is the first with its 32-bit halves swapped.
  std::snprintf(expected, sizeof expected, "%016llx%016llx",
                static_cast<unsigned long long>(fnv(text, 0xcbf29ce484222325ULL)),
                static_cast<unsigned long long>(fnv(text, 0x84222325cbf29ce4ULL)));
  EXPECT_EQ(voice_cache_key(VoiceProvider::elevenlabs, settings), expected);

  const std::string eleven = voice_cache_key(VoiceProvider::elevenlabs, settings);
  // The text hashed above for Thai names no language, but any other language must change the key,
  // or a line in English could be answered with cached Thai audio.
  settings.language = "en";
  EXPECT_NE(voice_cache_key(VoiceProvider::elevenlabs, settings), eleven) << "voice@language";
  settings.language = "th";
  // The relay keys neither speed nor stability; Gemini keys speed and style, not stability.
  const std::string relay = voice_cache_key(VoiceProvider::relay, settings);
  const std::string gemini = voice_cache_key(VoiceProvider::gemini, settings);
  settings.speed = 1.2;
  settings.stability = 0.1;
  EXPECT_EQ(voice_cache_key(VoiceProvider::relay, settings), relay);
  EXPECT_NE(voice_cache_key(VoiceProvider::gemini, settings), gemini);
  // With the speed back at 1.0 and stability still at 0.1 the first Gemini key returns, which
  // shows that the speed alone had changed it.
  settings.speed = 1.0;
  EXPECT_EQ(voice_cache_key(VoiceProvider::gemini, settings), gemini);
  EXPECT_EQ(gemini.size(), 32u);
}

TEST(VoiceRules, RelayChunksCutAtSentenceEndsFrom625On) {
  // A sentence end at 1800: 1801 + 1199.
  std::string text(3000, 'a');
  // Index 1800 is the 1801st character. The full stop stays with the sentence it ends, so nothing
  // is lost: 1801 + 1199 = 3000.
  text[1800] = '.';
  auto chunks = relay_text_chunks(text);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 1801u);
  EXPECT_EQ(chunks[1].size(), 1199u);
  // The only full stop stands before 625 and there is no space: a hard cut at 2500.
  std::string early(3000, 'b');
  // A stop this early is ignored, since cutting there would send a chunk of only 101 characters.
  // The 500 characters left over form the second chunk.
  early[100] = '.';
  chunks = relay_text_chunks(early);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 2500u);
  // No sentence end: the last white space at or after 625 (and trimmed away).
  std::string spaced(3000, 'c');
  // The space at the cut belongs to neither chunk: 2000 + 1 + 999 = 3000.
  spaced[2000] = ' ';
  chunks = relay_text_chunks(spaced);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 2000u);
  EXPECT_EQ(chunks[1].size(), 999u);
  // Thai characters count as one each; the Thai sign U+0E2F ends a sentence.
  std::string thai;
  for (int i = 0; i < 3000; ++i) {
    // The sign is the 1001st character but starts at byte 3000, so a search through the first 2500
    // bytes would miss it and the cut could split a letter.
    thai += i == 1000 ? "ฯ" : "ก";
  }
  chunks = relay_text_chunks(thai);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].size(), 1001u * 3);
  // Blank text gives no chunks at all rather than one empty chunk.
  EXPECT_TRUE(relay_text_chunks("   ").empty());
}

TEST(VoiceRules, RelayBudgetsAndVoices) {
  // The first number is a rate per character, 490 for eleven_v4_turbo and 980 for eleven_v4; the
  // second is a quarter more, as in 49,000 * 1.25 = 61,250. For 5 characters that quarter gives
  // only 3,062.5, so the second number is raised to 5,000 while the first stays at 2,450. For 2500
  // characters, 2,450,000 is capped at 1,000,000, and so is the second number.
  EXPECT_EQ(relay_chunk_budget(100, "eleven_v4_turbo"), (ChunkBudget{49'000, 61'250}));
  EXPECT_EQ(relay_chunk_budget(100, "eleven_v4"), (ChunkBudget{98'000, 122'500}));
  EXPECT_EQ(relay_chunk_budget(5, "eleven_v4_turbo"), (ChunkBudget{2'450, 5'000}));
  EXPECT_EQ(relay_chunk_budget(2500, "eleven_v4"), (ChunkBudget{1'000'000, 1'000'000}));
  // The relay takes a narrower set of voice ids than the general check: the underscore alone is
  // enough to refuse an otherwise long id.
  EXPECT_TRUE(is_relay_voice_id("EXAVITQu4vr4xnSDxMaL"));
  EXPECT_FALSE(is_relay_voice_id("voice_with_underscore")) << "check_voice_id takes it";
  EXPECT_FALSE(is_relay_voice_id("short"));
}

TEST(VoiceRules, RefusalTables) {
  struct Case {
    int status;
    std::string body;
    std::string code;
  };
  // The body can outweigh the status: a 401 that reports the voice limit means full slots, while a
  // 401 about a subscription stays "unauthorized". The reverse holds for a 500, where the word
  // "audio" does not make it a bad sample. Bodies may be JSON or plain text, so matching cannot
  // depend on a parsed reply.
  const Case clone_cases[] = {
      {403, R"({"detail":{"message":"Cloning is not available"}})", "clone_not_allowed"},
      {400, R"({"detail":{"status":"can_not_use_instant_voice_cloning"}})", "clone_not_allowed"},
      {401, R"({"detail":{"message":"subscription required"}})", "unauthorized"},
      {401, R"({"detail":{"status":"voice_limit_reached"}})", "clone_slots_full"},
      {400, "too many voices", "clone_slots_full"},
      {422, R"({"detail":"audio could not be decoded"})", "clone_bad_audio"},
      {500, "audio", "provider_error"},
      {404, "", "not_found"},
  };
  for (const auto& c : clone_cases) {
    EXPECT_EQ(code_of(clone_reply_error(c.status, c.body)), c.code) << c.status << " " << c.body;
  }
  EXPECT_EQ(clone_reply_error(400, "sample too short").message,
            "ElevenLabs อ่านไฟล์เสียงนี้ไม่ได้ อัดใหม่อีกครั้ง");

  // The word is found whatever its case. Without it a 422 is a plain bad request, and the user
  // would not learn that another model helps.
  const auto language = elevenlabs_reply_error(422, "Unsupported LANGUAGE");
  EXPECT_EQ(language.type, aicore::AiErrorKind::Type::invalid_request);
  EXPECT_EQ(language.text, "โมเดลเสียงนี้ไม่รองรับภาษาไทย เลือก eleven_v4_turbo หรือ eleven_v4");
  EXPECT_EQ(elevenlabs_reply_error(422, "bad").type, aicore::AiErrorKind::Type::bad_request);
  // A key that lacks a permission also answers 401, and must not be reported as a wrong key.
  EXPECT_EQ(elevenlabs_reply_error(401, "missing_permissions").type,
            aicore::AiErrorKind::Type::missing_permission);

  EXPECT_EQ(
      gemini_tts_error(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::rate_limited)).message,
      "Gemini แจ้งว่าใช้งานถี่เกินไป แอปลองใหม่ให้แล้วแต่ยังไม่ผ่าน รอสักครู่แล้วกดสร้างอีกครั้ง");
  EXPECT_EQ(gemini_tts_error(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::no_key)).message,
            "ยังไม่ได้บันทึก Gemini key ใส่ได้ที่ ตั้งค่า > แหล่ง AI หรือในการ์ดเสียงพากย์ของช่อง");
}

TEST(VoiceRules, CloneSampleExtensions) {
  // Blanks, leading dots and case are removed first. Related names then share one stored extension
  // (opus becomes ogg, mp4 and aac become m4a), and an unlisted or empty one is refused.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {" .WEBM", "webm"}, {"opus", "ogg"},        {"mp4", "m4a"},     {"aac", "m4a"},
      {"..wav", "wav"},   {"flac", std::nullopt}, {"", std::nullopt},
  };
  for (const auto& [given, stored] : cases) {
    const auto extension = clone_sample_extension(given);
    // Both branches are brought to an optional std::string, so the comparison is on text and a
    // refusal equals std::nullopt.
    EXPECT_EQ(extension ? std::optional<std::string>(*extension) : std::nullopt, stored) << given;
  }
}

TEST(VoiceRules, CloneFormPartsComeInTheServicesOrder) {
  // The text fields come first and the samples are appended after them. Both samples use the same
  // field name, "files", which is how a form carries a list.
  auto form = clone_form_fields("เสียงของฉัน");
  form.parts.push_back(clone_sample_part(0, "a"));
  form.parts.push_back(clone_sample_part(1, "b"));
  std::vector<std::string> names;
  for (const auto& part : form.parts) {
    names.push_back(part.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"name", "remove_background_noise", "description",
                                             "labels", "files", "files"}));
  EXPECT_EQ(form.parts[0].data, "เสียงของฉัน");
  EXPECT_EQ(form.parts[3].data, R"({"language":"th","source":"zorvik"})");
  // Without a file name the labels travel as an ordinary field whose value happens to be JSON.
  EXPECT_FALSE(form.parts[3].filename);
  // Sample indexes start at 0 and the names at 1, so index 1 becomes take-2.
  EXPECT_EQ(form.parts[5].filename, "take-2.mp3");
  EXPECT_EQ(form.parts[5].content_type, "audio/mpeg");
}

TEST(VoiceRules, LineRecordsReadBothFormsAndRefuseRepeatedKeys) {
  // The object form ignores keys it does not know, such as "x".
  const auto object = core::record::read_text<LineMeta>(
      R"({"durationSec":1.5,"alignment":{"characters":["a"],"startTimes":[0],"endTimes":[0.1],"x":1},"chargedMc":7})");
  ASSERT_TRUE(object);
  EXPECT_EQ(object->alignment->characters, std::vector<std::string>{"a"});
  EXPECT_EQ(object->charged_mc, 7u);
  // The list form goes by position: characters, start times, end times. The missing chargedMc does
  // not make the read fail.
  const auto list =
      core::record::read_text<LineMeta>(R"({"durationSec":1,"alignment":[["a"],[0],[0.1]]})");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->alignment->end_times, std::vector<double>{0.1});
  EXPECT_FALSE(core::record::read_text<LineMeta>(
      R"({"durationSec":1,"alignment":{"characters":[],"startTimes":[],"startTimes":[],"endTimes":[]}})"));
  // Fails because durationSec is required.
  EXPECT_FALSE(core::record::read_text<LineMeta>(R"({"alignment":null})"));
  // Written: exactly durationSec then alignment.
  const LineMeta meta{
      .duration_sec = 2, .alignment = std::nullopt, .charged_mc = 5, .cached = true};
  // A missing alignment is written as null, while a missing charge or cached flag is left out
  // entirely.
  EXPECT_EQ(
      core::record::write(LineMeta{meta.duration_sec, std::nullopt, std::nullopt, std::nullopt})
          .dump(),
      R"({"durationSec":2.0,"alignment":null})");
}

TEST(VoiceAudio, WavReadingAndMonoMixing) {
  // Stereo 16-bit at 48 kHz, as ffmpeg writes it to a pipe (data size unknown).
  const std::string stereo = fakes::speech_wav(48000, 2, 0.1);
  const auto wav = read_wav(stereo);
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->format.channels, 2);
  EXPECT_EQ(wav->format.sample_rate, 48000u);
  // 0.1 s at 48 kHz is 4800 frames, or 19,200 bytes in stereo. Mixing keeps the rate and halves
  // the data to 9,600 bytes, which with the 44-byte header makes 9,644.
  const auto spoken = gemini_audio_to_wav(stereo, "audio/wav");
  ASSERT_TRUE(spoken) << spoken.error().message;
  const auto mono = read_wav(spoken->bytes);
  ASSERT_TRUE(mono);
  EXPECT_EQ(mono->format.channels, 1);
  EXPECT_EQ(mono->format.sample_rate, 48000u);
  EXPECT_EQ(mono->data.size(), wav->data.size() / 2);
  EXPECT_EQ(spoken->bytes.size(), 44 + mono->data.size());
  EXPECT_DOUBLE_EQ(spoken->duration_sec, 0.1);

  // -3 and 2 become -0 (rounded toward zero); a partial frame is dropped.
  const std::string frames("\xfd\xff\x02\x00\x10\x00\x10\x00\x01", 9);
  // The first frame averages to -0.5, which division takes to 0 and an arithmetic shift would take
  // to -1. The second averages 16 and 16, and the ninth byte belongs to no frame. The explicit
  // lengths are needed because the literals contain zero bytes.
  EXPECT_EQ(mix_to_mono(frames, 2), std::string("\x00\x00\x10\x00", 4));

  EXPECT_FALSE(read_wav("RIFF\x10\x00\x00\x00WAVEdata\x00\x00\x00\x00")) << "data before fmt";
  EXPECT_FALSE(read_wav("RIFF"));
}

TEST(VoiceAudio, GeminiRawPcmAndRefusedFormats) {
  // 32,000 bytes are 16,000 samples of 16 bits, exactly one second at the rate given in the next
  // line.
  const std::string pcm(32000, '\0');
  // Raw PCM has no header, so the rate has to come from the MIME type; blanks around the
  // separators and the codec parameter do not disturb it.
  const auto rated = gemini_audio_to_wav(pcm, "audio/L16 ; codec=pcm; rate=16000");
  ASSERT_TRUE(rated);
  EXPECT_EQ(read_wav(rated->bytes)->format.sample_rate, 16000u);
  EXPECT_DOUBLE_EQ(rated->duration_sec, 1.0);
  const auto plain = gemini_audio_to_wav(pcm + "x", "audio/pcm");
  ASSERT_TRUE(plain);
  // Without a rate parameter 24 kHz is assumed.
  EXPECT_EQ(read_wav(plain->bytes)->format.sample_rate, 24000u);
  EXPECT_EQ(read_wav(plain->bytes)->data.size(), 32000u) << "the odd byte is dropped";

  const auto mpeg = gemini_audio_to_wav(pcm, "audio/mpeg");
  ASSERT_FALSE(mpeg);
  EXPECT_EQ(mpeg.error().message, "เกิดข้อผิดพลาดในแอป: Gemini ส่งเสียงรูปแบบที่ยังไม่รองรับ (audio/mpeg)");
  // With an empty type the RIFF header is what identifies the data. Plain PCM (format 1) is still
  // refused at 8 bits, since the mixing works on 16-bit samples.
  const auto eight_bit = gemini_audio_to_wav(fakes::speech_wav(8000, 1, 0.05, "pcm_u8"), "");
  ASSERT_FALSE(eight_bit);
  EXPECT_EQ(eight_bit.error().message,
            "เกิดข้อผิดพลาดในแอป: Gemini ส่งเสียงรูปแบบที่ยังไม่รองรับ (format 1, 8 bit)");
  // The data ends right after the name of the fmt chunk, before its size, so there is no format to
  // read.
  const auto broken = gemini_audio_to_wav(std::string("RIFF\x04\x00\x00\x00WAVEfmt ", 16), "");
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().code, std::string("internal"));

  // Entries without a retryDelay are passed over and blanks are trimmed. A delay that is not a
  // number of seconds gives no value rather than zero, so the caller can tell it from "retry at
  // once".
  EXPECT_EQ(gemini_retry_delay(R"({"error":{"details":[{"@type":"x"},{"retryDelay":" 7s "}]}})"),
            std::chrono::milliseconds(7000));
  EXPECT_EQ(gemini_retry_delay(R"({"error":{"details":[{"retryDelay":"soon"}]}})"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::voice
