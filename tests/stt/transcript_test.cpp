/*
 * Checks the transcript's JSON form in both directions and the cache that keeps one archive per
 * model and prompt. The cache tests save samples into a temporary folder, where each save leaves a
 * current transcript.json and an archive. They then ask for a model and prompt and look at which
 * transcript comes back. Because every save replaces the current file, the order of saves decides
 * what can only be found in the archives.
 */
#include "stt/transcript.hpp"
#include "stt/stt_test_support.hpp"
#include "stt/transcript_cache.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// The prompt has two distinct empty states: nullopt leaves the key out of the JSON, while an empty
// string is written as "prompt": "".
Transcript sample(std::string model, std::optional<std::string> prompt = std::nullopt) {
  Transcript t;
  t.words = {{.text = "สวัสดี", .start = 1, .end = 1.5, .type = "word", .speaker = "s1"},
             {.text = " ", .start = 1.5, .end = 2, .type = "spacing", .speaker = std::nullopt}};
  t.language = "th";
  t.duration = 2;
  t.text = "สวัสดี";
  t.model = std::move(model);
  t.chunks = 1;
  t.prompt = std::move(prompt);
  return t;
}

// Replaces the file if it exists, which lets the tests below spoil a transcript that was saved
// properly.
void write(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

TEST(TranscriptTest, StoredFormKeepsKeyOrderWholeTimesAndThaiAsIs) {
  // Times always carry a fraction, so 1 becomes 1.0, while chunks stays a whole number. A missing
  // speaker is written as null, but a missing prompt leaves no key at all.
  EXPECT_EQ(transcript_json_text(sample("whisper-x")),
            "{\n  \"words\": [\n    {\n      \"text\": \"สวัสดี\",\n      \"start\": 1.0,\n"
            "      \"end\": 1.5,\n      \"type\": \"word\",\n      \"speaker\": \"s1\"\n    },\n"
            "    {\n      \"text\": \" \",\n      \"start\": 1.5,\n      \"end\": 2.0,\n"
            "      \"type\": \"spacing\",\n      \"speaker\": null\n    }\n  ],\n"
            "  \"language\": \"th\",\n  \"duration\": 2.0,\n  \"text\": \"สวัสดี\",\n"
            "  \"model\": \"whisper-x\",\n  \"chunks\": 1\n}");
  Transcript empty = sample("m", "");
  empty.words.clear();
  // JSON has no way to write NaN, so the duration is expected as null.
  empty.duration = std::nan("");
  const auto text = transcript_json_text(empty);
  EXPECT_NE(text.find("\"words\": []"), std::string::npos);
  EXPECT_NE(text.find("\"duration\": null"), std::string::npos);
  EXPECT_NE(text.find("\"prompt\": \"\""), std::string::npos);
}

TEST(TranscriptTest, ReaderRoundTripsAndRefusesMalformedFiles) {
  const auto original = sample("whisper-x", "คำ");
  EXPECT_EQ(parse_transcript(transcript_json_text(original)), original);

  // The three %s marks are filled from left to right, each search finding the first one left, so
  // an inserted piece must not contain %s itself.
  const std::string base =
      R"({"words":[{"text":"a","start":1,"end":2,"type":"word"%s}],"duration":42,"text":"a","model":"m","chunks":%s%s})";
  const auto make = [&](std::string word_extra, std::string chunks, std::string extra) {
    std::string out = base;
    out.replace(out.find("%s"), 2, word_extra);
    out.replace(out.find("%s"), 2, chunks);
    out.replace(out.find("%s"), 2, extra);
    return out;
  };
  // Unknown keys are skipped even when they hold nested values, and the whole number 42 is
  // accepted as a duration.
  const auto ok = parse_transcript(make(R"(,"x":{"y":[1]})", "1", R"(,"extra":[null])"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->duration, 42.0);
  EXPECT_FALSE(ok->language);
  EXPECT_FALSE(ok->prompt);
  EXPECT_FALSE(ok->words[0].speaker);

  // In order: no text, two values that are not objects, a fractional and a negative chunk count, a
  // repeated key, text after the end, and a missing model.
  for (const std::string& bad :
       std::vector<std::string>{"", "null", "[]", make("", "1.0", ""), make("", "-1", ""),
                                make("", "1", ",\"text\":\"b\""), make("", "1", "") + " x",
                                std::string(R"({"words":[],"duration":1,"text":"","chunks":1})")}) {
    EXPECT_FALSE(parse_transcript(bad)) << bad;
  }
}

TEST(TranscriptCacheTest, NamesFollowModelAndPrompt) {
  EXPECT_EQ(sanitize_cache_name("whisper-large-v3-turbo-q5_0"), "whisper-large-v3-turbo-q5_0");
  // Three Thai characters take nine bytes in UTF-8 but give three underscores, so replacement goes
  // by character and not by byte.
  EXPECT_EQ(sanitize_cache_name("ไทย"), "___");
  // Left as it is, this name would point to the parent folder.
  EXPECT_EQ(sanitize_cache_name(".."), "unknown");
  EXPECT_EQ(sanitize_cache_name(""), "unknown");
  EXPECT_EQ(transcript_cache_path("/f", "scribe_v2", "").filename(), "scribe_v2.json");
  // The suffix is "__p" and the first twelve hex digits of the prompt's SHA-256, here that of
  // "abc". An empty prompt adds no suffix.
  EXPECT_EQ(transcript_cache_path("/f", "m", "abc").filename(), "m__pba7816bf8f01.json");
}

TEST(TranscriptCacheTest, RestoresTheFittingArchiveByteForByte) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path folder = temp.path();
  // model-b is saved first so that model-a ends up as the current file and model-b remains only in
  // its archive.
  ASSERT_TRUE(save_transcript(folder, sample("model-b")));
  ASSERT_TRUE(save_transcript(folder, sample("model-a")));
  const auto archived_b = testing::read_text_file(transcript_cache_path(folder, "model-b", ""));

  // The current transcript fits: nothing is rewritten.
  EXPECT_EQ(restore_cached_transcript(folder, "model-a", std::nullopt)->model, "model-a");
  // Another model's archive becomes the current file, byte for byte.
  EXPECT_EQ(restore_cached_transcript(folder, "model-b", std::nullopt)->model, "model-b");
  EXPECT_EQ(testing::read_text_file(folder / "transcript.json"), archived_b);

  // A prompt asks for exactly that prompt; the empty prompt only for prompt-less transcripts.
  EXPECT_FALSE(restore_cached_transcript(folder, "model-b", std::string("x")));
  EXPECT_TRUE(restore_cached_transcript(folder, "model-b", std::string("")));
  EXPECT_FALSE(restore_cached_transcript(folder, "model-c", std::nullopt));
}

TEST(TranscriptCacheTest, WithoutAPromptTheNewestReadablePromptArchiveIsTaken) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path folder = temp.path();
  ASSERT_TRUE(save_transcript(folder, sample("m", "old")));
  ASSERT_TRUE(save_transcript(folder, sample("m", "new")));
  // An empty object is no readable transcript, so the current file cannot answer the request and
  // the archives have to be searched.
  write(folder / "transcript.json", "{}");
  const auto newest = transcript_cache_path(folder, "m", "new");
  const auto older = transcript_cache_path(folder, "m", "old");
  // The times are set by hand because two saves in quick succession may get the same time stamp.
  fs::last_write_time(older, fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::last_write_time(newest, fs::file_time_type::clock::now() - std::chrono::hours(1));
  EXPECT_EQ(restore_cached_transcript(folder, "m", std::nullopt)->prompt, "new");

  // An unreadable newest entry is passed over.
  write(newest, "not a transcript");
  // The restore above made "new" the current transcript, which would answer the next request
  // without looking at the archives.
  write(folder / "transcript.json", "{}");
  EXPECT_EQ(restore_cached_transcript(folder, "m", std::nullopt)->prompt, "old");
}

TEST(TranscriptCacheTest, AFolderThatCannotBeMadeWritesNeitherFile) {
  const zorvik::testing::ScopedTempFolder temp;
  // A plain file with the archive folder's name makes creating that folder fail.
  write(temp.path() / "transcripts", "a file where the folder should be");
  const auto saved = save_transcript(temp.path(), sample("m"));
  ASSERT_FALSE(saved);
  EXPECT_STREQ(saved.error().code, "io");
  EXPECT_NE(saved.error().message.find("บันทึกผลถอดเสียง"), std::string::npos);
  // A failed archive must not leave a current transcript behind that has no archived copy.
  EXPECT_FALSE(fs::exists(temp.path() / "transcript.json"));
}

}  // namespace
}  // namespace zorvik::stt
