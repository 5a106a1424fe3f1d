// Two pieces of plain signal processing that beat detection and the reference-video analysis
// share: 16-bit PCM to floating-point samples, and the radix-2 FFT.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik::media {

// The first channel of interleaved signed 16-bit little-endian PCM, each sample divided by
// 32768; `frame_bytes` is 2 times the channel count (at least 2). A last incomplete frame is
// left out.
std::vector<float> pcm_s16_first_channel_f32(std::string_view bytes, std::size_t frame_bytes);

// The forward discrete Fourier transform of `re` + i`im` in place, unscaled; both hold n values,
// n a power of two.
void fft_radix2(std::span<double> re, std::span<double> im);

}  // namespace zorvik::media
