/*
 * Walks the chunks of a WAV file held in memory and mixes 16-bit frames to mono. `read_wav` copies
 * no samples: its view points into the caller's bytes, which must outlive it. The mixer trusts its
 * caller that the samples are 16-bit.
 */
#include "voice/wav_audio.hpp"

#include <algorithm>

namespace zorvik::voice {

namespace {

// Bytes go through `unsigned char` so that 0x80 and above are not sign-extended over the others.
// The caller checks the bounds.
std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

std::uint16_t read_u16(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

}  // namespace

std::optional<WavView> read_wav(std::string_view bytes) {
  // 20 bytes are the 12-byte RIFF header and one 8-byte chunk header.
  if (bytes.size() < 20 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return std::nullopt;
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  while (true) {
    // The first test keeps the unsigned subtraction from wrapping: the pad byte of an odd last
    // chunk may put `at` one past the end.
    if (at > bytes.size() || bytes.size() - at < 8) {
      return std::nullopt;
    }
    const std::string_view id = bytes.substr(at, 4);
    const std::uint32_t size = read_u32(bytes, at + 4);
    const std::size_t data_at = at + 8;
    if (id == "data") {
      if (!format) {
        return std::nullopt;
      }
      const std::size_t left = bytes.size() - data_at;
      const std::size_t length =
          size == 0 || size == 0xFFFFFFFFu ? left : std::min<std::size_t>(size, left);
      return WavView{*format, bytes.substr(data_at, length)};
    }
    if (bytes.size() - data_at < size) {
      return std::nullopt;
    }
    if (id == "fmt ") {
      if (size < 16) {
        return std::nullopt;  // the bits per sample would lie past the chunk
      }
      format = WavFormat{read_u16(bytes, data_at), read_u16(bytes, data_at + 2),
                         read_u32(bytes, data_at + 4), read_u16(bytes, data_at + 14)};
    }
    // Chunks are padded to an even length: a size of 5 advances by 6.
    at = data_at + size + (size % 2);
  }
}

std::string mix_to_mono(std::string_view samples, std::uint16_t channels) {
  if (channels <= 1) {
    return std::string(samples);
  }
  const std::size_t frame_bytes = 2u * channels;
  // Ten bytes of stereo make two 4-byte frames; the last two bytes are dropped.
  const std::size_t frames = samples.size() / frame_bytes;
  std::string out;
  out.reserve(frames * 2);
  for (std::size_t frame = 0; frame < frames; ++frame) {
    // 32 bits are enough: 65535 channels at -32768 sum to -2147450880.
    std::int32_t sum = 0;
    for (std::size_t channel = 0; channel < channels; ++channel) {
      sum += static_cast<std::int16_t>(read_u16(samples, frame * frame_bytes + channel * 2));
    }
    // Signed division: samples -3 and 0 give -1.
    put_u16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(sum / channels)));
  }
  return out;
}

}  // namespace zorvik::voice
