/*
 * Pins the text of the ffmpeg filter chains that `motion_filter` builds, without running ffmpeg.
 * `move` sets the kind and zoom, `with_segment` adds the length and whether the source is a still,
 * and the resulting chain is compared either whole or, through `zoompan_z`, by its zoom expression
 * alone. The whole-chain tests fix the order of the filters as well as their numbers, so a
 * reordered filter fails them just as a wrong value does.
 */
#include "media/motion_filter.hpp"

#include "media/fit_chain.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

// The move over a segment of `frames` output frames; `still` for a single image.
MotionParams with_segment(MotionParams motion, std::uint32_t frames, bool still) {
  motion.frames = frames;
  motion.still = still;
  return motion;
}

// The colour tail expected when the source is not HDR; the HDR test expects the tail for
// `VideoColour{}` instead.
const std::string kConversion = bt709_video_filter(std::nullopt);

MotionParams move(MotionKind kind, std::optional<double> zoom = std::nullopt) {
  MotionParams motion;
  motion.kind = kind;
  motion.zoom = zoom;
  return motion;
}

// The z expression of a chain's zoompan.
std::string zoompan_z(const std::string& chain) {
  // A chain without zoompan gives an empty string, so a comparison fails with a readable
  // difference instead of `substr` throwing.
  const auto start = chain.find("zoompan=z='");
  if (start == std::string::npos) {
    return {};
  }
  // 11 is the length of the marker `zoompan=z='`; the expression runs from there to the next
  // quote, which works because the expressions hold no quote themselves.
  const auto from = start + 11;
  return chain.substr(from, chain.find('\'', from) - from);
}

// Video with no move skips zoompan. The extra filter sits after the crop and before the closing
// fps and setsar, so it works on the fitted picture.
TEST(MotionFilter, PlainVideoHasNoZoompan) {
  EXPECT_EQ(motion_filter("[0:v:0]", "v",
                          {.width = 1080, .height = 1920, .fps = 30, .extra = "eq=saturation=1.1"},
                          with_segment(MotionParams{}, 60, false)),
            "[0:v:0]fps=30:start_time=0,scale=1080:1920:force_original_aspect_ratio=increase,"
            "crop=1080:1920,setsar=1,eq=saturation=1.1,fps=30,setsar=1," +
                kConversion + "[v]");
}

// A still supplies one picture, so zoompan repeats it: d=240 at 30 fps holds it for 8 s. The
// opening fps filter of the video chains is absent here.
TEST(MotionFilter, StillWithoutMotionHoldsForItsFrames) {
  EXPECT_EQ(motion_filter("[0:v:0]", "v", {.width = 1080, .height = 1920, .fps = 30},
                          with_segment(MotionParams{}, 240, true)),
            "[0:v:0]scale=1080:1920:force_original_aspect_ratio=increase,crop=1080:1920,setsar=1,"
            "zoompan=z='1':x='0':y='0':d=240:s=1080x1920:fps=30,fps=30,setsar=1," +
                kConversion + "[v]");
}

// The crop is made at 2160×3840 and zoompan brings it down to 1080×1920. With 91 frames `on` runs
// from 0 to 90, so the last frame reaches exactly 1.5; d=1 gives one output frame per video frame.
// The clamps keep the crop inside the picture: a focus of 0.1 would give 682.67 − 1080, below
// zero, and start at the left edge. Tone mapping must come first in the chain.
TEST(MotionFilter, ZoomInWithFocusWorksAtTwiceTheSize) {
  MotionParams motion = move(MotionKind::zoom_in, 1.5);
  motion.focus = Focus{0.25, 0.5};
  motion.source_width = 1920;
  motion.source_height = 1080;
  // Cover scale of 1920×1080 into 2160×3840: s = 3.5556, 6826.67 wide; the crop starts at
  // 0.25·6826.67 − 1080 = 626.67, so the focus sits at (1706.67 − 626.67) / 2160 = 0.5.
  EXPECT_EQ(motion_filter("[0:v:0]", "v", {.width = 1080, .height = 1920, .fps = 30, .hdr = true},
                          with_segment(motion, 91, false)),
            "[0:v:0]" + std::string(kToneMapChain) +
                ",fps=30:start_time=0,scale=2160:3840:force_original_aspect_ratio=increase,"
                "crop=2160:3840:'min(max(0.25*iw-2160/2,0),iw-2160)':'min(max(0.5*ih-3840/2,0),"
                "ih-3840)',setsar=1,zoompan=z='1+0.5*(on/90)':x='min(max(0.5*iw-iw/zoom/2,0),"
                "iw-iw/zoom)':y='min(max(0.5*ih-ih/zoom/2,0),ih-ih/zoom)':d=1:s=1080x1920:fps=30,"
                "fps=30,setsar=1," +
                bt709_video_filter(VideoColour{}) + "[v]");
}

TEST(MotionFilter, ZoomFactorForms) {
  // The default of 91 frames makes the divisor a round 90.
  const auto z = [](MotionParams motion, std::uint32_t frames = 91) {
    return zoompan_z(motion_filter("[0:v]", "v", {.width = 1080, .height = 1920, .fps = 30},
                                   with_segment(motion, frames, false)));
  };
  EXPECT_EQ(z(move(MotionKind::zoom_in)), "1+0.12*(on/90)");
  // A zoom of 9 is held to 8. Above 2 the zoom is a power, which grows by the same ratio each
  // frame: halfway, at on=45, pow(8,0.5) is about 2.83, where a straight line would already be at
  // 4.5.
  EXPECT_EQ(z(move(MotionKind::zoom_in, 9)), "pow(8,(on/90))");
  EXPECT_EQ(z(move(MotionKind::zoom_in, 2)), "1+1*(on/90)");
  // The two forms meet at 2: exactly 2 is still linear, 2.001 is already a power.
  EXPECT_EQ(z(move(MotionKind::zoom_in, 2.001)), "pow(2.001,(on/90))");
  EXPECT_EQ(z(move(MotionKind::zoom_out, 1.5)), "1+0.5*(1-(on/90))");
  EXPECT_EQ(z(move(MotionKind::zoom_out, 3)), "pow(3,1-(on/90))");
  EXPECT_EQ(z(move(MotionKind::pan_left, 1.2)), "1.2");
  // The divisor is the frame count less one, but at least 1. One frame would otherwise divide by
  // zero, and 0 − 1 would wrap in an unsigned count.
  for (const std::uint32_t frames : {0u, 1u, 2u}) {
    EXPECT_EQ(z(move(MotionKind::zoom_in), frames), "1+0.12*(on/1)") << frames;
  }
  // A zoom without a kind of move still needs zoompan, as a constant factor.
  MotionParams steady;
  steady.zoom = 1.3;
  EXPECT_EQ(z(steady), "1.3");
}

TEST(MotionFilter, PansMoveOneAxis) {
  // A pan holds the zoom, 1.12 by default, since at 1 there would be no spare picture to move
  // across. The window is about 0.893 of the height, so y goes from 0.107·ih at on=0 to 0 at
  // on=30, while x stays centred.
  const auto chain = motion_filter("[0:v]", "v", {.width = 1080, .height = 1920, .fps = 30},
                                   with_segment(move(MotionKind::pan_up), 31, false));
  EXPECT_NE(chain.find("zoompan=z='1.12':x='min(max(0.5*iw-iw/zoom/2,0),iw-iw/zoom)':"
                       "y='(ih-ih/zoom)*(1-(on/30))':d=1:s=1080x1920:fps=30"),
            std::string::npos)
      << chain;
}

}  // namespace
}  // namespace zorvik::media
