/*
 * Checks how silences are found in audio and then used: filter output is parsed into spans, long
 * audio is cut into cloud chunks at those spans, and word edges are moved out of them. The
 * remaining tests cover the inputs of a local run, namely its language, its command line and the
 * memory it needs. All but the ffmpeg test work on literal values.
 */
#include "stt/silences.hpp"
#include "stt/local_run.hpp"
#include "stt/memory_check.hpp"
#include "stt/transcribe_job.hpp"

#include "core/scoped_temp_folder.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <future>

namespace zorvik::stt {
namespace {

class SilencesRun : public media::testing::MediaTest {};

TEST(SilencesTest, FilterLinesBecomeSpans) {
  // A second start replaces the open one, so 2.5 pairs with 3 and the end at 4 has no partner and
  // is dropped. The slightly negative start is clamped to 0. A start without a number opens
  // nothing, which drops the end at 9, and the start at 20 never closes.
  EXPECT_EQ(parse_silence_lines("[silencedetect @ 0x1] silence_start: 1\n"
                                "[silencedetect @ 0x1] silence_start: 2.5\n"
                                "[silencedetect @ 0x1] silence_end: 3 | silence_duration: 0.5\n"
                                "[silencedetect @ 0x1] silence_end: 4 | silence_duration: 1\n"
                                "[silencedetect @ 0x1] silence_start: -0.00213\n"
                                "[silencedetect @ 0x1] silence_end: 1.2 | silence_duration: 1.2\n"
                                "[silencedetect @ 0x1] silence_start:\n"
                                "[silencedetect @ 0x1] silence_end: 9 | silence_duration: 1\n"
                                "[silencedetect @ 0x1] silence_start: 20\n"),
            (std::vector<SilenceSpan>{{2.5, 3}, {0, 1.2}}));
}

// A second of silence between two of tone, heard through; then the same pass cancelled while its
// ffmpeg runs (a stand-in that hangs with a child of its own), which ends it, child included.
TEST_F(SilencesRun, AMissingFileOrACancelGivesNoSilences) {
  const auto audio = dir() / "gap.wav";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "aevalsrc=if(between(t\\,1\\,2)\\,0\\,sin(2*PI*440*t)):d=3:s=16000",
       "-c:a", "pcm_s16le", audio.string()});
  const auto heard = detect_silences(audio, core::CancelFlag());
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_NEAR(heard[0].start, 1, 0.05);
  EXPECT_NEAR(heard[0].end, 2, 0.05);
  EXPECT_TRUE(detect_silences(dir() / "missing.wav", core::CancelFlag()).empty());

  media::testing::FakeBehaviour hang;
  hang.mode = media::testing::FakeBehaviour::Mode::hang_with_child;
  fake().behave("ffmpeg", hang);
  core::CancelSource source;
  auto pass = std::async(std::launch::async, [&] { return detect_silences(audio, source.flag()); });
  // Cancelling before the child exists could end the pass without ever having a running process
  // group to stop.
  ASSERT_TRUE(fake().children_reach(1));
  source.set();
  EXPECT_TRUE(pass.get().empty());
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_FALSE(runs.empty());
  // The whole group is checked, since a surviving child would not show in the pid of ffmpeg alone.
  EXPECT_TRUE(media::testing::process_group_ends(runs.back().pid));
}

TEST(SilencesTest, CloudChunksAimAtThirtyMinutesAndEndInSilences) {
  EXPECT_EQ(plan_cloud_chunks(1980, {}), (std::vector<double>{0, 1980}));
  // A last piece may exceed the 1800 second aim: 2250 stays whole, while 2300 is split.
  EXPECT_EQ(plan_cloud_chunks(2250, {}), (std::vector<double>{0, 2250}));
  EXPECT_EQ(plan_cloud_chunks(2300, {}), (std::vector<double>{0, 1800, 2300}));
  // Equally near midpoints: the earlier silence wins; the next aim is 30 minutes later.
  const auto cuts = plan_cloud_chunks(5000, {{1740, 1760}, {1840, 1860}, {3540, 3560}});
  // Midpoints 1750 and 1850 both lie 50 from 1800. Taking 1750 moves the next aim to 3550, not
  // 3600.
  EXPECT_EQ(cuts, (std::vector<double>{0, 1750, 3550, 5000}));
  EXPECT_EQ(plan_cloud_chunks(2300, {{1900, 1940}}), (std::vector<double>{0, 1920, 2300}));
  // The midpoint 1920 above is 120 seconds from the aim and still accepted. Here it is 1920.001,
  // just too far, so the cut falls at 1800 exactly.
  EXPECT_EQ(plan_cloud_chunks(2300, {{1900, 1940.002}}), (std::vector<double>{0, 1800, 2300}));
}

TEST(LocalRunRulesTest, WordEdgesLeaveSilences) {
  std::vector<Word> words = {{.text = "a", .start = 1, .end = 2, .type = "word", .speaker = {}},
                             {.text = "b", .start = 1, .end = 2, .type = "word", .speaker = {}}};
  trim_words_at_silences(words, {{1.5, 3}});
  EXPECT_DOUBLE_EQ(words[0].end, 1.5);
  std::vector<Word> late = {{.text = "a", .start = 1, .end = 2, .type = "word", .speaker = {}}};
  // Moving the start to 1.97 would leave only 0.03 seconds of the word, so it stays at 1. The
  // shorter silence below leaves half a second and does move it.
  trim_words_at_silences(late, {{0.5, 1.97}});
  EXPECT_DOUBLE_EQ(late[0].start, 1);
  trim_words_at_silences(late, {{0.5, 1.5}});
  EXPECT_DOUBLE_EQ(late[0].start, 1.5);
}

TEST(LocalRunRulesTest, LanguageArgumentsAndCommandLine) {
  EXPECT_EQ(normalize_language(std::nullopt), "th");
  EXPECT_EQ(normalize_language(std::string(" EN ")), "en");
  EXPECT_EQ(normalize_language(std::string("auto")), std::nullopt);
  EXPECT_EQ(normalize_language(std::string("  ")), std::nullopt);
  // The edge values show in the result: no language becomes "-l auto" and 0 threads becomes "-t
  // 1".
  const WhisperRun run{.engine = "/e/whisper-cli",
                       .source = "env",
                       .backend = {},
                       .model = "/m.bin",
                       .audio = "/a.wav",
                       .output_base = "/s/whisper_raw",
                       .dtw_preset = "small",
                       .language = std::nullopt,
                       .prompt = "คำ",
                       .threads = 0,
                       .no_gpu = true};
  EXPECT_EQ(whisper_arguments(run),
            (std::vector<std::string>{"-m", "/m.bin", "-f", "/a.wav", "-l", "auto", "-t", "1",
                                      "-ojf", "-of", "/s/whisper_raw", "-pp", "-nfa", "-dtw",
                                      "small", "-ng", "--prompt", "คำ"}));
}

TEST(LocalRunRulesTest, TooLittleMemoryIsRefusedUpFront) {
  const std::uint64_t gib = 1ull << 30;
  // 1 GiB is about 1.07 GB, just under the 1.1 GB needed, which is roughly twice the model's size.
  // An unknown memory status, tested below, does not block the run.
  const auto refused = check_memory_for_model(574041195, MemoryStatus{gib, 8 * gib});
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "out_of_memory");
  EXPECT_NE(refused.error().message.find("ต้องใช้ราว 1.1 GB"), std::string::npos);
  EXPECT_TRUE(check_memory_for_model(574041195, MemoryStatus{4 * gib, 8 * gib}));
  EXPECT_TRUE(check_memory_for_model(574041195, std::nullopt));
  // With false, the commit figure is MemAvailable plus SwapFree, 2048 + 1024 = 3072 kB, and
  // CommitLimit plays no part. With true it is CommitLimit minus Committed_AS, 5000 - 4000 = 1000
  // kB.
  const auto status = memory_status_from(
      "MemTotal: 100 kB\nMemAvailable: 2048 kB\nSwapFree: 1024 kB\nCommitLimit: 5000 kB\n"
      "Committed_AS: 4000 kB\n",
      false);
  EXPECT_EQ(status->available_physical, 2048u * 1024);
  EXPECT_EQ(status->available_commit, 3072u * 1024);
  EXPECT_EQ(
      memory_status_from("CommitLimit: 5000 kB\nCommitted_AS: 4000 kB\nMemAvailable: 1 kB\n", true)
          ->available_commit,
      1000u * 1024);
}

}  // namespace
}  // namespace zorvik::stt
