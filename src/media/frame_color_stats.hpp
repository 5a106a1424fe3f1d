// The colour of video frames: the mean brightness, contrast, saturation and warmth of raw RGB
// frames with the nearest colour preset. The render's colour sample and the reference-clip
// analysis read frames through it alike. Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::media {

// A read-only view of raw frames, `width`×`height` pixels of R, G, B bytes each, one after
// another.
struct RawFrames {
  std::string_view bytes;
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  // Whole frames only; 0 for an empty frame size.
  std::size_t count() const;
  // Frame `i` (below `count()`).
  std::string_view frame(std::size_t i) const;
};

struct FrameColorStats {
  std::string preset;     // "vivid", "warm", "cinematic" or "original"
  double brightness = 0;  // mean luma, 0..255
  double saturation = 0;  // 0..1
  double contrast = 0;    // standard deviation of luma
  double warmth = 0;      // mean of R − B
  bool strong = false;    // a strongly vivid picture
};

// Over every second pixel of every frame; numbers rounded to two decimals.
FrameColorStats frame_color_stats(const RawFrames& frames);

}  // namespace zorvik::media
