/*
 * Pins down the exact text handed to ffmpeg: frame rates, times, filter snippets, path arguments
 * and escaped names. The pure formatters are compared with literal strings. The escaping tests go
 * further: they create clips with awkward names and let the real ffmpeg open them, so a wrong
 * escape shows up as a failed run.
 */
#include "media/ffmpeg_text.hpp"

#include "media/media_fixtures.hpp"
#include "media/probe.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// An NTSC rate is matched with some tolerance: 30000/1001 is about 29.97003, and 29.9725 still
// becomes that fraction, while 29.9 lies too far off and stays decimal. 47.952 also stays decimal
// though it is twice 23.976. NaN gives "0", so the text is a number in each case.
TEST(FormatFps, WritesNtscRatesAsFractionsAndOthersWithThreeDecimalsAtMost) {
  const struct {
    double rate;
    const char* text;
  } cases[] = {
      {29.97, "30000/1001"},
      {23.976, "24000/1001"},
      {59.94, "60000/1001"},
      {29.9725, "30000/1001"},
      {25.0, "25"},
      {30.0, "30"},
      {12.3456, "12.346"},
      {29.9, "29.9"},
      {12.5, "12.5"},
      {47.952, "47.952"},
      {0.0, "0"},
      {std::nan(""), "0"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(format_fps(item.rate), item.text) << item.rate;
  }
}

// Rounding is to the millisecond with trailing zeros dropped, so 2.34567 gives 2.346 and 1.5 keeps
// one decimal. A value that rounds to zero from below must lose its sign, and infinity gives "0".
TEST(FmtSecsMs, WritesSecondsWithThreeDecimalsAtMost) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0.0004, "0"},
      {-0.0004, "0"},
      {1.0, "1"},
      {2.34567, "2.346"},
      {1.5, "1.5"},
      {12.345, "12.345"},
      {3600.25, "3600.25"},
      {1e-9, "0"},
      {123456789.0, "123456789"},
      {std::numeric_limits<double>::infinity(), "0"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(fmt_secs_ms(item.seconds), item.text) << item.seconds;
  }
}

TEST(FilterTexts, BuildScaleFitAndZoomFilters) {
  EXPECT_EQ(filter_with_scale("[0:v:0]", std::nullopt), "[0:v:0]");
  EXPECT_EQ(filter_with_scale("[0:v:0]", std::pair{1080u, 1920u}),
            "[0:v:0]scale=1080:1920,setsar=1,");
  // Every mode but crop-center letterboxes, so that what lies beneath shows around the picture.
  for (const auto mode : {FitMode::fit, FitMode::blur_pad}) {
    EXPECT_EQ(scale_fit_filter(1080, 1920, mode),
              "scale=1080:1920:force_original_aspect_ratio=decrease:force_divisible_by=2,"
              "pad=1080:1920:(ow-iw)/2:(oh-ih)/2:color=black@0");
  }
  EXPECT_EQ(scale_fit_filter(1080, 1920, FitMode::crop_center),
            "scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920");
  // A zoom this close to 1, or NaN, adds no filter at all. Above that the picture is enlarged and
  // cropped back: 1080 * 1.1 = 1188 and 1920 * 1.1 = 2112. The leading comma lets the text be
  // appended to a chain.
  EXPECT_EQ(zoom_crop_filter(1080, 1920, 1.0004), "");
  EXPECT_EQ(zoom_crop_filter(1080, 1920, 1.0005), "");
  EXPECT_EQ(zoom_crop_filter(1080, 1920, std::nan("")), "");
  EXPECT_EQ(zoom_crop_filter(1080, 1920, 1.1), ",scale=1188:2112,crop=1080:1920");
  EXPECT_EQ(zoom_crop_filter(101, 101, 1.01), ",scale=102:102,crop=101:101");
  EXPECT_EQ(zoom_crop_filter(1, 1, 1.5), ",scale=2:2,crop=1:1");
}

TEST(PathArguments, ResolveAgainstTheProjectAndGoToFfmpegAsFiles) {
  // On POSIX a backslash is an ordinary name character, so this is one relative name and must not
  // be split or rewritten.
  EXPECT_EQ(ffmpeg_path_arg("media\\clip.mp4", "/p/one"), fs::path("/p/one/media\\clip.mp4"));
  EXPECT_EQ(ffmpeg_path_arg("media/clip.mp4", "/p/one"), fs::path("/p/one/media/clip.mp4"));
  EXPECT_EQ(ffmpeg_path_arg("/clips/a.mp4", "/p/one"), fs::path("/clips/a.mp4"));
  // Without the "file:" prefix ffmpeg would take "concat:" for a protocol.
  EXPECT_EQ(ffmpeg_file_arg("/clips/concat:a.mp4"), "file:/clips/concat:a.mp4");
  // A leading dash would read as an option, so a relative name is made absolute first.
  EXPECT_EQ(ffmpeg_file_arg("-y.mp4"), "file:" + (fs::current_path() / "-y.mp4").string());
}

class EscapingTest : public testing::MediaTest {};

// Names with every character the two parsers treat specially, a backslash included.
const char* const kAwkwardName = "a\\b 'c', [x]; y:z.mp4";

TEST_F(EscapingTest, AFilterOptionValueReachesFfmpegUnchanged) {
  // Two parsers each remove one level of escaping. A backslash therefore becomes four, a quote
  // gets three in front and a colon two, while the comma, semicolon and brackets matter to the
  // graph parser alone and get one.
  EXPECT_EQ(escape_filter_value("a\\b'c:d,e;f[g]"), "a\\\\\\\\b\\\\\\'c\\\\:d\\,e\\;f\\[g\\]");
  const auto clip = testing::make_clip(dir() / kAwkwardName, {.seconds = 0.2, .audio = false});
  testing::run_real_ffmpeg({"-filter_complex",
                            "movie=" + escape_filter_value(clip.string()) + "[v]", "-map", "[v]",
                            "-frames:v", "1", "-f", "null", "-"});
}

TEST_F(EscapingTest, AConcatListKeepsEveryCharacterOfItsNames) {
  const auto first = testing::make_clip(dir() / kAwkwardName, {.seconds = 0.4, .audio = false});
  const auto second = testing::make_clip(dir() / "concat:b.mp4", {.seconds = 0.4, .audio = false});
  const auto list = dir() / "list.txt";
  // The temporary stream closes at the end of this statement, so the list is complete on disk
  // before ffmpeg reads it.
  std::ofstream(list) << concat_list_line(first) << concat_list_line(second);
  // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one written,
  // and the quoting opened again.
  EXPECT_EQ(concat_list_line("/v/it's.mp4"), "file 'file:/v/it'\\''s.mp4'\n");

  const auto joined = dir() / "joined.mp4";
  testing::run_real_ffmpeg(
      {"-f", "concat", "-safe", "0", "-i", list.string(), "-c", "copy", joined.string()});
  const core::CancelFlag cancel;
  const auto info = probe_media(joined, cancel);
  ASSERT_TRUE(info) << info.error().message;
  // Two clips of 0.4 s make 0.8 s; a skipped entry would leave about half of that.
  EXPECT_NEAR(info->duration, 0.8, 0.1);
}

}  // namespace
}  // namespace zorvik::media
