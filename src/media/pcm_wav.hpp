// The sound the engine's passes write as WAV (the render's mix and segment sound, the dub
// track): 48 kHz, two channels, 16-bit samples. Its sizes are 32-bit fields of the header, so
// such a file has a longest length; a longer one would come out with a header that lies.
#pragma once

#include <cstdint>

namespace zorvik::media {

inline constexpr std::uint64_t kPcmWavBytesPerSecond = 48'000 * 2 * 2;

// The RIFF chunk's size counts everything after its first 8 bytes; ffmpeg's own chunks before
// the samples (format, tags, data header) take far less than this.
inline constexpr std::uint64_t kWavHeaderAllowanceBytes = 4096;

// In whole seconds: 22,369 (about 6 h 12 min).
inline constexpr std::uint64_t kLongestPcmWavSeconds =
    (std::uint64_t{0xFFFF'FFFF} - kWavHeaderAllowanceBytes) / kPcmWavBytesPerSecond;

static_assert(kLongestPcmWavSeconds == 22'369);

}  // namespace zorvik::media
