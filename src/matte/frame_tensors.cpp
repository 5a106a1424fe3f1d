/*
 * Converts frames between packed bytes and planar tensors, and single values between 32-bit
 * floats, half-precision patterns and bytes. Both frame conversions take their pixel count from a
 * tensor buffer, not from the packed side, and hand a lambda to the chunk runner, which returns
 * only when the whole frame is done. Half-precision values go through two lookup tables built from
 * the scalar functions, so the bit arithmetic runs while a table is filled and not per pixel.
 * Chunks write disjoint index ranges and share only read-only data, so no locks are needed.
 */
#include "matte/frame_tensors.hpp"

#include <bit>
#include <cmath>
#include <functional>
#include <thread>

namespace zorvik::matte {
namespace {

constexpr std::size_t kMinChunkPixels = 65'536;
constexpr float kByteScale = 0.003921569f;  // the 32-bit float nearest 1/255

// Runs `convert(first, count)` over `pixels` pixels in the chunks `conversion_chunk_pixels`
// gives, each chunk on a scoped worker thread; a single chunk runs on the calling thread.
void for_each_chunk(std::size_t pixels,
                    const std::function<void(std::size_t first, std::size_t count)>& convert) {
  const std::size_t chunk = conversion_chunk_pixels(pixels, std::thread::hardware_concurrency());
  if (chunk >= pixels) {
    convert(0, pixels);
    return;
  }
  // Each thread gets its own copy of `convert`, but the lambda inside still refers to the caller's
  // locals. The vector's destructor joins the threads before this function returns, which keeps
  // those references valid.
  std::vector<std::jthread> workers;
  for (std::size_t first = 0; first < pixels; first += chunk) {
    // The last chunk takes what is left: 100,000 pixels split into 65,536 and 34,464.
    workers.emplace_back(convert, first, std::min(chunk, pixels - first));
  }
}

}  // namespace

// The vector of the other type keeps its contents and memory, so `f16_` alone decides which one
// counts. Growing may reallocate, so spans taken earlier must not be used afterwards.
void FrameTensorBuffer::assign(bool f16, std::size_t count) {
  f16_ = f16;
  if (f16) {
    half_.resize(count);
  } else {
    single_.resize(count);
  }
}

std::uint16_t f32_to_f16(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = (bits >> 16) & 0x8000u;
  const std::uint32_t exponent = (bits >> 23) & 0xFFu;
  std::uint32_t mantissa = bits & 0x7FFFFFu;
  if (exponent == 0xFF) {  // infinity, or NaN (kept a NaN)
    return static_cast<std::uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
  }
  // Moves the exponent from bias 127 to bias 15: 1.0f has 127, becomes 15 and ends as 0x3C00.
  const int half_exponent = static_cast<int>(exponent) - 127 + 15;
  if (half_exponent >= 31) {
    return static_cast<std::uint16_t>(sign | 0x7C00u);  // too large: infinity
  }
  if (half_exponent <= 0) {
    // Zeros and 32-bit subnormals leave here too, keeping their sign. At exactly -10 the shift
    // below is 24, so 2^-25 is a tie and goes to zero, while anything larger rounds up to pattern
    // 1.
    if (half_exponent < -10) {
      return static_cast<std::uint16_t>(sign);  // below half the smallest subnormal: zero
    }
    // Subnormal: the mantissa with its leading one, shifted into place, rounded to even.
    mantissa |= 0x800000u;
    const auto shift = static_cast<std::uint32_t>(14 - half_exponent);
    std::uint32_t half_mantissa = mantissa >> shift;
    const std::uint32_t remainder = mantissa & ((1u << shift) - 1);
    const std::uint32_t halfway = 1u << (shift - 1);
    if (remainder > halfway || (remainder == halfway && (half_mantissa & 1u) != 0)) {
      // A carry out of 0x3FF gives 0x400, which is already the pattern of the smallest normal
      // half.
      ++half_mantissa;
    }
    return static_cast<std::uint16_t>(sign | half_mantissa);
  }
  std::uint32_t half = sign | (static_cast<std::uint32_t>(half_exponent) << 10) | (mantissa >> 13);
  const std::uint32_t remainder = mantissa & 0x1FFFu;
  if (remainder > 0x1000u || (remainder == 0x1000u && (half & 1u) != 0)) {
    ++half;  // a carry into the exponent is the correct rounding, up to infinity
  }
  return static_cast<std::uint16_t>(half);
}

float f16_to_f32(std::uint16_t bits) {
  const std::uint32_t sign = (static_cast<std::uint32_t>(bits) & 0x8000u) << 16;
  const std::uint32_t exponent = (bits >> 10) & 0x1Fu;
  std::uint32_t mantissa = bits & 0x3FFu;
  std::uint32_t out = 0;
  if (exponent == 0x1F) {
    out = sign | 0x7F800000u | (mantissa << 13);
  } else if (exponent != 0) {
    out = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  } else if (mantissa == 0) {
    out = sign;
  } else {
    // Subnormal half: normalise it into a 32-bit float.
    int shift = 0;
    // Ends because the mantissa is not zero here. Pattern 0x0001 takes 10 shifts, giving exponent
    // 103, which is 2^-24.
    while ((mantissa & 0x400u) == 0) {
      mantissa <<= 1;
      ++shift;
    }
    mantissa &= 0x3FFu;
    out = sign | (static_cast<std::uint32_t>(127 - 15 + 1 - shift) << 23) | (mantissa << 13);
  }
  return std::bit_cast<float>(out);
}

std::uint8_t unit_to_byte(float value) {
  // A NaN would pass through the min and max below unchanged, and casting it to an integer is
  // undefined.
  if (std::isnan(value)) {
    return 0;
  }
  // 0.5 gives 128.0 and so byte 128; 1.0 gives 255.5, which the second clamp brings to 255.
  const float scaled = std::min(std::max(value, 0.0f), 1.0f) * 255.0f + 0.5f;
  return static_cast<std::uint8_t>(std::min(std::max(scaled, 0.0f), 255.0f));
}

const std::array<std::uint16_t, 256>& byte_to_f16_table() {
  static const auto table = [] {
    std::array<std::uint16_t, 256> out{};
    for (std::size_t n = 0; n < out.size(); ++n) {
      out[n] = f32_to_f16(static_cast<float>(n) / 255.0f);
    }
    return out;
  }();
  return table;
}

const std::array<std::uint8_t, 65536>& f16_to_byte_table() {
  static const auto table = [] {
    std::array<std::uint8_t, 65536> out{};
    for (std::size_t bits = 0; bits < out.size(); ++bits) {
      // With an entry for all 65,536 patterns, a 16-bit value can index the table without a range
      // check.
      out[bits] = unit_to_byte(f16_to_f32(static_cast<std::uint16_t>(bits)));
    }
    return out;
  }();
  return table;
}

std::size_t conversion_chunk_pixels(std::size_t pixels, unsigned processors) {
  if (pixels <= kMinChunkPixels) {
    return pixels;
  }
  const std::size_t workers = processors >= 1 && processors <= 3 ? processors : 4;
  // Rounding the division up keeps the chunk count within `workers`: 1920x1080 on eight processors
  // gives four chunks of 518,400 pixels.
  return std::max(kMinChunkPixels, (pixels + workers - 1) / workers);
}

void rgb24_to_planar(std::span<const std::uint8_t> rgb, FrameTensorBuffer& out) {
  // `rgb` must hold at least three bytes for each of these pixels, as nothing below checks its
  // length.
  const std::size_t pixels = out.size() / 3;
  if (out.is_f16()) {
    const auto& table = byte_to_f16_table();
    const std::span<std::uint16_t> values = out.f16();
    for_each_chunk(pixels, [&](std::size_t first, std::size_t count) {
      for (std::size_t i = first; i < first + count; ++i) {
        values[i] = table[rgb[3 * i]];
        values[pixels + i] = table[rgb[3 * i + 1]];
        values[2 * pixels + i] = table[rgb[3 * i + 2]];
      }
    });
  } else {
    const std::span<float> values = out.f32();
    for_each_chunk(pixels, [&](std::size_t first, std::size_t count) {
      for (std::size_t i = first; i < first + count; ++i) {
        values[i] = static_cast<float>(rgb[3 * i]) * kByteScale;
        values[pixels + i] = static_cast<float>(rgb[3 * i + 1]) * kByteScale;
        values[2 * pixels + i] = static_cast<float>(rgb[3 * i + 2]) * kByteScale;
      }
    });
  }
}

void planar_to_rgba(const FrameTensorBuffer& fgr, const FrameTensorBuffer& pha,
                    std::vector<std::uint8_t>& rgba) {
  // `fgr` must hold three times this many values, since its planes are found at offsets 0,
  // `pixels` and 2 × `pixels`.
  const std::size_t pixels = pha.size();
  rgba.resize(4 * pixels);
  const auto& table = f16_to_byte_table();
  const auto byte_of = [&table](const FrameTensorBuffer& buffer, std::size_t index) {
    return buffer.is_f16() ? table[buffer.f16()[index]] : unit_to_byte(buffer.f32()[index]);
  };
  for_each_chunk(pixels, [&](std::size_t first, std::size_t count) {
    for (std::size_t i = first; i < first + count; ++i) {
      rgba[4 * i] = byte_of(fgr, i);
      rgba[4 * i + 1] = byte_of(fgr, pixels + i);
      rgba[4 * i + 2] = byte_of(fgr, 2 * pixels + i);
      rgba[4 * i + 3] = byte_of(pha, i);
    }
  });
}

}  // namespace zorvik::matte
