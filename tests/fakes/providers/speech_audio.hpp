// Real audio for the speech fakes, made once per process by the real ffmpeg (a sine tone): what
// the speech services answer is audio a decoder reads, so tests can probe what the program kept.
#pragma once

#include <cstdint>
#include <string>

namespace zorvik::fakes {

// A second of MP3 at 44.1 kHz, 128 kbit/s, mono (ElevenLabs' and the relay's mp3_44100_128).
const std::string& speech_mp3();

// Raw signed 16-bit little-endian PCM, mono, `seconds` long at `sample_rate` (Gemini's L16).
std::string speech_pcm(std::uint32_t sample_rate, double seconds);

// A WAV file of 16-bit PCM with `channels` channels.
std::string speech_wav(std::uint32_t sample_rate, std::uint32_t channels, double seconds,
                       std::string_view codec = "pcm_s16le");

}  // namespace zorvik::fakes
