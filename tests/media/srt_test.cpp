/*
 * Tests how subtitle cues become SRT text and how the media_write_srt command puts that text on
 * disk. The first tests call srt_time and build_srt directly, without files. The command tests go
 * through call_source_command and compare the JSON answer with what is in a temporary folder. A
 * path has to be recorded as the answer of a save dialog before the command may write there, so
 * these tests call picked first wherever a write should get past that check.
 */
#include "media/srt.hpp"

#include "core/dialog_paths.hpp"
#include "core/scoped_temp_folder.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <fstream>
#include <sstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using commands::ReplyOutcome;
using nlohmann::json;
using testing::call_source_command;

// Binary mode keeps the CR LF pairs that the tests compare. A file that cannot be opened reads as
// an empty string, so emptiness alone does not prove that it exists.
std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(SrtTest, TimesAreRoundedToMillisecondsAndNeverNegative) {
  // 59.9996 s is 59999.6 ms, which rounds to 60000 and has to carry into the minutes. Hours grow
  // past two digits, as 360000 s shows. Negative values and NaN become zero, and 1e300 stops at
  // the largest 64-bit count, 18446744073709551615 ms.
  const std::pair<double, const char*> cases[] = {
      {0, "00:00:00,000"},
      {-0.4, "00:00:00,000"},
      {2.5, "00:00:02,500"},
      {3661.25, "01:01:01,250"},
      {59.9996, "00:01:00,000"},
      {360000, "100:00:00,000"},
      {std::nan(""), "00:00:00,000"},
      {1e300, "5124095576030:25:51,615"},
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(srt_time(seconds), text) << seconds;
  }
}

TEST(SrtTest, CuesAreSortedNumberedAndTheirLinesCleaned) {
  // Three of the six cues are dropped: one has no length, one holds only blanks, and one has an
  // end that is not finite. Numbers are given after dropping and sorting, so the output runs from
  // 1 to 3 without gaps.
  const std::vector<SrtCue> cues = {
      {5.0, 6.0, "later"},
      {0, 2.5, "alpha\nbeta"},
      {1.0, 1.0, "ends where it starts"},
      {3.0, 4.0, " \n \n"},
      {2.0, 3.0, " first line \r\n\r\n  second "},
      {7.0, std::nan(""), "not finite"},
  };
  EXPECT_EQ(build_srt(cues),
            "1\r\n00:00:00,000 --> 00:00:02,500\r\nalpha\r\nbeta\r\n\r\n"
            "2\r\n00:00:02,000 --> 00:00:03,000\r\nfirst line\r\nsecond\r\n\r\n"
            "3\r\n00:00:05,000 --> 00:00:06,000\r\nlater\r\n\r\n");
  EXPECT_EQ(build_srt({}), "");
}

TEST(SrtTest, EqualStartsKeepTheirGivenOrder) {
  // "b" and "a" both start at 1 and must stay as given, which needs a stable sort; comparing the
  // texts would put "a" first.
  const std::vector<SrtCue> cues = {{1, 2, "b"}, {1, 3, "a"}, {0.5, 1, "first"}};
  EXPECT_EQ(build_srt(cues),
            "1\r\n00:00:00,500 --> 00:00:01,000\r\nfirst\r\n\r\n"
            "2\r\n00:00:01,000 --> 00:00:02,000\r\nb\r\n\r\n"
            "3\r\n00:00:01,000 --> 00:00:03,000\r\na\r\n\r\n");
}

// What a save dialog of this run returned, as the shell records it.
void picked(std::initializer_list<fs::path> paths) {
  std::vector<std::string> texts;
  for (const auto& path : paths) {
    texts.push_back(path.string());
  }
  // The kind matters: a path recorded as opened does not permit writing, as the refusal test below
  // checks.
  core::record_dialog_paths(texts, core::DialogKind::saved);
}

TEST(SrtTest, CommandWritesTheFileAndAnswersNull) {
  const zorvik::testing::ScopedTempFolder temp;
  // The upper-case extension shows that the .srt check ignores case.
  const auto out = temp.path() / "subs.SRT";
  const auto empty = temp.path() / "empty.srt";
  picked({out, empty});
  // The cue carries an extra "speaker" key, which must be ignored rather than refused.
  const auto answer = call_source_command(
      "media_write_srt",
      {{"cues",
        json::array(
            {{{"start", 0}, {"end", 2.5}, {"text", "alpha\nbeta"}, {"speaker", "ignored"}}})},
       {"outPath", out.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(read_bytes(out), "1\r\n00:00:00,000 --> 00:00:02,500\r\nalpha\r\nbeta\r\n\r\n");

  // An empty list still writes the file, empty.
  EXPECT_EQ(
      call_source_command("media_write_srt", {{"cues", json::array()}, {"outPath", empty.string()}})
          .json,
      "null");
  EXPECT_TRUE(fs::exists(empty));
  EXPECT_EQ(fs::file_size(empty), 0u);
}

TEST(SrtTest, CommandRefusesBadPathsAndReportsWriteFailures) {
  const zorvik::testing::ScopedTempFolder temp;
  const json bad_path = {{"code", "invalid_request"},
                         {"message", "ไฟล์ซับไตเติลต้องเป็น path เต็มที่ลงท้ายด้วย .srt"}};
  // A relative path, a wrong extension and no extension. None of them was picked either, yet the
  // answer is about the form of the path, so that check comes before the one for a pick.
  for (const std::string& out : {std::string("clip.srt"), (temp.path() / "clip.txt").string(),
                                 (temp.path() / "clip").string()}) {
    const auto answer =
        call_source_command("media_write_srt", {{"cues", json::array()}, {"outPath", out}});
    ASSERT_EQ(answer.outcome, ReplyOutcome::rejected) << out;
    EXPECT_EQ(json::parse(answer.json), bad_path) << out;
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));

  // Only where a save dialog answered: another absolute .srt path, a file picked in an open
  // dialog and a path that only looks like a pick (another spelling of a picked folder's file)
  // are refused, and nothing is written.
  picked({temp.path() / "chosen" / "a.srt"});
  core::record_dialog_paths(std::vector<std::string>{(temp.path() / "opened.srt").string()},
                            core::DialogKind::opened);
  const json not_picked = {{"code", "invalid_request"},
                           {"message", "บันทึกไฟล์ซับไตเติลได้เฉพาะที่ที่เลือกในหน้าต่างบันทึก"}};
  for (const fs::path& out :
       {temp.path() / "other.srt", temp.path() / "opened.srt", temp.path() / "chosen" / "b.srt"}) {
    const auto refused =
        call_source_command("media_write_srt", {{"cues", json::array()}, {"outPath", out}});
    ASSERT_EQ(refused.outcome, ReplyOutcome::rejected) << out;
    EXPECT_EQ(json::parse(refused.json), not_picked) << out;
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));

  // This path has the right form and was picked, so it passes both checks and fails only when
  // written, because its folder does not exist. The command does not create the folder, and the
  // detail carries the system's own error text.
  const auto absent = temp.path() / "absent" / "a.srt";
  picked({absent});
  const auto answer = call_source_command("media_write_srt",
                                          {{"cues", json::array()}, {"outPath", absent.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::rejected);
  const auto error = json::parse(answer.json);
  EXPECT_EQ(error["code"], "io");
  EXPECT_EQ(error["message"], "บันทึกไฟล์ซับไตเติล ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  EXPECT_EQ(error["detail"], "No such file or directory");
}

TEST(SrtTest, CuesThatDoNotDecodeAreArgumentErrors) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto out = (temp.path() / "a.srt").string();
  // The path is picked so that the cue is the only thing left to refuse.
  picked({out});
  // The first cue lacks "start"; the second gives it as the string "0", which is not converted to
  // a number.
  for (const json& cue :
       {json{{"end", 1}, {"text", "x"}}, json{{"start", "0"}, {"end", 1}, {"text", "x"}}}) {
    const auto answer =
        call_source_command("media_write_srt", {{"cues", json::array({cue})}, {"outPath", out}});
    ASSERT_EQ(answer.outcome, ReplyOutcome::rejected);
    // This kind of rejection is a plain JSON string, not an object with a code. Only its beginning
    // is compared, since the rest depends on what failed to decode.
    EXPECT_TRUE(json::parse(answer.json)
                    .get<std::string>()
                    .starts_with("invalid args `cues` for command `media_write_srt`: "))
        << answer.json;
  }
  EXPECT_FALSE(fs::exists(out));
}

}  // namespace
}  // namespace zorvik::media
