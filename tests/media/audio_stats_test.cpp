// Audio statistics: the summary parser on ffmpeg's own texts and a real pass compared with
// ffmpeg's ebur128 on the same file.
#include "media/audio_stats.hpp"
#include "analysis_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// Holds decoys on purpose. A second "I:" line with -99.0 stands under the loudness range and must
// not replace -16.2, and the astats peak of -0.5 must not be taken for the true peak of -0.3.
constexpr std::string_view kSummary = R"([Parsed_ebur128_0 @ 0x55d] Summary:

  Integrated loudness:
    I:         -16.2 LUFS
    Threshold: -26.4 LUFS

  Loudness range:
    LRA:         0.0 LU
    I:         -99.0 LUFS
    Threshold:   0.0 LUFS

  True peak:
    Peak:       -0.3 dBFS
[Parsed_astats_1 @ 0x55e] Overall
[Parsed_astats_1 @ 0x55e] Peak level dB: -0.500000
[Parsed_astats_1 @ 0x55e] Flat factor: 0.000000
[Parsed_astats_1 @ 0x55e] Noise floor dB: -71.215463
)";

TEST(AudioStatsTest, SummaryValuesAreRead) {
  const auto stats = parse_audio_stats(kSummary);
  EXPECT_EQ(stats.lufs, -16.2);
  EXPECT_EQ(stats.true_peak, -0.3);
  EXPECT_EQ(stats.noise_floor, -71.215463);
  EXPECT_EQ(stats.flat_factor, 0.0);
  EXPECT_EQ(core::record::write(stats).dump(),
            R"({"lufs":-16.2,"truePeak":-0.3,"noiseFloor":-71.215463,"flatFactor":0.0})");
}

TEST(AudioStatsTest, SilenceMissingSummaryAndUnreadableNumbers) {
  // Each replace depends on its text being present in kSummary: if find returned npos, replace
  // would throw. The new text may differ in length from the old, as with "-inf" over the ten
  // characters of the noise floor.
  std::string silent(kSummary);
  silent.replace(silent.find("-16.2"), 5, "-70.0");
  silent.replace(silent.find("-0.3 dBFS"), 4, "-inf");
  silent.replace(silent.find("-71.215463"), 10, "-inf");
  const auto stats = parse_audio_stats(silent);
  EXPECT_EQ(stats.lufs, std::nullopt);
  EXPECT_EQ(stats.true_peak, std::nullopt);
  EXPECT_EQ(stats.noise_floor, std::nullopt);
  EXPECT_EQ(core::record::write(stats).dump(),
            R"({"lufs":null,"truePeak":null,"noiseFloor":null,"flatFactor":0.0})");

  // Pins the edge of silence: -69.0 still reads as null, while -68.9 is kept as a measurement.
  std::string boundary(kSummary);
  boundary.replace(boundary.find("-16.2"), 5, "-69.0");
  EXPECT_EQ(parse_audio_stats(boundary).lufs, std::nullopt);
  boundary.replace(boundary.find("-69.0"), 5, "-68.9");
  EXPECT_EQ(parse_audio_stats(boundary).lufs, -68.9);

  // The tail kept no summary header: loudness and peak stay null, astats is still read.
  const std::string tail(kSummary.substr(kSummary.find("  Integrated")));
  // The tail still has the lines with -16.2 and -0.3; only the text up to the "Summary:" header is
  // gone. Without that header the parser must not trust them.
  const auto cut = parse_audio_stats(tail);
  EXPECT_EQ(cut.lufs, std::nullopt);
  EXPECT_EQ(cut.true_peak, std::nullopt);
  EXPECT_EQ(cut.noise_floor, -71.215463);

  // Leading blanks and a trailing unit are accepted around a number; "nan" and text without a
  // number give no value.
  EXPECT_EQ(parse_stat_number("  -12.5 LUFS"), -12.5);
  EXPECT_EQ(parse_stat_number("nan"), std::nullopt);
  EXPECT_EQ(parse_stat_number("LUFS"), std::nullopt);
  // The first two results fit 15 seconds plus half the duration: 15 + 30 = 45 and 15 + 105 = 120.
  // A negative duration gets 75, which the same sum gives for 120 seconds.
  EXPECT_EQ(audio_stats_limit(60), std::chrono::seconds(45));
  EXPECT_EQ(audio_stats_limit(210), std::chrono::seconds(120));
  EXPECT_EQ(audio_stats_limit(-1), std::chrono::seconds(75));
}

// ffmpeg's own ebur128 reading of the integrated loudness of `file`.
double reference_lufs(const fs::path& file) {
  // ffmpeg writes its log to stderr while popen hands over stdout only, hence the 2>&1. The path
  // is quoted because popen runs the command through a shell.
  const std::string command = testing::real_ffmpeg().string() + " -hide_banner -nostdin -i '" +
                              file.string() + "' -af ebur128 -f null - 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[4096];
  // If popen failed, the loop is skipped, the output stays empty and the search below reports the
  // failure.
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    output += buffer;
  }
  if (pipe != nullptr) {
    ::pclose(pipe);
  }
  std::smatch match;
  // Anchored on the heading because ebur128 also logs running "I:" values during the pass; \s*
  // steps over the line break between heading and value.
  const std::regex summary(R"(Integrated loudness:\s*I:\s*(-?[0-9.]+) LUFS)");
  if (!std::regex_search(output, match, summary)) {
    ADD_FAILURE() << output;
    return 0;
  }
  return std::stod(match[1]);
}

class AudioStatsFileTest : public testing::MediaTest {};

TEST_F(AudioStatsFileTest, MeasuredLoudnessMatchesFfmpegAndSilenceGivesNulls) {
  const auto tone = testing::make_wav(dir() / "tone.wav", 2.0);
  auto stats = measure_audio_stats(tone, std::chrono::seconds(60), core::CancelFlag());
  ASSERT_TRUE(stats) << stats.error().message;
  ASSERT_TRUE(stats->lufs);
  EXPECT_NEAR(*stats->lufs, reference_lufs(tone), 0.2);
  EXPECT_TRUE(stats->true_peak);
  EXPECT_TRUE(stats->flat_factor);
  // ffmpeg 5.1 refuses framelog=quiet, so the pass must ask for the summary another way.
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_FALSE(runs.empty());
  const auto& args = runs.back().args;
  // The filter text is the argument right after -af. Both asserts are needed before filter[1] is
  // read, since that is the element behind the iterator.
  const auto filter = std::find(args.begin(), args.end(), "-af");
  ASSERT_NE(filter, args.end());
  ASSERT_NE(filter + 1, args.end());
  EXPECT_NE(filter[1].find("framelog=verbose"), std::string::npos);

  const auto silent = dir() / "silent.wav";
  // anullsrc produces digital silence, so all three level values must come out as null although
  // the pass itself succeeds.
  testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono", "-t", "1", silent.string()});
  auto quiet = measure_audio_stats(silent, std::chrono::seconds(60), core::CancelFlag());
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(quiet->lufs, std::nullopt);
  EXPECT_EQ(quiet->true_peak, std::nullopt);
  EXPECT_EQ(quiet->noise_floor, std::nullopt);

  // A video without sound makes the pass fail as ffmpeg failures do.
  const auto mute = testing::make_clip(dir() / "mute.mp4", {.audio = false});
  auto refused = measure_audio_stats(mute, std::chrono::seconds(60), core::CancelFlag());
  ASSERT_FALSE(refused);
  // The code is a C string; STREQ compares its characters, where EXPECT_EQ would compare pointers.
  EXPECT_STREQ(refused.error().code, "ffmpeg_failed");
}

TEST_F(AudioStatsFileTest, OnlyRegularFilesInsideTheProject) {
  const fs::path project = dir() / "project";
  fs::create_directories(project / "render");
  // The content is not media at all, since file_in_project is tested here on paths and file kinds
  // only.
  std::ofstream(project / "render" / "out.mp4") << "x";
  std::ofstream(dir() / "outside.mp4") << "x";
  fs::create_symlink(dir() / "outside.mp4", project / "link.mp4");

  // The two leading blanks must not stop the file from being found.
  const auto inside = file_in_project(project, "  " + (project / "render" / "out.mp4").string());
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->path, fs::canonical(project / "render" / "out.mp4"));
  // One case for each reason to refuse: a link whose target lies outside, a folder, and a plain
  // file outside the project.
  for (const auto& refused : {project / "link.mp4", project / "render", dir() / "outside.mp4"}) {
    const auto answer = file_in_project(project, refused.string());
    ASSERT_FALSE(answer) << refused;
    EXPECT_EQ(answer.error().message, "ใช้ได้เฉพาะไฟล์ในโปรเจกต์");
  }
  // The trailing blank has to appear in the message, which quotes the path as it was given.
  const std::string missing = (project / "gone.mp4").string() + " ";
  EXPECT_EQ(file_in_project(project, missing).error().message,
            "ไม่พบไฟล์ " + missing + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
}

}  // namespace
}  // namespace zorvik::media
