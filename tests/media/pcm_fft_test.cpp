// The FFT against a plain DFT, and the PCM conversion.
#include "media/pcm_fft.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

// The transform is forward (negative angle) and unscaled, so the sums are compared with no
// division by n. The sizes are powers of two, with 1 as the edge case, and the fixed seed repeats
// the same input on each run.
TEST(Fft, MatchesAPlainDft) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1, 1);
  for (const std::size_t n : {1u, 2u, 8u, 64u, 1024u}) {
    std::vector<double> re(n);
    std::vector<double> im(n);
    for (std::size_t i = 0; i < n; ++i) {
      re[i] = value(random);
      im[i] = value(random);
    }
    // `fft_radix2` overwrites its arguments, so the DFT needs copies of the input.
    const auto in_re = re;
    const auto in_im = im;
    fft_radix2(re, im);
    for (std::size_t k = 0; k < n; ++k) {
      double sum_re = 0;
      double sum_im = 0;
      for (std::size_t t = 0; t < n; ++t) {
        const double angle =
            -2 * std::numbers::pi * static_cast<double>(k * t) / static_cast<double>(n);
        sum_re += in_re[t] * std::cos(angle) - in_im[t] * std::sin(angle);
        sum_im += in_re[t] * std::sin(angle) + in_im[t] * std::cos(angle);
      }
      ASSERT_NEAR(re[k], sum_re, 1e-9) << n << " " << k;
      ASSERT_NEAR(im[k], sum_im, 1e-9) << n << " " << k;
    }
  }
  // An impulse at index 0 has a flat spectrum. The other inputs are zero, so no rounding enters
  // and exact equality holds.
  std::vector<double> impulse_re(1024, 0.0);
  std::vector<double> impulse_im(1024, 0.0);
  impulse_re[0] = 1;
  fft_radix2(impulse_re, impulse_im);
  for (std::size_t k = 0; k < 1024; ++k) {
    ASSERT_EQ(impulse_re[k], 1.0);
    ASSERT_EQ(impulse_im[k], 0.0);
  }
}

TEST(Pcm, TheFirstChannelAsFloats) {
  // Little-endian samples 0x8000 and 0x7FFF: −32768/32768 = −1 and 32767/32768 = 0.99997. The
  // explicit length is needed because the first byte is zero.
  const std::string bytes("\x00\x80\xFF\x7F", 4);
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes, 2), (std::vector<float>{-1.0F, 0.999969482421875F}));
  // The second argument is the bytes per frame: with 4, the second sample belongs to another
  // channel and is skipped.
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes, 4), std::vector<float>{-1.0F});
  // An incomplete frame at the end is dropped.
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes.substr(0, 3), 2), std::vector<float>{-1.0F});
}

}  // namespace
}  // namespace zorvik::media
