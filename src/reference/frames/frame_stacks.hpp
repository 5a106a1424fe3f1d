// The two in-memory frame stacks the reference analysis measures: a small gray stack at the
// analysis frame rate (cuts, zooms) and a small RGB24 colour stack at a low rate (looks,
// captions, palette). Frames lie back to back, rows top to bottom, pixels left to right; only
// whole frames count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::reference {

struct GrayFrames {
  std::string data;  // one byte of luma per pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;  // frame i shows time i / fps

  std::size_t frame_bytes() const { return static_cast<std::size_t>(width) * height; }
  // data / (width × height), 0 for an empty frame size.
  std::size_t count() const;
  // The first byte of frame `i` (below `count()`).
  const std::uint8_t* frame(std::size_t i) const;
};

struct RgbFrames {
  std::vector<double> times;  // seconds, at least one entry per frame
  std::string data;           // R, G, B per pixel
  std::uint32_t width = 0;
  std::uint32_t height = 0;

  std::size_t frame_bytes() const { return static_cast<std::size_t>(width) * height * 3; }
  // data / (width × height × 3), 0 for an empty frame size.
  std::size_t count() const;
  // The first byte of frame `i` (below `count()`).
  const std::uint8_t* frame(std::size_t i) const;
};

}  // namespace zorvik::reference
