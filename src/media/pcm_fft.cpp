#include "media/pcm_fft.hpp"

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>

namespace zorvik::media {
namespace {

// cos and sin of j * (-2 pi / len) for every block length len = 2, 4, ... n and j below len / 2,
// each computed directly as the transform's definition has it; kept per thread for the last n,
// since an analysis transforms thousands of frames of one size.
const std::vector<double>& twiddles_for(std::size_t n) {
  thread_local std::size_t made_for = 0;
  thread_local std::vector<double> table;
  if (made_for != n) {
    table.clear();
    for (std::size_t len = 2; len <= n; len <<= 1) {
      const double angle = -2 * std::numbers::pi / static_cast<double>(len);
      for (std::size_t j = 0; j < len / 2; ++j) {
        table.push_back(std::cos(static_cast<double>(j) * angle));
        table.push_back(std::sin(static_cast<double>(j) * angle));
      }
    }
    made_for = n;
  }
  return table;
}

}  // namespace

std::vector<float> pcm_s16_first_channel_f32(std::string_view bytes, std::size_t frame_bytes) {
  frame_bytes = std::max<std::size_t>(frame_bytes, 2);
  std::vector<float> samples;
  samples.reserve(bytes.size() / frame_bytes);
  for (std::size_t at = 0; at + frame_bytes <= bytes.size(); at += frame_bytes) {
    const auto low = static_cast<std::uint8_t>(bytes[at]);
    const auto high = static_cast<std::uint8_t>(bytes[at + 1]);
    const auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
    samples.push_back(static_cast<float>(value) / 32768.0F);
  }
  return samples;
}

void fft_radix2(std::span<double> re, std::span<double> im) {
  const std::size_t n = re.size();
  if (n <= 1) {
    return;
  }
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) {
      j ^= bit;
    }
    j ^= bit;
    if (i < j) {
      std::swap(re[i], re[j]);
      std::swap(im[i], im[j]);
    }
  }
  const std::vector<double>& twiddles = twiddles_for(n);
  std::size_t at = 0;  // where this length's twiddles begin
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2;
    for (std::size_t j = 0; j < half; ++j) {
      const double wr = twiddles[2 * (at + j)];
      const double wi = twiddles[2 * (at + j) + 1];
      for (std::size_t start = 0; start < n; start += len) {
        const std::size_t a = start + j;
        const std::size_t b = a + half;
        const double vr = wr * re[b] - wi * im[b];
        const double vi = wr * im[b] + wi * re[b];
        re[b] = re[a] - vr;
        im[b] = im[a] - vi;
        re[a] += vr;
        im[a] += vi;
      }
    }
    at += half;
  }
}

}  // namespace zorvik::media
