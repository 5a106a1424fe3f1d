// RIFF/WAVE bytes: reading the format and the samples of a file a provider sent, and mixing
// 16-bit frames down to one channel. Whether the format is one a line may be made of, and the
// mono file written from it, are the speech door's (voice/speech_audio.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::voice {

struct WavFormat {
  std::uint16_t tag = 0;  // 1 PCM, 0xFFFE extensible
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
};

struct WavView {
  WavFormat format;
  std::string_view data;  // the "data" chunk's bytes, within the file given
};

// The format and data of a WAV file; none when its chunks cannot be walked ("RIFF"/"WAVE"
// missing, a chunk passing the end, no "fmt " before "data"). A data size of 0 or 0xFFFFFFFF
// runs to the end, as streamed files write it; a longer declared size is cut at the end.
std::optional<WavView> read_wav(std::string_view bytes);

// Interleaved 16-bit little-endian frames of `channels` samples mixed to one: each frame's sum
// divided by the channel count, rounded toward zero; a partial frame at the end is dropped.
std::string mix_to_mono(std::string_view samples, std::uint16_t channels);

}  // namespace zorvik::voice
