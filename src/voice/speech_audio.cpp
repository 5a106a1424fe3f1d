/*
 * Recognises MP3 bytes, wraps raw PCM samples into a WAV file and works out how long either lasts.
 * wav_speech and mp3_speech are the two ways to a SpokenAudio; both return none instead of a clip
 * whose duration rounds to zero, and both leave alignment and charge for the caller to fill.
 * Durations come from byte counts alone, so no audio is decoded here.
 */
#include "voice/speech_audio.hpp"

#include <cmath>
#include <limits>

namespace zorvik::voice {

namespace {

constexpr std::size_t kWavHeaderBytes = 44;

// Goes through unsigned char because a plain char may be signed, and 0xFF would then not compare
// equal to 0xFF.
unsigned byte_at(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]);
}

// The length of the ID3v2 tag at the start of `bytes` (header, body and footer), 0 when none.
std::size_t id3v2_length(std::string_view bytes) {
  if (bytes.size() < 10 || !bytes.starts_with("ID3") || byte_at(bytes, 3) == 0xFF ||
      byte_at(bytes, 4) == 0xFF) {
    return 0;
  }
  std::size_t size = 0;
  for (std::size_t i = 6; i < 10; ++i) {
    if ((byte_at(bytes, i) & 0x80u) != 0) {
      return 0;  // the size is written seven bits a byte
    }
    // Four bytes of seven bits each: 00 00 02 01 gives 2 * 128 + 1 = 257, so a tag without a
    // footer is 267 bytes long in all.
    size = (size << 7) | byte_at(bytes, i);
  }
  const bool footer = (byte_at(bytes, 5) & 0x10u) != 0;
  return 10 + size + (footer ? 10 : 0);
}

// Tests a single four-byte header, without following it to a next frame. FF FB 90 00 passes, while
// a page or JSON fails at its first byte. A position past the end, as after a tag longer than the
// data, is false.
bool mpeg_frame_header(std::string_view bytes, std::size_t at) {
  if (bytes.size() < at + 4) {
    return false;
  }
  const unsigned b1 = byte_at(bytes, at + 1);
  const unsigned b2 = byte_at(bytes, at + 2);
  const bool sync = byte_at(bytes, at) == 0xFF && (b1 & 0xE0u) == 0xE0u;
  const bool version = ((b1 >> 3) & 0x3u) != 0x1u;  // 01 is reserved
  const bool layer = ((b1 >> 1) & 0x3u) != 0x0u;    // 00 is reserved
  const bool bit_rate = (b2 >> 4) != 0xFu;          // 1111 is invalid
  const bool sample_rate = ((b2 >> 2) & 0x3u) != 0x3u;
  return sync && version && layer && bit_rate && sample_rate;
}

// Lowest byte first, as WAV requires: 44100, or 0xAC44, is written as 44 AC 00 00.
void put_u32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFFu));
  }
}

void put_u16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFFu));
  out.push_back(static_cast<char>((value >> 8) & 0xFFu));
}

// The 44-byte header of mono 16-bit PCM and the samples; the rate and size were checked.
std::string mono_wav(std::string_view samples, std::uint32_t sample_rate) {
  const auto size = static_cast<std::uint32_t>(samples.size());
  std::string out;
  out.reserve(kWavHeaderBytes + samples.size());
  out.append("RIFF");
  // The RIFF size leaves out its own first 8 bytes, hence 36 of the 44 header bytes plus the
  // samples. The limit in wav_speech keeps this sum within 32 bits.
  put_u32(out, 36 + size);
  out.append("WAVEfmt ");
  put_u32(out, 16);
  put_u16(out, 1);
  put_u16(out, 1);
  put_u32(out, sample_rate);
  // Bytes per second: one channel of two-byte samples.
  put_u32(out, sample_rate * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  out.append("data");
  put_u32(out, size);
  out.append(samples);
  return out;
}

// Rounded to whole milliseconds, so 11 samples at 24000 a second, about 0.46 ms, give 0. The rate
// must not be zero; wav_speech checks it first.
double mono_duration(std::size_t sample_bytes, std::uint32_t sample_rate) {
  const double seconds = static_cast<double>(sample_bytes / 2) / sample_rate;
  return std::round(seconds * 1000.0) / 1000.0;
}

}  // namespace

bool usable_speech_rate(std::uint32_t rate) {
  return rate >= kLowestSpeechRate && rate <= kHighestSpeechRate;
}

bool usable_speech_wav(const WavFormat& format) {
  return (format.tag == 1 || format.tag == 0xFFFE) && format.bits == 16 &&
         usable_speech_rate(format.sample_rate) && format.channels >= 1 &&
         format.channels <= kMostSpeechChannels;
}

std::optional<SpokenAudio> wav_speech(std::string_view samples, std::uint32_t rate) {
  if (!usable_speech_rate(rate) ||
      samples.size() > std::numeric_limits<std::uint32_t>::max() - kWavHeaderBytes) {
    return std::nullopt;
  }
  // A trailing odd byte is half a sample and is dropped: 4801 bytes become 4800, which is 2400
  // samples or 0.1 seconds at 24000.
  const std::string_view whole = samples.substr(0, samples.size() - samples.size() % 2);
  const double duration = mono_duration(whole.size(), rate);
  if (duration <= 0) {
    return std::nullopt;
  }
  return SpokenAudio{.bytes = mono_wav(whole, rate),
                     .duration_sec = duration,
                     .alignment = std::nullopt,
                     .charged_mc = std::nullopt};
}

bool is_mp3_audio(std::string_view bytes) {
  std::size_t at = 0;
  // A file may carry more than one tag; each is skipped whole.
  while (at < bytes.size()) {
    const std::size_t tag = id3v2_length(bytes.substr(at));
    if (tag == 0) {
      break;
    }
    // A tag found is at least 10 bytes long, so the loop moves forward each time and ends.
    at += tag;
  }
  return mpeg_frame_header(bytes, at);
}

std::optional<SpokenAudio> mp3_speech(std::string bytes) {
  // The size is read before `bytes` is moved into the result.
  const double duration = mp3_duration(bytes.size());
  if (!is_mp3_audio(bytes) || duration <= 0) {
    return std::nullopt;
  }
  return SpokenAudio{.bytes = std::move(bytes),
                     .duration_sec = duration,
                     .alignment = std::nullopt,
                     .charged_mc = std::nullopt};
}

// Holds for a constant 128 kbit/s only, the rate both MP3 requests ask for: 16,000 bytes are one
// second. Tag bytes count as sound too.
double mp3_duration(std::size_t bytes) {
  return std::round(static_cast<double>(bytes) * 8.0 / 128'000.0 * 1000.0) / 1000.0;
}

}  // namespace zorvik::voice
