// The words-per-minute count of a transcript.
#include "reference/speech_rate.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zorvik::reference {
namespace {

// Every entry carries the same text and no speaker, so only the times and the type can change a
// result.
files::Word word(double start, double end, const char* type = "word") {
  return files::Word{.text = "คำ", .start = start, .end = end, .type = type, .speaker = {}};
}

TEST(SpeechRate, WordsPerMinuteOverTheSpokenSpan) {
  files::Transcript transcript;
  transcript.model = "whisper-test";
  // Sound events and spacing around the words count for nothing, not even for the span.
  transcript.words.push_back(word(0, 1, "audio_event"));
  // Word starts are 0.4 s apart, the last at 1.234 + 0.4 * 149 = 60.834. Its end is set to 61.234
  // instead of 61.134, so the span is 60 s and the rate equals the count.
  for (int k = 0; k < 150; ++k) {
    const double start = 1.234 + 0.4 * k;
    transcript.words.push_back(word(start, k == 149 ? 61.234 : start + 0.3));
    transcript.words.push_back(word(start + 0.3, start + 0.4, "spacing"));
  }
  transcript.words.push_back(word(62, 64, "audio_event"));
  const SpeechRate rate = speech_rate_of(transcript);
  EXPECT_EQ(rate.words, 150u);
  EXPECT_EQ(rate.speech_sec, 60);
  EXPECT_EQ(rate.words_per_min, 150);
  EXPECT_EQ(rate.engine, "whisper-test");

  files::Transcript one;
  // A span of zero length still counts its word, but the rate is 0 instead of a division by zero.
  one.words = {word(3, 3)};
  EXPECT_EQ(speech_rate_of(one).words, 1u);
  EXPECT_EQ(speech_rate_of(one).speech_sec, 0);
  EXPECT_EQ(speech_rate_of(one).words_per_min, 0);
  // An end before its start gives a span of 0, not -0.5.
  one.words = {word(3, 2.5)};
  EXPECT_EQ(speech_rate_of(one).speech_sec, 0);

  files::Transcript silent;
  silent.words = {word(0, 1, "spacing")};
  const SpeechRate none = speech_rate_of(silent);
  EXPECT_EQ(none.words, 0u);
  EXPECT_EQ(none.speech_sec, 0);
  EXPECT_EQ(none.words_per_min, 0);
}

}  // namespace
}  // namespace zorvik::reference
