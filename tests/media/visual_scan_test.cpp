// The visual scan: ffmpeg's printed frame metadata to samples, and real scans of an imported
// clip from the source file and from its proxy.
#include "media/visual_scan.hpp"
#include "analysis_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::FakeBehaviour;

TEST(VisualScanTest, MetadataLinesBecomeSamples) {
  const auto samples = parse_visual_metadata(
      "lavfi.signalstats.YDIF=9\n"
      "frame:0    pts:0       pts_time:0\r\n"
      "lavfi.signalstats.YAVG=120.5\n"
      "lavfi.signalstats.YDIF=0\n"
      "lavfi.blur=3.25\n"
      "frame:1    pts:1       pts_time:0.25\n"
      "  lavfi.signalstats.YDIF = 4.5  \n"
      "frame:2    pts:2       pts_time:nan\n"
      "lavfi.blur=2\n"
      "lavfi.blur=inf\n");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0], (VisualSample{0, 0, 3.25}));
  // The measurements after a frame line without a time go to the previous sample.
  EXPECT_EQ(samples[1], (VisualSample{0.25, 4.5, 2}));
  EXPECT_TRUE(parse_visual_metadata("").empty());
}

TEST(VisualScanTest, FilterLimitsAndStoredRecord) {
  EXPECT_EQ(visual_scan_filter(std::nullopt, true),
            "fps=4,scale=160:-2,signalstats,blurdetect=block_width=16:block_height=16,"
            "metadata=print:file=-");
  EXPECT_EQ(visual_scan_filter("scale=1920:1080,setsar=1", false),
            "fps=4,scale=1920:1080,setsar=1,scale=160:-2,signalstats,metadata=print:file=-");
  EXPECT_EQ(visual_scan_limit(60), std::chrono::seconds(120));
  EXPECT_EQ(visual_scan_limit(180), std::chrono::seconds(300));
  EXPECT_EQ(visual_scan_limit(0), std::chrono::seconds(120));

  const VisualScan scan{1, "h", 2.5, "proxy", {{0, 0, 1.5}, {0.25, 3, std::nullopt}}};
  const auto text = core::record::write(scan).dump();
  EXPECT_EQ(
      text,
      R"({"version":1,"hash":"h","durationSec":2.5,"input":"proxy","samples":[{"t":0.0,"motion":0.0,"blur":1.5},{"t":0.25,"motion":3.0}]})");
  EXPECT_EQ(parse_visual_scan(text), scan);
  EXPECT_TRUE(parse_visual_scan(
      R"({"version":1,"hash":"h","durationSec":1,"input":"x","samples":[{"t":0,"motion":0,"blur":null}]})"));
  EXPECT_FALSE(parse_visual_scan(R"({"version":1,"hash":"h","durationSec":1,"samples":[]})"));
  EXPECT_FALSE(parse_visual_scan(
      R"({"version":1,"hash":"h","durationSec":1,"input":"x","samples":[{"t":0}]})"));
}

class VisualScanSourceTest : public testing::MediaTest {};

TEST_F(VisualScanSourceTest, SourceIsSampledFourTimesASecondWithBlur) {
  const auto clip = testing::import_into(
      dir() / "project", testing::make_clip(dir() / "clip.mp4", {.seconds = 2, .rate = 12}));
  const core::CancelFlag nobody;
  auto scan = visual_scan_for(clip.project, clip.hash, nobody);
  ASSERT_TRUE(scan) << scan.error().message;
  EXPECT_EQ(scan->input, "source");
  EXPECT_EQ(scan->hash, clip.hash);
  ASSERT_EQ(scan->samples.size(), 8u);
  for (std::size_t i = 0; i < scan->samples.size(); ++i) {
    EXPECT_DOUBLE_EQ(scan->samples[i].t, 0.25 * static_cast<double>(i));
    EXPECT_TRUE(scan->samples[i].blur) << i;
  }
  // The moving test pattern changes between samples.
  EXPECT_GT(scan->samples[3].motion, 0);

  // Stored: the next call answers from the record without running ffmpeg.
  const auto runs = fake().runs_of("ffmpeg").size();
  EXPECT_EQ(visual_scan_for(clip.project, clip.hash, nobody), scan);
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), runs);

  // A record of another version is scanned again, from the proxy once there is one.
  fs::copy_file(dir() / "clip.mp4", clip.folder / "proxy.mp4");
  std::ofstream(clip.folder / "visual_scan.json")
      << R"({"version":2,"hash":")" << clip.hash
      << R"(","durationSec":2,"input":"source","samples":[]})";
  auto rescanned = visual_scan_for(clip.project, clip.hash, nobody);
  ASSERT_TRUE(rescanned);
  EXPECT_EQ(rescanned->input, "proxy");
  EXPECT_EQ(rescanned->samples.size(), 8u);
}

TEST_F(VisualScanSourceTest, FfmpegWithoutBlurdetectStillMeasuresMotion) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  FakeBehaviour refuse = FakeBehaviour::failing(1, "No such filter: 'blurdetect'\n");
  refuse.only_with_arg =
      "fps=4,scale=160:-2,signalstats,blurdetect=block_width=16:block_height=16,"
      "metadata=print:file=-";
  fake().behave("ffmpeg", refuse);
  auto scan = visual_scan_for(clip.project, clip.hash, core::CancelFlag());
  ASSERT_TRUE(scan) << scan.error().message;
  ASSERT_FALSE(scan->samples.empty());
  for (const auto& sample : scan->samples) {
    EXPECT_FALSE(sample.blur);
  }
}

TEST_F(VisualScanSourceTest, TimeoutIsNotRetriedAndWritesNothing) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  FakeBehaviour hang = FakeBehaviour::hanging();
  hang.only_with_arg = "null";
  fake().behave("ffmpeg", hang);
  const auto before = fake().runs_of("ffmpeg").size();
  auto scan =
      visual_scan_for(clip.project, clip.hash, core::CancelFlag(), std::chrono::milliseconds(300));
  ASSERT_FALSE(scan);
  EXPECT_STREQ(scan.error().code, "timeout");
  EXPECT_EQ(scan.error().message, "วิเคราะห์ภาพคลิปนานเกินไป จึงหยุดไว้");
  // At most the one run: on a busy machine the time limit can end the child before it records
  // itself, so only a second run would show a retry.
  EXPECT_LE(fake().runs_of("ffmpeg").size(), before + 1);
  EXPECT_FALSE(fs::exists(clip.folder / "visual_scan.json"));

  EXPECT_STREQ(visual_scan_for(clip.project, "0123456789abcdef0123456789abcdef", core::CancelFlag())
                   .error()
                   .code,
               "not_found");
}

}  // namespace
}  // namespace zorvik::media
