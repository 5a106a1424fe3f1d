/*
 * Pins how a time range is widened onto the timed words it touches, and how the same function
 * answers as a command. The first two tests call snap_range directly and compare seconds; the last
 * two send JSON through call_source_command and look at the reply text. With default options the
 * first touched word gains 0.05 s in front and the last one 0.08 s behind, and many expected
 * numbers are built from these two margins. An empty result means that timed words exist but the
 * range touches none of them.
 */
#include "media/range_snap.hpp"

#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace zorvik::media {
namespace {

using commands::ReplyOutcome;
using nlohmann::json;
using testing::call_source_command;

SnapWord word(double start, double end, std::string type = "word") {
  return SnapWord{"w", start, end, std::move(type), std::nullopt};
}

struct SnapCase {
  const char* name;
  std::vector<SnapWord> words;
  double start;
  double end;
  // Positional values are the lead in ms, the tail in ms and the source length in seconds; {}
  // gives margins of 50 and 80 ms and no cap.
  SnapOptions options;
  std::optional<std::pair<double, double>> expected;
};

TEST(RangeSnapTest, SnapsOntoTouchedWordsWithinTheirNeighbours) {
  const std::vector<SnapWord> two = {word(1.00, 1.40), word(2.00, 2.30)};
  // The gaps of 20 and 50 ms are narrower than the margins of 50 and 80 ms, so the middle word
  // would be widened to 1.37 and 1.88 and is held to 1.40 and 1.85.
  const std::vector<SnapWord> three = {word(1.00, 1.40), word(1.42, 1.80), word(1.85, 2.20)};
  // Overlapping previous word: it ends at 1.2, after the touched word has begun, so the start
  // falls back to the word's own 1.0 and not to 1.2. Rounding: 1.00049 becomes 1.0, and 1.2 plus
  // 0.6 ms becomes 1.201. With no timed word left, the range comes back unrounded, cut to zero and
  // the source length; a word that ends before it starts, such as (2, 1), does not count as timed.
  const SnapCase cases[] = {
      {"range in a gap", two, 1.50, 1.90, {}, std::nullopt},
      {"both words", two, 1.10, 2.10, {}, std::pair{0.95, 2.38}},
      {"margins stop at neighbours", three, 1.50, 1.60, {}, std::pair{1.40, 1.85}},
      {"end touching a start is not a touch", two, 0.5, 1.00, {}, std::nullopt},
      {"start touching an end is not a touch", two, 1.40, 1.90, {}, std::nullopt},
      {"before all words", two, 0, 0.5, {}, std::nullopt},
      {"after all words", two, 2.5, 3, {}, std::nullopt},
      {"never below zero", {word(0.02, 0.5)}, 0, 0.3, {}, std::pair{0.0, 0.58}},
      {"overlapping previous word",
       {word(0.5, 1.2), word(1.0, 1.5)},
       1.3,
       1.4,
       {},
       std::pair{1.0, 1.58}},
      {"capped by the source", {word(1.5, 1.98)}, 1.6, 1.7, {50, 80, 2.0}, std::pair{1.45, 2.0}},
      {"negative lead counts as zero",
       two,
       1.1,
       1.2,
       {-20, 80, std::nullopt},
       std::pair{1.0, 1.48}},
      {"words out of order are sorted",
       {word(2.00, 2.30), word(1.00, 1.40)},
       1.10,
       2.10,
       {},
       std::pair{0.95, 2.38}},
      {"spacing and zero-length words are ignored",
       {word(1.00, 1.40), word(1.40, 2.00, "spacing"), word(1.5, 1.5), word(2.00, 2.30)},
       1.45,
       1.6,
       {},
       std::nullopt},
      {"no timed word: range itself",
       {word(0, 1, "spacing"), word(2, 1)},
       -0.5,
       12.0,
       {50, 80, 10.0},
       std::pair{0.0, 10.0}},
      {"no timed word, unrounded", {}, 0.12345, 1.23456, {}, std::pair{0.12345, 1.23456}},
      {"rounded to milliseconds",
       {word(1.00049, 1.2)},
       1.1,
       1.15,
       {0, 0.6, std::nullopt},
       std::pair{1.0, 1.201}},
  };
  for (const auto& c : cases) {
    const auto snapped = snap_range(c.words, c.start, c.end, c.options);
    // Fatal, because a result where none is expected would make the lines below read an empty
    // optional.
    ASSERT_EQ(snapped.has_value(), c.expected.has_value()) << c.name;
    if (snapped) {
      EXPECT_DOUBLE_EQ(snapped->start, c.expected->first) << c.name;
      EXPECT_DOUBLE_EQ(snapped->end, c.expected->second) << c.name;
    }
  }
}

TEST(RangeSnapTest, EqualStartsKeepListOrder) {
  // Two words starting together: which one counts as first and which as last follows the list.
  const auto short_word = word(1.0, 1.2);
  const auto long_word = word(1.0, 2.0);
  const std::vector<SnapWord> short_first = {short_word, long_word};
  const std::vector<SnapWord> long_first = {long_word, short_word};

  // 1.25 lies past the short word's end, so the long word is both first and last. The short word
  // before it ends at 1.2, inside the long one, which leaves no room for a lead: start 1.0, end
  // 2.0 + 0.08.
  auto snapped = snap_range(short_first, 1.25, 1.3, {});
  ASSERT_TRUE(snapped);
  EXPECT_DOUBLE_EQ(snapped->start, 1.0);
  EXPECT_DOUBLE_EQ(snapped->end, 2.08);

  // Now the long word has nothing before it and gets its lead, 1.0 - 0.05. The short word comes
  // last in the list and starts before 1.3, so it sets the end, 1.2 + 0.08, although it is over
  // before the range begins.
  snapped = snap_range(long_first, 1.25, 1.3, {});
  ASSERT_TRUE(snapped);
  EXPECT_DOUBLE_EQ(snapped->start, 0.95);
  EXPECT_DOUBLE_EQ(snapped->end, 1.28);
}

TEST(RangeSnapTest, CommandAnswersTheRangeOrNull) {
  const json words = json::array(
      {{{"text", "ก"}, {"start", 1.0}, {"end", 1.4}, {"type", "word"}},
       {{"text", "ข"}, {"start", 2.0}, {"end", 2.3}, {"type", "word"}, {"speaker", "A"}}});
  // Null options give the default margins: 1.0 - 0.05 and 2.3 + 0.08.
  auto answer = call_source_command(
      "media_snap_range", {{"words", words}, {"start", 1.1}, {"end", 2.1}, {"options", nullptr}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  EXPECT_EQ(answer.json, R"({"start":0.95,"end":2.38})");

  answer =
      call_source_command("media_snap_range", {{"words", words}, {"start", 1.5}, {"end", 1.9}});
  EXPECT_EQ(answer.json, "null");

  // An unknown option is ignored, and one left out keeps its default: the end would be 2.3 + 0.08
  // = 2.38, but the source length cuts it to 2.2.
  answer = call_source_command(
      "media_snap_range", {{"words", words},
                           {"start", 1.1},
                           {"end", 2.1},
                           {"options", {{"leadMs", 0}, {"sourceDuration", 2.2}, {"other", true}}}});
  EXPECT_EQ(answer.json, R"({"start":1.0,"end":2.2})");
}

TEST(RangeSnapTest, CommandRefusesWordsWithoutTheirRequiredFields) {
  // The word lacks its text. A missing speaker, as in the test above, is accepted.
  const auto answer = call_source_command(
      "media_snap_range",
      {{"words", json::array({{{"start", 1.0}, {"end", 1.4}, {"type", "word"}}})},
       {"start", 1.1},
       {"end", 2.1}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::rejected);
  // An argument that cannot be read is refused with a plain JSON string, not with an object
  // holding a code and a message.
  EXPECT_TRUE(json::parse(answer.json)
                  .get<std::string>()
                  .starts_with("invalid args `words` for command `media_snap_range`: "))
      << answer.json;
  // The empty word list is valid, so the text given for leadMs is what gets refused.
  const auto bad_options = call_source_command(
      "media_snap_range",
      {{"words", json::array()}, {"start", 0}, {"end", 1}, {"options", {{"leadMs", "fifty"}}}});
  ASSERT_EQ(bad_options.outcome, ReplyOutcome::rejected);
  EXPECT_TRUE(
      json::parse(bad_options.json).get<std::string>().starts_with("invalid args `options`"))
      << bad_options.json;
}

}  // namespace
}  // namespace zorvik::media
