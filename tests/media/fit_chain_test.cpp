/*
 * Checks the complete filter chain that turns an input label into an output label at a given size
 * and rate, for each fit mode. The order is part of the contract: tone mapping if the source is
 * HDR, then the fit, extra filters, frame rate, square pixels and last the BT.709 conversion.
 * Expected strings are written out in full, so any change to the chain's text fails here.
 */
#include "media/fit_chain.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

// The tail for a source with no colour tags given; the tests append the output label to it.
const std::string kExpectedConversion =
    "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd,format=yuv420p,"
    "setparams=range=tv:colorspace=bt709:color_primaries=bt709:color_trc=bt709";

TEST(FitVideoChain, CropCenterWorkedExample) {
  EXPECT_EQ(fit_video_chain("[0:v]", "s0", {.width = 1080, .height = 1920, .fps = 30},
                            FitMode::crop_center),
            "[0:v]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,fps=30:"
            "start_time=0,setsar=1," +
                kExpectedConversion + "[s0]");
}

TEST(FitVideoChain, FitPadsAndTakesExtraBeforeTheRate) {
  EXPECT_EQ(fit_video_chain("[1:v]", "v",
                            {.width = 1080,
                             .height = 1920,
                             .fps = 29.97,
                             .extra = "eq=contrast=1.03:saturation=0.98"},
                            FitMode::fit),
            "[1:v]scale=1080:1920:force_original_aspect_ratio=decrease:force_divisible_by=2,"
            "pad=1080:1920:(ow-iw)/2:(oh-ih)/2:color=black,eq=contrast=1.03:saturation=0.98,"
            "fps=30000/1001:start_time=0,setsar=1," +
                kExpectedConversion + "[v]");
}

TEST(FitVideoChain, BlurPadBlursAnEighthSizeBackground) {
  const auto chain =
      fit_video_chain("[0:v]", "v", {.width = 1080, .height = 1920, .fps = 30}, FitMode::blur_pad);
  // The background is blurred small and then enlarged. An eighth of 1080 is 135, taken down to the
  // even 134; an eighth of 1920 is 240.
  EXPECT_EQ(chain,
            "[0:v]split=2[bgsrc][fgsrc];[bgsrc]scale=134:240:force_original_aspect_ratio=increase,"
            "crop=134:240,boxblur=8:2,scale=1080:1920,setsar=1[bg];[fgsrc]scale=1080:1920:"
            "force_original_aspect_ratio=decrease:force_divisible_by=2,setsar=1[fg];[bg][fg]"
            "overlay=(main_w-overlay_w)/2:(main_h-overlay_h)/2,fps=30:start_time=0,setsar=1," +
                kExpectedConversion + "[v]");
  // 10 / 8 would leave a width of 1, so the side is held at 2. The blur radius drops to 0 there,
  // since boxblur rejects a radius too large for the plane it works on.
  const auto narrow =
      fit_video_chain("[0:v]", "v", {.width = 10, .height = 1920, .fps = 30}, FitMode::blur_pad);
  EXPECT_NE(narrow.find("[bgsrc]scale=2:240:force_original_aspect_ratio=increase,crop=2:240,"
                        "boxblur=0:2,"),
            std::string::npos)
      << narrow;
  // 108 / 8 = 13.5 becomes the even 12, and 192 / 8 = 24; the radius shrinks with the smaller
  // side, here to 3.
  EXPECT_NE(
      fit_video_chain("[0:v]", "v", {.width = 108, .height = 192, .fps = 30}, FitMode::blur_pad)
          .find("crop=12:24,boxblur=3:2,"),
      std::string::npos);
}

TEST(FitVideoChain, ToneMappingComesFirst) {
  const auto fit = fit_video_chain(
      "[0:v]", "v", {.width = 1920, .height = 1080, .fps = 25, .hdr = true}, FitMode::fit);
  EXPECT_TRUE(fit.starts_with("[0:v]" + std::string(kToneMapChain) + ",scale=1920:1080:")) << fit;
  const auto blur = fit_video_chain(
      "[0:v]", "v", {.width = 1920, .height = 1080, .fps = 25, .hdr = true}, FitMode::blur_pad);
  // The tone map must precede the split, so that background and foreground both come from the
  // mapped picture.
  EXPECT_TRUE(blur.starts_with("[0:v]" + std::string(kToneMapChain) + ",split=2")) << blur;
  // Tone mapping leaves BT.709 limited range: the source's BT.2020 tags no longer apply.
  const VideoColour hdr_source{.matrix = "bt2020", .range = "tv"};
  EXPECT_TRUE(
      fit_video_chain("[0:v]", "v",
                      {.width = 1920, .height = 1080, .fps = 25, .hdr = true, .source = hdr_source},
                      FitMode::fit)
          .ends_with(bt709_video_filter(VideoColour{}) + "[v]"));
  // Without tone mapping the source's own tags still describe the pixels, so they must reach the
  // conversion.
  EXPECT_TRUE(fit_video_chain("[0:v]", "v",
                              {.width = 1920, .height = 1080, .fps = 25, .source = hdr_source},
                              FitMode::fit)
                  .ends_with(bt709_video_filter(hdr_source) + "[v]"));
}

}  // namespace
}  // namespace zorvik::media
