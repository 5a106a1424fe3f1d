// Transcribed words mapped onto the edited timeline: ranges of one source, words cut at range
// edges, sources without a transcript, and the reply's shape.
#include "render/timeline_words.hpp"

#include "core/scoped_temp_folder.hpp"
#include "media/source_manifest.hpp"
#include "stt/transcript.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

// Builds small projects on disk, maps an edit's ranges through timeline_words and checks the words
// that come back. import_source must run first, because the call reads the manifest and transcript
// it leaves in the project folder. Ranges are laid end to end: a word's timeline time is the
// summed length of the earlier ranges plus its distance from its own range's start. The media
// files are not created; the manifest's original path ties an edit source to its transcript.
stt::Word word(std::string text, double start, double end, std::string type = "word",
               std::optional<std::string> speaker = std::nullopt) {
  return stt::Word{.text = std::move(text),
                   .start = start,
                   .end = end,
                   .type = std::move(type),
                   .speaker = std::move(speaker)};
}

// An imported source at `original` with `words` as its transcript (none: no transcript).
void import_source(const fs::path& project, const std::string& hash, const fs::path& original,
                   std::optional<std::vector<stt::Word>> words) {
  media::Manifest manifest;
  manifest.hash = hash;
  manifest.original_path = original.string();
  const auto folder = media::media_source_dir(project, hash);
  fs::create_directories(folder);
  // A failed write ends this helper only, not the calling test, since ASSERT_TRUE returns from the
  // function it stands in. That also requires the helper to return void.
  ASSERT_TRUE(media::write_source_manifest(folder, manifest).has_value());
  if (words) {
    stt::Transcript transcript;
    transcript.words = std::move(*words);
    // The stream is a temporary, so it flushes and closes at the semicolon and the transcript is
    // on disk before timeline_words reads it.
    std::ofstream(folder / "transcript.json") << stt::transcript_json_text(transcript);
  }
}

Range range_of(std::string source, double start, double end) {
  Range range;
  range.source = std::move(source);
  range.start = start;
  range.end = end;
  return range;
}

TEST(TimelineWords, WordsOfKeptRangesOnTheJoinedTimeline) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path project = temp.path() / "project";
  import_source(project, "0123456789abcdef0123456789abcdef", "/media/talk.mp4",
                std::vector<stt::Word>{
                    word("ก่อน", 9.0, 10.0),  // ends exactly at the first range's start
                    word("สวัสดี", 11.5, 12.4, "word", "speaker_0"),
                    word(" ", 12.4, 12.5, "spacing"),  // never listed
                    word("ครับ", 12.0, 12.3),           // starts exactly at the range's end
                    word("ท้าย", 30.9, 31.2),
                });
  // Imported, but never transcribed: its range still takes its time.
  import_source(project, "fedcba9876543210fedcba9876543210", "/media/broll.mp4", std::nullopt);

  Edl edl;
  edl.sources = {{"s1", "/media/talk.mp4"}, {"s2", "/media/broll.mp4"}, {"s3", "missing.mp4"}};
  // These ranges begin at 0, 2, 2.5 and 3.5 on the timeline; s3 matches no import, yet its second
  // still counts. The last word starts at 3.5 + (30.9 - 30) = 4.4, and its end is cut from 31.2 to
  // 31, giving 4.5.
  edl.ranges = {range_of("s1", 10, 12), range_of("s2", 0, 0.5), range_of("s3", 0, 1),
                range_of("s1", 30, 31)};
  const auto words = timeline_words(edl, project);
  // range_index is the position in edl.ranges, counting ranges that gave no words, so the second
  // word has 3 and not 1.
  EXPECT_EQ(words, (std::vector<TimelineWord>{
                       {.text = "สวัสดี",
                        .start = 1.5,
                        .end = 2.0,
                        .type = "word",
                        .speaker = "speaker_0",
                        .source = "s1",
                        .range_index = 0},
                       {.text = "ท้าย",
                        .start = 4.4,
                        .end = 4.5,
                        .type = "word",
                        .speaker = std::nullopt,
                        .source = "s1",
                        .range_index = 3},
                   }));
  // Compares the exact text, so key order, the camel-case rangeIndex and an explicit null speaker
  // all matter. In doubles 30.9 - 30 falls just short of 0.9, so printing 4.4 depends on rounded
  // times.
  EXPECT_EQ(core::record::write(words).dump(),
            R"([{"text":"สวัสดี","start":1.5,"end":2.0,"type":"word","speaker":"speaker_0",)"
            R"("source":"s1","rangeIndex":0},{"text":"ท้าย","start":4.4,"end":4.5,"type":"word",)"
            R"("speaker":null,"source":"s1","rangeIndex":3}])");

  edl.ranges.clear();
  EXPECT_TRUE(timeline_words(edl, project).empty());
}

TEST(TimelineWords, ASourceUsedTwiceGivesItsWordsOncePerRange) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path project = temp.path() / "project";
  // Not in time order: c comes before a in the source. Within a range the result keeps the
  // transcript's order, so a at 1.5 precedes c at 0.0.
  import_source(project, "0123456789abcdef0123456789abcdef", project / "talk.mp4",
                std::vector<stt::Word>{word("a", 11.5, 12.4), word("b", 30.9, 31.2),
                                       word("c", 10.0004, 10.0006)});
  Edl edl;
  edl.sources = {{"s1", "talk.mp4"}};  // relative to the project
  // They begin at 0, 2 and 3. The first and third each hold a and c, the second holds b: five
  // words.
  edl.ranges = {range_of("s1", 10, 12), range_of("s1", 30, 31), range_of("s1", 10, 12)};
  const auto words = timeline_words(edl, project);
  ASSERT_EQ(words.size(), 5u);
  EXPECT_EQ(words[0].text, "a");
  EXPECT_DOUBLE_EQ(words[0].start, 1.5);
  EXPECT_DOUBLE_EQ(words[0].end, 2.0);
  // Rounded to the millisecond, half away from zero.
  EXPECT_EQ(words[1].text, "c");
  // c lies 0.0004 to 0.0006 s into its range; each end is rounded by itself, to 0 and 0.001.
  EXPECT_DOUBLE_EQ(words[1].start, 0.0);
  EXPECT_DOUBLE_EQ(words[1].end, 0.001);
  EXPECT_EQ(words[2].text, "b");
  EXPECT_DOUBLE_EQ(words[2].start, 2.9);
  EXPECT_DOUBLE_EQ(words[2].end, 3.0);
  EXPECT_EQ(words[2].range_index, 1u);
  EXPECT_EQ(words[3].range_index, 2u);
  // The repeated range starts at 3, so a lands at 3 + 1.5.
  EXPECT_DOUBLE_EQ(words[3].start, 4.5);
}

}  // namespace
}  // namespace zorvik::render
