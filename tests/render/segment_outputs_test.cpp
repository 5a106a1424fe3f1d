#include "render/segment_outputs.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace zorvik::render {
namespace {

TEST(SegmentOutputArgs, FinalQualityGolden) {
  std::vector<std::string> args = {"-i", "file:/in.mp4"};
  segment_output_args(args, 900, RenderQuality::final, "/w/seg_0001.mp4", "/w/seg_0001.wav");
  const std::vector<std::string> expected = {"-i",
                                             "file:/in.mp4",
                                             "-map",
                                             "[vp]",
                                             "-frames:v",
                                             "900",
                                             "-an",
                                             "-c:v",
                                             "libx264",
                                             "-profile:v",
                                             "high",
                                             "-preset",
                                             "fast",
                                             "-crf",
                                             "18",
                                             "-pix_fmt",
                                             "yuv420p",
                                             "-map_metadata",
                                             "-1",
                                             "-dn",
                                             "-movflags",
                                             "+faststart",
                                             "file:/w/seg_0001.mp4",
                                             "-map",
                                             "[a]",
                                             "-vn",
                                             "-c:a",
                                             "pcm_s16le",
                                             "-ar",
                                             "48000",
                                             "-ac",
                                             "2",
                                             "-map_metadata",
                                             "-1",
                                             "-dn",
                                             "file:/w/seg_0001.wav"};
  EXPECT_EQ(args, expected);
}

TEST(SegmentOutputArgs, PresetAndCrfByQuality) {
  for (const auto& [quality, preset, crf] : {std::tuple{RenderQuality::draft, "ultrafast", "28"},
                                             std::tuple{RenderQuality::preview, "medium", "22"}}) {
    std::vector<std::string> args;
    segment_output_args(args, 1, quality, "/v.mp4", "/s.wav");
    EXPECT_EQ(args[10], preset);
    EXPECT_EQ(args[12], crf);
  }
}

TEST(SegmentOutputArgs, ALosslessPictureIsTheFastestExactH264WhateverTheQuality) {
  for (const auto quality : {RenderQuality::draft, RenderQuality::final}) {
    std::vector<std::string> args;
    segment_output_args(args, 900, quality, "/w/seg_0001.mp4", "/w/seg_0001.wav", 4,
                        CutPicture::lossless);
    const std::vector<std::string> picture(args.begin(), std::ranges::find(args, "[a]"));
    const std::vector<std::string> expected = {"-map",
                                               "[vp]",
                                               "-frames:v",
                                               "900",
                                               "-an",
                                               "-c:v",
                                               "libx264",
                                               "-preset",
                                               "ultrafast",
                                               "-qp",
                                               "0",
                                               "-pix_fmt",
                                               "yuv420p",
                                               "-threads",
                                               "4",
                                               "-map_metadata",
                                               "-1",
                                               "-dn",
                                               "file:/w/seg_0001.mp4",
                                               "-map"};
    EXPECT_EQ(picture, expected);
    // The sound output is the same as beside a lossy picture.
    std::vector<std::string> lossy;
    segment_output_args(lossy, 900, quality, "/w/seg_0001.mp4", "/w/seg_0001.wav", 4);
    EXPECT_TRUE(std::equal(std::ranges::find(args, "[a]"), args.end(),
                           std::ranges::find(lossy, "[a]"), lossy.end()));
  }
}

TEST(SegmentOutputArgs, EncoderThreadsGoWithThePictureOutput) {
  std::vector<std::string> args;
  segment_output_args(args, 1, RenderQuality::final, "/v.mp4", "/s.wav", 3);
  const auto threads = std::ranges::find(args, "-threads");
  ASSERT_NE(threads, args.end());
  EXPECT_EQ(*(threads + 1), "3");
  EXPECT_LT(threads, std::ranges::find(args, "file:/v.mp4"));
}

TEST(JsonNumberText, OnlyFiniteNumbersWrittenAsText) {
  const auto value = nlohmann::json::parse(
      R"({"input_i": " -23.5 ", "input_tp": -23.5, "input_lra": "inf", "input_thresh": "nan",
          "target_offset": "0.12abc"})");
  EXPECT_EQ(json_number_text(value, "input_i"), "-23.5");
  EXPECT_EQ(json_number_text(value, "input_tp"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "input_lra"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "input_thresh"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "target_offset"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "missing"), std::nullopt);
  EXPECT_EQ(json_number_text(nlohmann::json::array(), "input_i"), std::nullopt);
}

TEST(MatteProgress, SharesTheBarFromOffset) {
  auto events = std::make_shared<std::vector<core::ProgressEvent>>();
  auto sink = std::make_shared<const core::JobProgress::Sink>(
      [events](const core::ProgressEvent& event) { events->push_back(event); });
  const auto report =
      matte_progress(core::JobProgress("job1", sink), 10, 20, std::string("ตัดพื้นหลัง"));
  report("frames", 0.5, std::string("ignored"));
  report("frames", 1.7, std::nullopt);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].phase, "matte");
  EXPECT_EQ((*events)[0].pct, 20);
  EXPECT_EQ((*events)[0].message, "ตัดพื้นหลัง");
  EXPECT_EQ((*events)[1].pct, 30);
}

}  // namespace
}  // namespace zorvik::render
