/*
 * Checks the text handling around a clip download, feeding literal strings in and comparing the
 * results. parse_downloader_line turns one line of tool output into an event;
 * handle_downloader_event applies that event to a DownloadTracker and the last file name, and
 * reports through a sink. When a download fails, classify_downloader_failure maps the collected
 * output to an error code. The remaining tests cover file names, the clip's info JSON and the
 * version check for one tool option.
 */
#include "linkimport/clip_downloader.hpp"
#include "linkimport/download_progress.hpp"
#include "linkimport/downloader_failure.hpp"
#include "linkimport/test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zorvik::linkimport {
namespace {

using testing::ProgressReport;

// One line of the output decides the code: an "ERROR:" line if there is one, even when a warning
// follows it, otherwise the last line, as in the "Read timed out" case.
TEST(ClassifyDownloaderFailure, PicksTheKeyLineAndTheFirstMatchingRow) {
  // The first three texts all contain "Sign in", so the order of the rows matters: the
  // private-video row has to match before a more general sign-in row does.
  const std::pair<std::string, std::string> cases[] = {
      {"ERROR: [youtube] x: Private video. Sign in if you've been granted access", "private"},
      {"ERROR: [youtube] x: Sign in to confirm you're not a bot", "bot_check"},
      {"ERROR: [youtube] x: Sign in to confirm your age", "login_required"},
      {"ERROR: first: HTTP Error 429: Too Many Requests\nWARNING: later warning", "rate_limited"},
      {"ERROR: unable to download: HTTP Error 404: Not Found", "unavailable"},
      {"something odd\nstill odd: Read timed out", "network"},
      {"ERROR: Postprocessing: ffmpeg exited with code 1", "ffmpeg_failed"},
      {"ERROR: Unsupported URL: https://example.com/", "unsupported_url"},
      {"ERROR: [Errno 28] No space left on device", "disk_full"},
  };
  for (const auto& [text, code] : cases) {
    EXPECT_STREQ(classify_downloader_failure(text).code, code.c_str()) << text;
  }
  // Only "ERROR:" in this case gets the preference: the lower-case line is not the key line.
  const auto lower = classify_downloader_failure("error: video unavailable\nHTTP Error 429");
  // Without a preferred line the last one is used, so the 429 wins over "video unavailable".
  EXPECT_STREQ(lower.code, "rate_limited");
}

TEST(ClassifyDownloaderFailure, FallsBackWithTheTailAsDetail) {
  const auto odd = classify_downloader_failure("nothing we know\n");
  EXPECT_STREQ(odd.code, "download_failed");
  EXPECT_EQ(odd.message,
            "ดาวน์โหลดคลิปจากลิงก์ไม่สำเร็จ ลองใหม่อีกครั้ง ถ้ายังไม่ได้ให้ดาวน์โหลดไฟล์เองแล้วลากมาวาง");
  EXPECT_EQ(odd.detail, "nothing we know\n");
  // Empty output gives no detail at all, not an empty string.
  EXPECT_EQ(classify_downloader_failure("").detail, std::nullopt);

  std::string thai;
  // Each of these letters takes three bytes in UTF-8. The detail keeps 4,000 characters, which is
  // 12,000 bytes, so the limit counts characters and does not split one.
  for (int i = 0; i < 5000; ++i) {
    thai += "ก";
  }
  const auto long_text = classify_downloader_failure(thai);
  EXPECT_EQ(long_text.detail->size(), 4000u * 3);
}

TEST(ParseDownloaderLine, ReadsEachLineForm) {
  // The values after the status are downloaded bytes, total, estimated total, a fourth number and
  // the format id.
  const auto progress = parse_downloader_line("ZVPROG downloading 5000000 10000000 NA 1234.5 18");
  ASSERT_TRUE(progress);
  const auto& event = std::get<DownloadProgressEvent>(*progress);
  EXPECT_EQ(event.downloaded, 5'000'000u);
  EXPECT_EQ(event.total, 10'000'000u);
  EXPECT_TRUE(event.total_known);
  EXPECT_EQ(event.format_id, "18");

  // The total is NA, so the estimate 2000.9 is used and cut to 2000, as 10.7 is cut to 10. The
  // fifth value is absent, which leaves the format id empty. A line with only three values is
  // refused.
  const auto estimated = parse_downloader_line("ZVPROG downloading 10.7 NA 2000.9 NA");
  ASSERT_TRUE(estimated);
  EXPECT_EQ(std::get<DownloadProgressEvent>(*estimated).total, 2000u);
  EXPECT_EQ(std::get<DownloadProgressEvent>(*estimated).downloaded, 10u);
  EXPECT_EQ(std::get<DownloadProgressEvent>(*estimated).format_id, "");
  EXPECT_FALSE(parse_downloader_line("ZVPROG downloading 1 2 3"));

  // The tool's own progress lines are understood too: 10 MiB is 10 x 1,048,576 = 10,485,760 bytes,
  // and 50 percent of that is 5,242,880.
  const auto tool_line = parse_downloader_line("[download]  50.0% of ~ 10.00MiB at 1.00MiB/s");
  ASSERT_TRUE(tool_line);
  EXPECT_EQ(std::get<DownloadProgressEvent>(*tool_line).total, 10'485'760u);
  EXPECT_EQ(std::get<DownloadProgressEvent>(*tool_line).downloaded, 5'242'880u);
  EXPECT_FALSE(parse_downloader_line("[download]  50.0% of 10.00TiB"));

  const auto merger = parse_downloader_line("[Merger] Merging formats into \"x.mp4\"");
  ASSERT_TRUE(merger);
  EXPECT_EQ(std::get<PostProcessEvent>(*merger).name, "Merger");
  // The path is the rest of the line, so blanks inside it survive. NA or nothing after the marker
  // gives no event.
  EXPECT_EQ(std::get<FinalFileEvent>(*parse_downloader_line("ZVFILE /a/b c.mp4")).path,
            "/a/b c.mp4");
  EXPECT_FALSE(parse_downloader_line("ZVFILE NA"));
  EXPECT_FALSE(parse_downloader_line("ZVFILE "));
}

// Units with an "i" count in 1024s and the others in 1000s: 1.5 KiB is 1,536 and 2 kB is 2,000. A
// bare number, a negative one and TiB are refused.
TEST(ParseSizeText, UnitsAndRefusals) {
  EXPECT_EQ(parse_size_text("~1.5KiB"), 1536u);
  EXPECT_EQ(parse_size_text("2kB"), 2000u);
  EXPECT_EQ(parse_size_text("3 GB"), 3'000'000'000u);
  EXPECT_FALSE(parse_size_text("12"));
  EXPECT_FALSE(parse_size_text("1TiB"));
  EXPECT_FALSE(parse_size_text("-1MB"));
}

TEST(DownloadTracker, FractionsSumsAndReports) {
  std::vector<ProgressReport> reports;
  const ClipProgressSink sink = [&](std::string_view phase, double fraction,
                                    std::optional<std::string> message) {
    reports.push_back({std::string(phase), fraction, std::move(message)});
  };
  // An expected size of 0 means unknown, so the total comes from the progress line.
  DownloadTracker one({{"18", 0}});
  std::optional<std::string> last_file;
  handle_downloader_event(*parse_downloader_line("ZVPROG downloading 5000000 10000000 NA 1 18"),
                          one, last_file, sink);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].phase, "download");
  // Half of the bytes is reported as 0.49, not as the raw 0.5.
  EXPECT_DOUBLE_EQ(reports[0].fraction, 0.49);
  EXPECT_EQ(reports[0].message, "กำลังดาวน์โหลด 5.0 / 10.0 MB");
  // A second line right after is throttled; "finished" always gets through.
  handle_downloader_event(*parse_downloader_line("ZVPROG downloading 6000000 10000000 NA 1 18"),
                          one, last_file, sink);
  EXPECT_EQ(reports.size(), 1u);
  handle_downloader_event(*parse_downloader_line("ZVPROG finished 10000000 10000000 NA 1 18"), one,
                          last_file, sink);
  EXPECT_EQ(reports.size(), 2u);

  // Stream 140 has not started, yet its expected 5,000,000 bytes already count in the total, which
  // keeps the fraction from jumping back when it begins: 15 of 35 million.
  DownloadTracker two({{"137", 30'000'000}, {"140", 5'000'000}});
  two.record("137", 15'000'000, 30'000'000, true);
  EXPECT_EQ(two.sums().total, 35'000'000u);
  EXPECT_DOUBLE_EQ(two.overall_fraction(), 15.0 / 35.0);

  // The size of "a" is unknown, so bytes cannot be compared across streams. Each stream weighs the
  // same instead: (0 + 0.5) / 2 = 0.25.
  DownloadTracker unknown({{"a", 0}, {"b", 100}});
  unknown.record("b", 50, 100, true);
  EXPECT_DOUBLE_EQ(unknown.overall_fraction(), 0.25);

  // Without a format id, entries are told apart by their progress. Going from 10 to 20 of 100
  // updates "#0"; the drop to 5 of 50 is taken as a new stream and opens "#1".
  DownloadTracker anonymous({});
  anonymous.record("NA", 10, 100, true);
  anonymous.record("NA", 20, 100, true);
  anonymous.record("NA", 5, 50, true);
  ASSERT_EQ(anonymous.entries().size(), 2u);
  EXPECT_EQ(anonymous.entries()[0].key, "#0");
  EXPECT_EQ(anonymous.entries()[0].downloaded, 20u);
  EXPECT_EQ(anonymous.entries()[1].key, "#1");
}

TEST(HandleDownloaderEvent, MergePhaseOnlyForStartedMergeSteps) {
  int merges = 0;
  const ClipProgressSink sink = [&](std::string_view phase, double, std::optional<std::string>) {
    merges += phase == "merge" ? 1 : 0;
  };
  // These five lines give three merge reports. None of them names a final file, so last_file keeps
  // the value it had.
  DownloadTracker tracker({});
  std::optional<std::string> last_file = "kept";
  for (const char* line :
       {"ZVPROG post started FixupM3u8", "ZVPROG post started FFmpegMerger",
        "ZVPROG post finished Merger", "ZVPROG post started MergerX", "[Merger] Merging"}) {
    handle_downloader_event(*parse_downloader_line(line), tracker, last_file, sink);
  }
  EXPECT_EQ(merges, 3);
  EXPECT_EQ(last_file, "kept");
}

TEST(SafeFileStem, SeparatorsReservedNamesAndLength) {
  // Forbidden characters become blanks, and runs of blanks shrink to one. Device names are matched
  // in either case, but COM10 is not one of them. Trailing dots are stripped once and blanks
  // trimmed after that, so "a.. ." ends as "a..". The last literal is split because "\x02b" would
  // be read as a single hex escape.
  const std::pair<std::string, std::string> cases[] = {
      {"My trip: day 1/2", "My trip day 1 2"},
      {"CON", "clip"},
      {"com1", "clip"},
      {"COM10", "COM10"},
      {"?*//", "clip"},
      {"  name... ", "name"},
      {"a.. .", "a.."},
      {"ทริป\u00a0เชียงใหม่", "ทริป เชียงใหม่"},
      {"a\x01\x02"
       "b",
       "a b"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(safe_file_stem(text, 60), expected) << text;
  }
  EXPECT_EQ(safe_file_stem(std::string(50, 'x'), 40), std::string(40, 'x'));
  ClipInfo info;
  info.title = "My trip: day 1/2";
  info.id = "abc123";
  // The id in brackets keeps two clips with the same title apart.
  EXPECT_EQ(clip_file_stem(info), "My trip day 1 2 [abc123]");
  // Only the last extension counts, in either case, so an unfinished ".part" file is not taken for
  // media.
  EXPECT_TRUE(has_media_extension("a.MP4"));
  EXPECT_FALSE(has_media_extension("a.mp4.part"));
  EXPECT_FALSE(has_media_extension("mp4"));
}

TEST(ReadClipInfo, RefusesPlaylistsAndLivesAndFillsTheRest) {
  EXPECT_STREQ(read_clip_info(R"({"_type":"playlist"})").error().code, "playlist");
  EXPECT_STREQ(read_clip_info(R"({"_type":"multi_video"})").error().code, "playlist");
  EXPECT_STREQ(read_clip_info(R"({"is_live":true})").error().code, "live");
  // The status is trimmed before it is compared. A stream that has ended, "was_live", is an
  // ordinary clip.
  EXPECT_STREQ(read_clip_info(R"({"live_status":" is_upcoming "})").error().code, "live");
  EXPECT_TRUE(read_clip_info(R"({"live_status":"was_live"})"));
  const auto broken = read_clip_info("not json");
  ASSERT_FALSE(broken);
  EXPECT_STREQ(broken.error().code, "download_failed");
  EXPECT_TRUE(broken.error().detail);

  // Each field here exercises a fallback: a blank title gives way to fulltitle, extractor stands
  // in for extractor_key, original_url for webpage_url and channel for uploader. A negative
  // duration becomes 0. Sizes may be written as floats, and a null filesize falls back to
  // filesize_approx, 2.0e8 = 200,000,000.
  const auto info = read_clip_info(R"({"id":" v1 ","title":"  ","fulltitle":"Full",
      "extractor":"youtube","original_url":"https://y/1","channel":"Ch","duration":-3,
      "requested_formats":[{"format_id":"137","filesize":1e9},
                           {"format_id":"140","filesize":null,"filesize_approx":2.0e8}]})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->id, "v1");
  EXPECT_EQ(info->title, "Full");
  EXPECT_EQ(info->extractor, "youtube");
  EXPECT_EQ(info->webpage_url, "https://y/1");
  EXPECT_EQ(info->uploader, "Ch");
  EXPECT_EQ(info->license, std::nullopt);
  EXPECT_EQ(info->duration, 0);
  ASSERT_EQ(info->formats.size(), 2u);
  EXPECT_EQ(info->formats[0].expected_size, 1'000'000'000u);
  EXPECT_EQ(info->formats[1].expected_size, 200'000'000u);

  // Valid JSON that is not an object is still accepted and yields the defaults, including one
  // format with an empty id.
  const auto bare = read_clip_info("[]");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->id, "clip");
  EXPECT_EQ(bare->title, "clip");
  ASSERT_EQ(bare->formats.size(), 1u);
  EXPECT_EQ(bare->formats[0].format_id, "");
}

// The option is taken as known from some version after 2025.10.22 and no later than 2025.11.12. An
// extra fourth part does no harm, and text that is not a version counts as too old.
TEST(JsRuntimes, OnlyForToolsThatKnowTheOption) {
  EXPECT_FALSE(version_supports_js_runtimes("2023.03.04"));
  EXPECT_FALSE(version_supports_js_runtimes("2025.10.22"));
  EXPECT_TRUE(version_supports_js_runtimes("2025.11.12"));
  EXPECT_TRUE(version_supports_js_runtimes("2026.08.19.1"));
  EXPECT_FALSE(version_supports_js_runtimes(""));
  EXPECT_FALSE(version_supports_js_runtimes("nightly"));
}

}  // namespace
}  // namespace zorvik::linkimport
