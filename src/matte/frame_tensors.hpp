// The pixel side of the recurrent matting step: packed 8-bit RGB frames into the model's planar
// input, the model's foreground and alpha planes into packed 8-bit RGBA, in 32-bit floats or in
// 16-bit (half-precision) bit patterns, split over a few threads for large frames.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zorvik::matte {

// Values of one tensor in the element type the model takes or gives: 32-bit floats, or 16-bit
// floats as their bit patterns. Moved between the frame pipeline's threads and reused.
class FrameTensorBuffer {
 public:
  bool is_f16() const { return f16_; }
  std::size_t size() const { return f16_ ? half_.size() : single_.size(); }
  std::size_t bytes() const {
    return f16_ ? half_.size() * sizeof(std::uint16_t) : single_.size() * sizeof(float);
  }
  // Switches to an element type and a length; the values are left as they were.
  void assign(bool f16, std::size_t count);

  std::span<float> f32() { return single_; }
  std::span<const float> f32() const { return single_; }
  std::span<std::uint16_t> f16() { return half_; }
  std::span<const std::uint16_t> f16() const { return half_; }
  const void* data() const {
    return f16_ ? static_cast<const void*>(half_.data()) : static_cast<const void*>(single_.data());
  }
  void* data() {
    return f16_ ? static_cast<void*>(half_.data()) : static_cast<void*>(single_.data());
  }

 private:
  bool f16_ = false;
  std::vector<float> single_;
  std::vector<std::uint16_t> half_;
};

// The model's two picture outputs of one frame.
struct OutputPair {
  FrameTensorBuffer fgr;  // 3·W·H values: the R, G and B planes
  FrameTensorBuffer pha;  // W·H values
};

// Half-precision conversions: rounding to nearest, ties to even (infinities and NaN kept).
std::uint16_t f32_to_f16(float value);
float f16_to_f32(std::uint16_t bits);

// n / 255 as half-precision bits, for every byte n (built once per process).
const std::array<std::uint16_t, 256>& byte_to_f16_table();
// The byte of every half-precision pattern by the 32-bit rule below (built once per process).
const std::array<std::uint8_t, 65536>& f16_to_byte_table();

// min(max(v, 0), 1) × 255 + 0.5, clamped to 0..255 and truncated; NaN gives 0.
std::uint8_t unit_to_byte(float value);

// How many pixels one worker of a conversion takes: all of them up to 65,536; beyond, at least
// 65,536 and the pixels spread over up to 4 workers (as many as there are processors when there
// are 1 to 3; `processors` 0 means unknown).
std::size_t conversion_chunk_pixels(std::size_t pixels, unsigned processors);

// Packed RGB bytes (3 a pixel) into `out`'s three planes, in `out`'s element type; `out` must
// already hold 3 × pixels values.
void rgb24_to_planar(std::span<const std::uint8_t> rgb, FrameTensorBuffer& out);

// The R, G, B planes of `fgr` and the plane of `pha` into packed RGBA bytes; `rgba` is resized
// to 4 × pixels. Each input is read in its own element type.
void planar_to_rgba(const FrameTensorBuffer& fgr, const FrameTensorBuffer& pha,
                    std::vector<std::uint8_t>& rgba);

}  // namespace zorvik::matte
