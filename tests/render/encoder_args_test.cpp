/*
 * Checks two pure steps of the final encode by exact values: turning a request into encoder
 * settings, and turning settings into the ffmpeg argument list. No ffmpeg process runs here;
 * settings are built in place and the results compared whole, so a change to any number, flag or
 * argument order shows up as a failure. A third check takes the settings plus a flag for whether
 * HEVC encoding is available, and either accepts them or returns an error with a code and a
 * message for the user.
 */
#include "render/encoder_args.hpp"
#include "render/final_encode.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::render {
namespace {

using Args = std::vector<std::string>;

TEST(EncoderArgs, WritesTheSettingsInTheirFixedOrder) {
  // Constant mode is held by crf alone, so neither -maxrate nor -bufsize appears among the ten
  // arguments.
  EXPECT_EQ(encoder_args({.mode = EncoderMode::constant,
                          .maxrate_kbps = 0,
                          .preset = "medium",
                          .crf = 18,
                          .hevc = false}),
            (Args{"-c:v", "libx264", "-profile:v", "high", "-preset", "medium", "-crf", "18",
                  "-pix_fmt", "yuv420p"}));
  // The buffer is twice the cap: 5600 gives 11200k. HEVC also brings its own profile, the hvc1 tag
  // and the x265 log level, all after the pixel format.
  EXPECT_EQ(encoder_args({.mode = EncoderMode::capped,
                          .maxrate_kbps = 5600,
                          .preset = "medium",
                          .crf = 25,
                          .hevc = true}),
            (Args{"-c:v", "libx265", "-profile:v", "main", "-preset", "medium", "-crf", "25",
                  "-maxrate", "5600k", "-bufsize", "11200k", "-pix_fmt", "yuv420p", "-tag:v",
                  "hvc1", "-x265-params", "log-level=error"}));
  // A cap left over in constant mode is not written.
  EXPECT_EQ(encoder_args({.mode = EncoderMode::constant,
                          .maxrate_kbps = 9000,
                          .preset = "fast",
                          .crf = 20,
                          .hevc = false})
                .size(),
            10u);
  // The largest cap's buffer does not wrap around 32 bits.
  const auto widest = encoder_args({.mode = EncoderMode::capped,
                                    .maxrate_kbps = 4294967295u,
                                    .preset = "slow",
                                    .crf = 18,
                                    .hevc = false});
  // Index 11 is the value after -bufsize: four flag and value pairs, then -maxrate with its value,
  // come first. Doubling 4294967295 in 32 bits would give 4294967294.
  EXPECT_EQ(widest[11], "8589934590k");
}

struct SettingsCase {
  const char* name;
  RenderQuality quality;
  // Empty means no quality class was asked for; with no codec either, the render tier alone picks
  // constant-mode settings.
  std::optional<OutputQuality> output_quality;
  std::optional<OutputCodec> codec;
  std::uint32_t width;
  std::uint32_t height;
  // Zero is accepted too: the last case gets the same 8000 cap as 1080p at 30.
  double fps;
  // In order: mode, cap in kbps, preset, crf, hevc.
  EncoderSettings expected;
};

TEST(EncoderSettings, FollowTheRenderTierTheQualityClassAndTheFrame) {
  const SettingsCase cases[] = {
      {"1080p30 standard h264",
       RenderQuality::final,
       OutputQuality::standard,
       OutputCodec::h264,
       1920,
       1080,
       30,
       {EncoderMode::capped, 8000, "medium", 21, false}},
      {"1080p30 standard hevc",
       RenderQuality::final,
       OutputQuality::standard,
       OutputCodec::hevc,
       1920,
       1080,
       30,
       {EncoderMode::capped, 5600, "medium", 25, true}},
      {"vertical 60 high",
       RenderQuality::final,
       OutputQuality::high,
       OutputCodec::h264,
       1080,
       1920,
       60,
       {EncoderMode::capped, 24300, "slow", 18, false}},
      {"4k high",
       RenderQuality::final,
       OutputQuality::high,
       std::nullopt,
       3840,
       2160,
       30,
       {EncoderMode::capped, 52000, "medium", 18, false}},
      {"tiny small",
       RenderQuality::preview,
       OutputQuality::small,
       std::nullopt,
       16,
       16,
       1,
       {EncoderMode::capped, 500, "medium", 26, false}},
      {"draft ignores hevc",
       RenderQuality::draft,
       OutputQuality::high,
       OutputCodec::hevc,
       1920,
       1080,
       30,
       {EncoderMode::constant, 0, "ultrafast", 28, false}},
      {"final without class",
       RenderQuality::final,
       std::nullopt,
       std::nullopt,
       1920,
       1080,
       30,
       {EncoderMode::constant, 0, "medium", 18, false}},
      {"preview without class",
       RenderQuality::preview,
       std::nullopt,
       std::nullopt,
       1920,
       1080,
       30,
       {EncoderMode::constant, 0, "medium", 21, false}},
      {"codec alone counts as standard",
       RenderQuality::final,
       std::nullopt,
       OutputCodec::h264,
       1920,
       1080,
       0,
       {EncoderMode::capped, 8000, "medium", 21, false}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encoder_settings(c.quality, c.output_quality, c.codec, c.width, c.height, c.fps),
              c.expected)
        << c.name;
  }
}

TEST(EncoderSettings, HevcWithoutLibx265IsRefused) {
  // The codec alone is enough to leave constant mode, so these settings do ask for HEVC.
  const auto hevc =
      encoder_settings(RenderQuality::final, std::nullopt, OutputCodec::hevc, 1920, 1080, 30);
  const auto refused = require_encoder(hevc, false);
  // Stops the test here on success, since the lines below read the error.
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "invalid_request");
  EXPECT_EQ(refused.error().message,
            "ffmpeg ที่ใช้อยู่ไม่มีตัวเข้ารหัส HEVC (H.265) เลือก H.264 ในตั้งค่าไฟล์แทน");
  EXPECT_TRUE(require_encoder(hevc, true));
  // A draft drops the HEVC request and encodes H.264, so it passes even without libx265.
  EXPECT_TRUE(require_encoder(
      encoder_settings(RenderQuality::draft, std::nullopt, OutputCodec::hevc, 1920, 1080, 30),
      false));
}

}  // namespace
}  // namespace zorvik::render
