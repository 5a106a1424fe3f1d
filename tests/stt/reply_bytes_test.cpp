// The exact bytes of every reply and record file speech to text writes (the transcript as reply
// and as file, the status, last-run.json, stt-settings.json, scribe_raw.json), and what its
// readers make of odd input (the service's answers, the engine's output, the stored files), so
// that a change in how records are read or written cannot change what the page or a later run
// sees.
#include "stt/cloud.hpp"
#include "stt/local_run.hpp"
#include "stt/settings.hpp"
#include "stt/status.hpp"
#include "stt/transcript.hpp"
#include "stt/whisper_output.hpp"

#include "core/json.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// How a record becomes the compact text of a reply.
template <typename T>
std::string reply_bytes(const T& record) {
  // dump() without an indent adds no spaces or line breaks, so the expected texts also fix the
  // order of the keys.
  return core::record::write(record).dump();
}

// How last-run.json is written.
std::string run_stats_file(const RunStats& stats) {
  // Same record writer as the reply, so keys and null rules match; only the layout differs.
  return core::to_pretty(core::record::write(stats));
}

// The label goes into the failure message, which tells apart several comparisons made in one test.
void expect_bytes(std::string_view label, const std::string& actual, std::string_view expected) {
  EXPECT_EQ(actual, expected) << label;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, which then fails the comparison.
std::string file_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A transcript with every optional field set at least once, so that no key is missing from the
// expected text. Change a value here and both the compact and the indented expectations must
// change with it.
Transcript full_transcript() {
  Transcript t;
  // The three words cover a named speaker, a missing speaker and an end that is not finite. JSON
  // has no infinity, so that end has to come out as null.
  t.words = {{.text = "สวัสดี", .start = 0.5, .end = 1.25, .type = "word", .speaker = "speaker_0"},
             {.text = " ", .start = 1.25, .end = 1.5, .type = "spacing", .speaker = std::nullopt},
             {.text = "(หัวเราะ)",
              .start = 1.5,
              .end = std::numeric_limits<double>::infinity(),
              .type = "audio_event",
              .speaker = std::nullopt}};
  t.language = "th";
  t.duration = 12.5;
  t.text = "สวัสดี (หัวเราะ)";
  t.model = "whisper-large-v3-turbo-q5_0";
  t.chunks = 1;
  // The quotes inside the prompt check that the writer escapes them.
  t.prompt = "ชื่อ \"เฉพาะ\"";
  return t;
}

TEST(SttReplyBytes, TranscriptAsReplyAndAsFile) {
  // The raw strings need the j delimiter because the text "(หัวเราะ)" puts a closing bracket right
  // before a quote, which would end a plain raw string early. Whole seconds and fractions alike
  // are written in their shortest form here: 0.5, 1.25, 12.5.
  expect_bytes("transcript reply", reply_bytes(full_transcript()),
               R"j({"words":[{"text":"สวัสดี","start":0.5,"end":1.25,"type":"word",)j"
               R"j("speaker":"speaker_0"},{"text":" ","start":1.25,"end":1.5,"type":"spacing",)j"
               R"j("speaker":null},{"text":"(หัวเราะ)","start":1.5,"end":null,)j"
               R"j("type":"audio_event","speaker":null}],"language":"th","duration":12.5,)j"
               R"j("text":"สวัสดี (หัวเราะ)",)j"
               R"j("model":"whisper-large-v3-turbo-q5_0","chunks":1,)j"
               R"j("prompt":"ชื่อ \"เฉพาะ\""})j");
  // Only the duration is set, to NaN, which is written as null like the infinity above. The two
  // unset optionals differ: language stays as a null key, while prompt is left out altogether. A
  // reader of the reply can therefore count on language being there, but not on prompt.
  Transcript empty;
  empty.duration = std::nan("");
  expect_bytes("empty transcript reply", reply_bytes(empty),
               R"j({"words":[],"language":null,"duration":null,"text":"","model":"","chunks":0})j");
  // The stored file has the same keys in the same order as the reply, with an indent of two spaces
  // and no line break after the last brace.
  expect_bytes("transcript file", transcript_json_text(full_transcript()), R"j({
  "words": [
    {
      "text": "สวัสดี",
      "start": 0.5,
      "end": 1.25,
      "type": "word",
      "speaker": "speaker_0"
    },
    {
      "text": " ",
      "start": 1.25,
      "end": 1.5,
      "type": "spacing",
      "speaker": null
    },
    {
      "text": "(หัวเราะ)",
      "start": 1.5,
      "end": null,
      "type": "audio_event",
      "speaker": null
    }
  ],
  "language": "th",
  "duration": 12.5,
  "text": "สวัสดี (หัวเราะ)",
  "model": "whisper-large-v3-turbo-q5_0",
  "chunks": 1,
  "prompt": "ชื่อ \"เฉพาะ\""
})j");
  // An empty list stays on one line as [] even in the indented form.
  expect_bytes("empty transcript file", transcript_json_text(empty), R"j({
  "words": [],
  "language": null,
  "duration": null,
  "text": "",
  "model": "",
  "chunks": 0
})j");
}

// A status with every optional filled, used for the full reply and, through last_run, as the
// source of the run record in LastRunFile.
SttStatus full_status() {
  SttStatus s;
  s.engine = "auto";
  s.effective = "whisper";
  s.has_elevenlabs_key = true;
  s.selected_model = "large-v3-turbo";
  s.model = "large-v3-turbo-q5_0";
  // The two models have opposite values in each flag, so a writer that swapped installed,
  // recommended and downloading would change the text.
  s.models = {{.id = "large-v3-turbo-q5_0",
               .name = "Large v3 Turbo (บีบอัด)",
               .note = "แนะนำ",
               .size_mb = 574,
               .installed = true,
               .recommended = true,
               .downloading = false,
               .partial_mb = 0},
              {.id = "small",
               .name = "Small",
               .note = "",
               .size_mb = 488,
               .installed = false,
               .recommended = false,
               .downloading = true,
               .partial_mb = 12}};
  // The download size and the installed size differ (685 and 1210), so a mix-up of the two keys
  // shows.
  s.packs = {{.id = "engine-cuda",
              .name = "ชุดเร่งความเร็ว",
              .note = "CUDA",
              .size_mb = 685,
              .installed_size_mb = 1210,
              .installed = false,
              .gpu = true,
              .downloading = true}};
  s.gpu = {.available = true,
           .kind = "cuda",
           .name = "RTX 4060",
           .enabled = true,
           .active = false,
           .needs_pack = true};
  s.binary_ok = true;
  s.binary_source = "path";
  s.whisper_cpp = "1.9.5 (b5454)";
  s.whisper_ready = true;
  s.threads = 8;
  s.models_dir = "/home/ผู้ใช้/.local/share/zorvik/stt/models";
  s.free_mb = 123456;
  // The speed is a whole number held as a floating value, so it is written as 5.0, not 5. The
  // writer takes it as given and does not work it out from the two durations.
  s.last_run = RunStats{.model = "whisper-small",
                        .audio_secs = 61.5,
                        .wall_secs = 12.25,
                        .speed = 5,
                        .backend = "CUDA0",
                        .threads = 8,
                        .engine_source = "gpu-pack"};
  return s;
}

TEST(SttReplyBytes, Status) {
  // Field names in snake case become camel case keys, for example has_elevenlabs_key to
  // hasElevenlabsKey and size_mb to sizeMb. Nested records follow the same rule, and the last run
  // is embedded whole.
  expect_bytes("status", reply_bytes(full_status()),
               R"j({"engine":"auto","effective":"whisper","hasElevenlabsKey":true,)j"
               R"j("selectedModel":"large-v3-turbo","model":"large-v3-turbo-q5_0",)j"
               R"j("models":[{"id":"large-v3-turbo-q5_0",)j"
               R"j("name":"Large v3 Turbo (บีบอัด)","note":"แนะนำ",)j"
               R"j("sizeMb":574,"installed":true,"recommended":true,"downloading":false,)j"
               R"j("partialMb":0},{"id":"small","name":"Small","note":"","sizeMb":488,)j"
               R"j("installed":false,"recommended":false,"downloading":true,"partialMb":12}],)j"
               R"j("packs":[{"id":"engine-cuda",)j"
               R"j("name":"ชุดเร่งความเร็ว","note":"CUDA",)j"
               R"j("sizeMb":685,"installedSizeMb":1210,"installed":false,"gpu":true,)j"
               R"j("downloading":true}],"gpu":{"available":true,"kind":"cuda","name":"RTX 4060",)j"
               R"j("enabled":true,"active":false,"needsPack":true},"binaryOk":true,)j"
               R"j("binarySource":"path","whisperCpp":"1.9.5 (b5454)","whisperReady":true,)j"
               R"j("threads":8,)j"
               R"j("modelsDir":"/home/ผู้ใช้/.local/share/zorvik/stt/models",)j"
               R"j("freeMb":123456,"lastRun":{"model":"whisper-small","audioSecs":61.5,)j"
               R"j("wallSecs":12.25,"speed":5.0,"backend":"CUDA0","threads":8,)j"
               R"j("engineSource":"gpu-pack"}})j");
  // Shows which fields are optional: effective, selectedModel, model, binarySource, freeMb and
  // lastRun are null when unset, while engine, whisperCpp and modelsDir are plain empty strings.
  // The thread count starts at 1 here, unlike the 0 of an empty run record below.
  expect_bytes("empty status", reply_bytes(SttStatus{}),
               R"j({"engine":"","effective":null,"hasElevenlabsKey":false,"selectedModel":null,)j"
               R"j("model":null,"models":[],"packs":[],"gpu":{"available":false,"kind":null,)j"
               R"j("name":null,"enabled":false,"active":false,"needsPack":false},)j"
               R"j("binaryOk":false,"binarySource":null,"whisperCpp":"","whisperReady":false,)j"
               R"j("threads":1,"modelsDir":"","freeMb":null,"lastRun":null})j");
}

TEST(SttReplyBytes, LastRunFile) {
  // The record is copied out of the status, so it stays valid after the temporary status is gone.
  const RunStats stats = *full_status().last_run;
  expect_bytes("last run", run_stats_file(stats), R"j({
  "model": "whisper-small",
  "audioSecs": 61.5,
  "wallSecs": 12.25,
  "speed": 5.0,
  "backend": "CUDA0",
  "threads": 8,
  "engineSource": "gpu-pack"
})j");
  // Only backend is nullable in this record. The three measurements are floating values and so
  // read 0.0, while threads is a whole number and reads 0.
  expect_bytes("empty last run", run_stats_file(RunStats{}), R"j({
  "model": "",
  "audioSecs": 0.0,
  "wallSecs": 0.0,
  "speed": 0.0,
  "backend": null,
  "threads": 0,
  "engineSource": ""
})j");

  const zorvik::testing::ScopedTempFolder temp;
  // The unnamed stream closes at the end of this statement, which puts the bytes on disk before
  // the next line reads them. read_run_stats is given the folder and finds last-run.json in it, so
  // the name here must match.
  std::ofstream(temp.path() / "last-run.json") << run_stats_file(stats);
  EXPECT_EQ(read_run_stats(temp.path()), stats);
}

TEST(SttReplyBytes, SettingsFile) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path file = temp.path() / "stt-settings.json";
  // The engine is stored as a word, not as the number of its enum value, so the order of the enum
  // can change without changing old files.
  ASSERT_TRUE(save_stt_settings(file, {SttEngine::elevenlabs, "large-v3-turbo", true}));
  expect_bytes("settings", file_text(file), R"j({
  "engine": "elevenlabs",
  "model": "large-v3-turbo",
  "useGpu": true
})j");
  EXPECT_EQ(read_stt_settings(file), (SttSettings{SttEngine::elevenlabs, "large-v3-turbo", true}));
  // The second save goes to the same path and must replace the first content whole. Defaults are
  // written out in full: engine auto, model null and the GPU allowed.
  ASSERT_TRUE(save_stt_settings(file, SttSettings{}));
  expect_bytes("default settings", file_text(file), R"j({
  "engine": "auto",
  "model": null,
  "useGpu": true
})j");
}

// The service's answers, odd parts and all: what is not the expected type is passed over, and
// every answer is kept as it came in scribe_raw.json.
TEST(SttReplyBytes, CloudAnswersBecomeTheTranscriptAndTheRawFile) {
  // In the first answer five of the seven words are dropped: a number, a string, a null, one whose
  // start is a string and one with no end. The sixth is kept, because only its times must be
  // numbers: its text becomes empty, its type "word" and its speaker null. Its start 1.0004 is
  // rounded to 1.0, and its end 0.5, which lies before the start, is raised to 1.0. The answers
  // that are a list or hold words as an object add no words.
  const char* const answers[] = {
      R"({"language_code":5,"text":7,"words":[1,"x",null,{"start":"1","end":2},{"start":1},)"
      R"({"text":3,"type":null,"start":1.0004,"end":0.5,"speaker_id":9},)"
      R"({"text":"ก","start":2,"end":2.5,"type":"word","speaker_id":"speaker_1","logprob":-0.5}]})",
      R"({"language_code":"tha","language_probability":0.98,"text":"สวัสดี ครับ","words":[)"
      R"({"text":"สวัสดี","start":0.1,"end":0.5,"type":"word","speaker_id":"speaker_0"},)"
      R"({"text":" ","start":0.5,"end":0.6,"type":"spacing","speaker_id":"speaker_0"},)"
      R"({"text":"ครับ","start":0.6,"end":0.9,"type":"word"}]})",
      R"([1,2])",
      R"({"words":{"a":1},"text":"","language_code":"en"})",
      R"({"zeta":1,"alpha":{"b":1,"a":2},"words":[]})",
  };
  // One offset per answer, in seconds, added to each word's times: 1800 + 0.1 gives 1800.1. The
  // NaN belongs to an answer without usable words, so it reaches only the raw file, where it
  // becomes null.
  const double offsets[] = {0, 1800, 3600, std::nan(""), 5400.5};
  CloudMergeState state;
  for (std::size_t i = 0; i < std::size(answers); ++i) {
    // The ordered parser keeps keys in the order they arrived. With a sorting one, "alpha" would
    // come before "zeta" in the raw file.
    auto answer = core::parse_ordered_json(answers[i]);
    ASSERT_TRUE(answer) << i;
    // The state gathers words, text, language and raw answers across calls, so the answers must be
    // merged in the order of their offsets for the transcript to run forward.
    merge_cloud_reply(state, offsets[i], *answer);
  }
  const zorvik::testing::ScopedTempFolder temp;
  // The state is moved in, so nothing may be merged after this. "th" is the fallback language and
  // is not used here, because an answer named one; 5401 and 5 become the duration and the number
  // of chunks.
  const auto transcript = finish_cloud_job(std::move(state), temp.path(), "th", 5401, 5);
  ASSERT_TRUE(transcript);
  // The language is "tha": the number 5 in the first answer is passed over, and the later "en"
  // does not replace a language already found. The text comes from the second answer alone, as no
  // other has a string with content.
  expect_bytes("cloud transcript", reply_bytes(*transcript),
               R"j({"words":[{"text":"","start":1.0,"end":1.0,"type":"word","speaker":null},)j"
               R"j({"text":"ก","start":2.0,"end":2.5,"type":"word","speaker":"speaker_1"},)j"
               R"j({"text":"สวัสดี","start":1800.1,"end":1800.5,"type":"word",)j"
               R"j("speaker":"speaker_0"},{"text":" ","start":1800.5,"end":1800.6,)j"
               R"j("type":"spacing","speaker":"speaker_0"},{"text":"ครับ","start":1800.6,)j"
               R"j("end":1800.9,"type":"word","speaker":null}],"language":"tha",)j"
               R"j("duration":5401.0,"text":"สวัสดี ครับ",)j"
               R"j("model":"scribe_v2","chunks":5})j");
  // Nothing is cleaned up in this file. Dropped words are still there, 1.0004 is not rounded,
  // whole numbers such as 2 stay whole, and fields the transcript has no use for, such as logprob,
  // are kept.
  expect_bytes("scribe_raw.json", file_text(temp.path() / "scribe_raw.json"), R"j([
  {
    "offset": 0.0,
    "response": {
      "language_code": 5,
      "text": 7,
      "words": [
        1,
        "x",
        null,
        {
          "start": "1",
          "end": 2
        },
        {
          "start": 1
        },
        {
          "text": 3,
          "type": null,
          "start": 1.0004,
          "end": 0.5,
          "speaker_id": 9
        },
        {
          "text": "ก",
          "start": 2,
          "end": 2.5,
          "type": "word",
          "speaker_id": "speaker_1",
          "logprob": -0.5
        }
      ]
    }
  },
  {
    "offset": 1800.0,
    "response": {
      "language_code": "tha",
      "language_probability": 0.98,
      "text": "สวัสดี ครับ",
      "words": [
        {
          "text": "สวัสดี",
          "start": 0.1,
          "end": 0.5,
          "type": "word",
          "speaker_id": "speaker_0"
        },
        {
          "text": " ",
          "start": 0.5,
          "end": 0.6,
          "type": "spacing",
          "speaker_id": "speaker_0"
        },
        {
          "text": "ครับ",
          "start": 0.6,
          "end": 0.9,
          "type": "word"
        }
      ]
    }
  },
  {
    "offset": 3600.0,
    "response": [
      1,
      2
    ]
  },
  {
    "offset": null,
    "response": {
      "words": {
        "a": 1
      },
      "text": "",
      "language_code": "en"
    }
  },
  {
    "offset": 5400.5,
    "response": {
      "zeta": 1,
      "alpha": {
        "b": 1,
        "a": 2
      },
      "words": []
    }
  }
])j");
}

// Turns a parse failure into text too, so that a table row could expect "error " and a code. The
// duration is only passed to the parser and not copied into the transcript, which is why each
// expected text says 0.0 for it.
std::string whisper_bytes(std::string_view output, double duration) {
  const auto parsed = parse_whisper_output(output, duration);
  if (!parsed) {
    return std::string("error ") + parsed.error().code;
  }
  Transcript t;
  t.words = parsed->words;
  t.language = parsed->language;
  t.text = parsed->text;
  return reply_bytes(t);
}

// The engine's output, odd parts and all: segments, tokens and times that are not what the
// engine writes are passed over, and the language comes from `result` when it names one.
TEST(SttReplyBytes, WhisperOutputReader) {
  // Language rules in these rows: a language key in `result` decides even when it is null or
  // "auto", and both give null. Only when `result` has no such key, as with {"lang":"x"}, or is
  // absent does `params` supply it. When a key appears twice in the output, the last one counts,
  // so the final row yields "y".
  const struct {
    // In the first row the marker [_BEG_] is dropped and t_dtw 20 means 0.2 seconds, being in
    // hundredths. A t_dtw of -1 is no time, so the next token takes its offset of 500 ms. " ครับ"
    // has no usable time and shares the rest up to 0.9: its space is one of 13 UTF-8 bytes, and
    // 0.5 + 0.4 / 13 gives 0.531. Segments without a token list fall back to their own text, and a
    // missing start continues from the previous end.
    const char* output;
    // Length of the clip in seconds, which caps the times: with 1.3 the last word ends at 1.3
    // instead of its segment's 1.5. Zero sets no cap, as the first row still reaches 2.0.
    double duration;
    // Segments are joined by a spacing word even where no time lies between them, such as the one
    // from 0.9 to 0.9, so the words put together always equal the text.
    const char* expected;
  } cases[] = {
      {R"({"result":{"language":null},"params":{"language":"en"},"transcription":[)"
       R"({"offsets":{"from":100,"to":900},"tokens":[{"text":"[_BEG_]","offsets":{"from":100}},)"
       R"({"text":"สวัส","t_dtw":20},{"text":"ดี","t_dtw":-1,"offsets":{"from":500,"to":700}},)"
       R"({"text":"","t_dtw":30},{"text":5},7,{"text":" ครับ","t_dtw":"x","offsets":"y"}],)"
       R"("text":"ignored"},"not a segment",{"offsets":{"from":"a","to":2000},"text":"ข"},)"
       R"({"offsets":[1],"tokens":{"a":1},"text":"ค ง"},{"tokens":[],"text":5}]})",
       0,
       R"j({"words":[{"text":"สวัสดี","start":0.2,"end":0.5,"type":"word",)j"
       R"j("speaker":null},{"text":" ","start":0.5,"end":0.531,"type":"spacing",)j"
       R"j("speaker":null},{"text":"ครับ","start":0.531,"end":0.9,"type":"word",)j"
       R"j("speaker":null},{"text":" ","start":0.9,"end":0.9,"type":"spacing",)j"
       R"j("speaker":null},{"text":"ข","start":0.9,"end":2.0,"type":"word",)j"
       R"j("speaker":null},{"text":" ","start":2.0,"end":2.0,"type":"spacing",)j"
       R"j("speaker":null},{"text":"ค","start":2.0,"end":2.0,"type":"word",)j"
       R"j("speaker":null},{"text":" ","start":2.0,"end":2.0,"type":"spacing",)j"
       R"j("speaker":null},{"text":"ง","start":2.0,"end":2.0,"type":"word",)j"
       R"j("speaker":null}],"language":null,"duration":0.0,)j"
       R"j("text":"สวัสดี ครับ ข ค ง","model":"","chunks":0})j"},
      {R"({"result":{"lang":"x"},"params":{"language":"en"},"transcription":{"a":1}})", 0,
       R"j({"words":[],"language":"en","duration":0.0,"text":"","model":"","chunks":0})j"},
      {R"({"result":{"language":"auto"},"params":{"language":"en"}})", 0,
       R"j({"words":[],"language":null,"duration":0.0,"text":"","model":"","chunks":0})j"},
      {R"({"result":5,"params":{"language":""},"transcription":[]})", 0,
       R"j({"words":[],"language":null,"duration":0.0,"text":"","model":"","chunks":0})j"},
      {R"({"params":{"language":"th"},"transcription":[)"
       R"({"offsets":{"from":0,"to":500},"tokens":[{"text":"ab"}]},)"
       R"({"offsets":{"from":1000,"to":1500},"tokens":[{"text":"cd","offsets":{"from":1200}}]}]})",
       1.3,
       R"j({"words":[{"text":"ab","start":0.0,"end":0.36,"type":"word","speaker":null},)j"
       R"j({"text":" ","start":0.36,"end":1.2,"type":"spacing","speaker":null},)j"
       R"j({"text":"cd","start":1.2,"end":1.3,"type":"word","speaker":null}],)j"
       R"j("language":"th","duration":0.0,"text":"ab cd","model":"","chunks":0})j"},
      {R"("text")", 0,
       R"j({"words":[],"language":null,"duration":0.0,"text":"","model":"","chunks":0})j"},
      {R"({"transcription":[{"text":"x"}], "transcription":[{"text":"y"}]})", 0,
       R"j({"words":[{"text":"y","start":0.0,"end":0.0,"type":"word","speaker":null}],)j"
       R"j("language":null,"duration":0.0,"text":"y","model":"","chunks":0})j"},
  };
  for (const auto& c : cases) {
    // The engine's output serves as the label, so a failure shows which row it came from.
    expect_bytes(c.output, whisper_bytes(c.output, c.duration), c.expected);
  }
}

TEST(SttReplyBytes, StoredFilesReadAsBefore) {
  const std::string word = R"({"text":"a","start":1,"end":2,"type":"word"})";
  // Puts `extra` just before the closing brace, so it must be empty or begin with a comma.
  const auto transcript = [&](std::string_view extra) {
    return R"({"words":[)" + word + R"(],"duration":1,"text":"a","model":"m","chunks":2)" +
           std::string(extra) + "}";
  };
  // Language, prompt and speaker may be missing, and the first two may also be null, but a value
  // of the wrong type refuses the whole file. Nothing is repaired or passed over here, unlike with
  // the service's answers: a byte order mark, a repeated key, a word that is not an object or a
  // null duration each end in no transcript. The count of chunks may go up to 2^64 - 1, the
  // largest unsigned 64-bit number.
  const struct {
    std::string text;
    bool read;
  } transcripts[] = {
      {transcript(""), true},
      {transcript(R"(,"language":null,"prompt":null)"), true},
      {transcript(R"(,"language":"th","prompt":"")"), true},
      {"\xef\xbb\xbf" + transcript(""), false},
      {transcript(R"(,"prompt":5)"), false},
      {transcript(R"(,"language":1)"), false},
      {R"({"words":[{"text":"a","start":1,"end":2,"type":"word","speaker":5}],"duration":1,)"
       R"("text":"a","model":"m","chunks":2})",
       false},
      {R"({"words":[{"text":"a","start":1,"end":2,"type":"word","type":"x"}],"duration":1,)"
       R"("text":"a","model":"m","chunks":2})",
       false},
      {R"({"words":[5],"duration":1,"text":"a","model":"m","chunks":2})", false},
      {R"({"words":{},"duration":1,"text":"a","model":"m","chunks":2})", false},
      {R"({"words":[],"duration":null,"text":"a","model":"m","chunks":2})", false},
      {R"({"words":[],"duration":1,"text":"a","model":"m","chunks":18446744073709551615})", true},
  };
  for (const auto& c : transcripts) {
    EXPECT_EQ(parse_transcript(c.text).has_value(), c.read) << c.text;
  }

  // A missing key takes its default, but one bad value throws away the entire file. In
  // {"engine":null,"useGpu":false} the valid false is lost as well, and the result has the GPU
  // allowed again. Only model may be null. A byte order mark or a list at the top also gives plain
  // defaults, never an error.
  const struct {
    const char* text;
    SttSettings read;
  } settings[] = {
      {R"({})", {}},
      {R"({"model":null,"useGpu":false})", {SttEngine::auto_, std::nullopt, false}},
      {R"({"engine":"elevenlabs"})", {SttEngine::elevenlabs, std::nullopt, true}},
      {R"({"engine":null,"useGpu":false})", {}},
      {R"({"engine":"whisper","useGpu":null})", {}},
      {"\xef\xbb\xbf{\"useGpu\":false}", {}},
      {R"([])", {}},
  };
  for (const auto& c : settings) {
    EXPECT_EQ(parse_stt_settings(c.text), c.read) << c.text;
  }

  // Deliberately unfinished JSON: each row adds the remaining keys and the closing brace. The
  // whole numbers 1 and 2 are accepted for floating fields.
  const std::string run = R"({"model":"m","audioSecs":1,"wallSecs":0.5,"speed":2,)";
  // Looser than the transcript in two ways: a byte order mark and an unknown key are accepted.
  // Stricter in another: backend may be null but must be present. The thread count has to be a
  // whole number that is not negative, a repeated key refuses the record, and a number in quotes
  // is not a number.
  const struct {
    std::string text;
    bool read;
  } runs[] = {
      {run + R"("backend":null,"threads":4,"engineSource":"env"})", true},
      {"\xef\xbb\xbf" + run + R"("backend":"CPU","threads":4,"engineSource":"env","x":1})", true},
      {run + R"("threads":4,"engineSource":"env"})", false},
      {run + R"("backend":3,"threads":4,"engineSource":"env"})", false},
      {run + R"("backend":null,"threads":-1,"engineSource":"env"})", false},
      {run + R"("backend":null,"threads":1.5,"engineSource":"env"})", false},
      {run + R"("backend":null,"threads":4,"engineSource":"env","model":"n"})", false},
      {R"({"model":"m","audioSecs":"1","wallSecs":0.5,"speed":2,"backend":null,"threads":4,)"
       R"("engineSource":"env"})",
       false},
      {"[]", false},
  };
  const zorvik::testing::ScopedTempFolder temp;
  for (const auto& c : runs) {
    // Each row overwrites the same file, and the temporary stream closes before the read below.
    // Without that close the reader could see an empty file.
    std::ofstream(temp.path() / "last-run.json", std::ios::trunc) << c.text;
    EXPECT_EQ(read_run_stats(temp.path()).has_value(), c.read) << c.text;
  }
}

}  // namespace
}  // namespace zorvik::stt
