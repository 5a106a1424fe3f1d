/*
 * Pins the exact filter text built for a segment's sound and for file paths, and the rules that
 * decide whether a look applies. The functions are called directly, without ffmpeg.
 */
#include "render/segment_chains.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::render {
namespace {

TEST(SegmentAudioChain, ExactSamplesAndBoundedFades) {
  const std::string head =
      "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,asetpts=N/SR/TB,"
      "apad,atrim=end_sample=";
  // 24000 samples at 48 kHz last 0.5 s, so the requested 1000 ms fade is cut to half of that, and
  // the two fades meet at 0.250 without overlapping.
  EXPECT_EQ(segment_audio_chain("[0:a:0]", 24000, 1000),
            head + "24000,afade=t=in:st=0:d=0.250,afade=t=out:st=0.250:d=0.250[a]");
  EXPECT_EQ(segment_audio_chain("[0:a:0]", 96000, 30),
            head + "96000,afade=t=in:st=0:d=0.030,afade=t=out:st=1.970:d=0.030[a]");
  EXPECT_EQ(segment_audio_chain("[0:a:0]", 24000, 0), head + "24000[a]");
  EXPECT_EQ(segment_audio_chain("[0:a:0]", 0, 30), head + "0[a]");
  EXPECT_EQ(segment_audio_chain("[0:a:0]", 4800, -5), head + "4800[a]");
}

TEST(EscapeFilterPath, EveryCharacterArrives) {
  EXPECT_EQ(escape_filter_path("/work/.render/j1/stab_0001.cmd"), "/work/.render/j1/stab_0001.cmd");
  EXPECT_EQ(escape_filter_path("/a b/c'd:e,f;g=h[i].cube"),
            "/a\\ b/c\\\\\\'d\\\\:e\\,f\\;g\\=h\\[i\\].cube");
  // A backslash is part of the name here, not a separator: escaped twice, kept.
  EXPECT_EQ(escape_filter_path("/x\\y"), "/x\\\\\\\\y");
}

TEST(LookApplies, StrengthSwitchesTheLookOff) {
  ColorAdjust color;
  EXPECT_FALSE(look_applies(color));
  color.look = "vhs";
  EXPECT_TRUE(look_applies(color));
  EXPECT_TRUE(vhs_look_applies(color));
  color.strength = 0;
  EXPECT_FALSE(look_applies(color));
  EXPECT_FALSE(vhs_look_applies(color));
  color.strength = 40;
  // A LUT file takes the place of the named look: a look still applies, but no longer the vhs one,
  // although `look` is unchanged.
  color.lut_file = "/looks/a.cube";
  EXPECT_TRUE(look_applies(color));
  EXPECT_FALSE(vhs_look_applies(color));
}

}  // namespace
}  // namespace zorvik::render
