/*
 * Checks how the engine's JSON output becomes timed words, from raw token bytes up to text and
 * language. One test feeds in the output embedded in the fake engine's script; others build small
 * JSON texts that each isolate one rule. The last two call the word segmentation and the
 * byte-preserving decoding directly, since split characters and Thai text without spaces depend on
 * them.
 */
#include "stt/whisper_output.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zorvik::stt {
namespace {

struct Expected {
  std::string text;
  double start;
  double end;
  std::string type;
};

// The fatal size check leaves only this helper, not the calling test, and keeps the loop from
// indexing past the shorter list.
void expect_words(const std::vector<Word>& words, const std::vector<Expected>& expected) {
  ASSERT_EQ(words.size(), expected.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].text, expected[i].text) << i;
    EXPECT_DOUBLE_EQ(words[i].start, expected[i].start) << i;
    EXPECT_DOUBLE_EQ(words[i].end, expected[i].end) << i;
    EXPECT_EQ(words[i].type, expected[i].type) << i;
  }
}

// The fake engine's built-in output: a Thai character split over two tokens.
std::string fake_engine_output() {
  std::ifstream in(ZORVIK_FAKE_WHISPER, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string script = text.str();
  // The 8 skips `printf '`, so the cut starts at the opening brace. It ends before the quote that
  // closes the printf text.
  const auto begin = script.find("printf '{\"systeminfo\"") + 8;
  std::string escaped = script.substr(begin, script.find("' > \"$out.json\"", begin) - begin);
  // The script writes \xHH escapes as bytes.
  std::string out;
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    // An escape takes four characters, such as \xe0, which becomes the single byte 224. Adding 3
    // here and 1 in the loop header moves past it.
    if (escaped.compare(i, 2, "\\x") == 0) {
      out.push_back(static_cast<char>(std::stoi(escaped.substr(i + 2, 2), nullptr, 16)));
      i += 3;
    } else {
      out.push_back(escaped[i]);
    }
  }
  return out;
}

TEST(WhisperOutputTest, SplitThaiTokensComeBackWholeWithMillisecondTimes) {
  // The 10 second duration lies beyond the last word, so nothing is cut in this first pass.
  const auto parsed = parse_whisper_output(fake_engine_output(), 10);
  ASSERT_TRUE(parsed) << parsed.error().detail.value_or("");
  expect_words(parsed->words, {{"สวัสดี", 1.0, 1.6, "word"},
                               {"ครับ", 1.6, 2.05, "word"},
                               {" ", 2.05, 2.257, "spacing"},
                               {"ผม", 2.257, 2.6, "word"}});
  EXPECT_EQ(parsed->text, "สวัสดีครับ ผม");
  EXPECT_EQ(parsed->language, "th");

  // Cut back to the source's duration.
  const auto short_source = parse_whisper_output(fake_engine_output(), 2.1);
  // The last word ran from 2.257 to 2.6. Both ends are pulled back to 2.1, so it stays in the list
  // with no length.
  EXPECT_DOUBLE_EQ(short_source->words.back().start, 2.1);
  EXPECT_DOUBLE_EQ(short_source->words.back().end, 2.1);
}

TEST(WhisperOutputTest, TokenEndsAreEstimatedFromTheirLength) {
  // The first token has a start but no end, which forces the parser to estimate one.
  const auto two_tokens = [](int next_ms) {
    return R"({"transcription":[{"offsets":{"from":0,"to":9000},"tokens":[)"
           R"({"text":"abcd","offsets":{"from":1000}},{"text":" e","offsets":{"from":)" +
           std::to_string(next_ms) + "}}]}]}";
  };
  // "abcd" starts at 1.0 and is given 0.54 seconds. With the next token at 3.0 the estimate
  // stands; at 1.1 it is cut to that start. A duration of 0 sets no limit.
  EXPECT_DOUBLE_EQ(parse_whisper_output(two_tokens(3000), 0)->words[0].end, 1.54);
  EXPECT_DOUBLE_EQ(parse_whisper_output(two_tokens(1100), 0)->words[0].end, 1.1);
}

TEST(WhisperOutputTest, SpansMarkSpacingSoundLabelsAndPunctuation) {
  const auto words_of = [](std::string text) {
    // The only token is a marker without times, so the words have to come from the segment's own
    // text. That text is pasted in unescaped and must not hold quotes or backslashes.
    const std::string output = R"({"transcription":[{"offsets":{"from":0,"to":5000},"text":")" +
                               text + R"(","tokens":[{"text":"[_BEG_]"}]}]})";
    std::vector<std::pair<std::string, std::string>> out;
    const auto parsed = parse_whisper_output(output, 0);
    for (const auto& word : parsed->words) {
      out.emplace_back(word.text, word.type);
    }
    return out;
  };
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // A full stop that touches a word stays part of it; after a space it becomes an entry of its
  // own.
  EXPECT_EQ(words_of("ครับ."), (Pairs{{"ครับ.", "word"}}));
  EXPECT_EQ(words_of("ครับ ."), (Pairs{{"ครับ", "word"}, {" ", "spacing"}, {".", "word"}}));
  EXPECT_EQ(words_of("(เสียงหัวเราะ) ครับ"),
            (Pairs{{"(เสียงหัวเราะ)", "audio_event"}, {" ", "spacing"}, {"ครับ", "word"}}));
  EXPECT_EQ(words_of("  ครับ  "), (Pairs{{"ครับ", "word"}}));
  // Without a closing bracket the text is not taken for a sound label.
  const auto open = words_of("[ดนตรี");
  ASSERT_FALSE(open.empty());
  EXPECT_EQ(open.front().second, "word");
}

TEST(WhisperOutputTest, SegmentsJoinWithASpaceAndLanguageRules) {
  const std::string output =
      R"({"params":{"language":"auto"},"transcription":[)"
      R"({"offsets":{"from":0,"to":1000},"text":"ก"},{"offsets":{"from":2000,"to":3000},"text":"ข"}]})";
  const auto parsed = parse_whisper_output(output, 0);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->text, "ก ข");
  // The gap between the segments, from 1 to 2 seconds, becomes a spacing entry, which also
  // supplies the space in the joined text.
  expect_words(parsed->words, {{"ก", 0, 1, "word"}, {" ", 1, 2, "spacing"}, {"ข", 2, 3, "word"}});
  // "auto" is a request to detect the language, so it is not reported as one.
  EXPECT_FALSE(parsed->language);

  // Valid JSON of another shape counts as output without words; only text that is not JSON is an
  // error.
  EXPECT_TRUE(parse_whisper_output("[1,2]", 0)->words.empty());
  EXPECT_STREQ(parse_whisper_output("{not json", 0).error().code, "decode");
}

TEST(WhisperOutputTest, ThaiRunsBreakOnlyAtIcuBoundariesAndLoseNothing) {
  const std::string text = "ผมชอบกินข้าวผัดกับน้ำส้มมากครับ";
  std::vector<WordSpan> spans;
  segment_words(text, 0, text.size(), spans);
  // Only a lower bound is checked, because the exact breaks depend on ICU's dictionary.
  ASSERT_GT(spans.size(), 3u);
  std::string joined;
  std::size_t at = 0;
  for (const auto& span : spans) {
    // Each span has to start where the one before ended, which rules out gaps and overlaps.
    EXPECT_EQ(span.start, at);
    joined += text.substr(span.start, span.end - span.start);
    at = span.end;
  }
  EXPECT_EQ(joined, text);
}

TEST(WhisperOutputTest, BytesSurviveTheRoundTrip) {
  // The last two bytes begin a three-byte Thai character that is cut short, so they are not valid
  // UTF-8 by themselves.
  const std::string raw = "ok\xe0\xb8";
  const std::string text = decode_bytes_preserving(raw);
  EXPECT_EQ(token_bytes(text), raw);
  EXPECT_EQ(decode_bytes_preserving("สวัสดี"), "สวัสดี");
}

}  // namespace
}  // namespace zorvik::stt
