// The one door between a speech service's audio and a spoken line: every provider's reply (a
// Gemini WAV or raw L16, ElevenLabs' base64 MP3, the relay's MP3 chunks) becomes `SpokenAudio`
// here, after its format has been checked. A rate of 0 or 4294967295, 65,535 channels, or bytes
// that are not audio at all would otherwise be kept as a line of 0.0 s, and the line's cache
// would answer that line again and again.
#pragma once

#include "voice/voice_line.hpp"
#include "voice/wav_audio.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::voice {

// Speech is sampled between telephone and studio rates; a rate outside them is no speech.
inline constexpr std::uint32_t kLowestSpeechRate = 8'000;
inline constexpr std::uint32_t kHighestSpeechRate = 192'000;
// Up to 7.1 sound: more channels than that in a speech reply is a broken header.
inline constexpr std::uint16_t kMostSpeechChannels = 8;

bool usable_speech_rate(std::uint32_t rate);

// PCM (1) or extensible (0xFFFE), 16 bits per sample, a usable rate, 1 to 8 channels.
bool usable_speech_wav(const WavFormat& format);

// Mono 16-bit samples at a usable rate as a WAV line with its duration; none when the rate is not
// usable or the samples hold less than a millisecond of sound.
std::optional<SpokenAudio> wav_speech(std::string_view samples, std::uint32_t rate);

// Whether `bytes` begin, after any ID3v2 tags, with an MPEG audio frame header (sync, version,
// layer, bit rate and sample rate all valid).
bool is_mp3_audio(std::string_view bytes);

// MP3 at a constant 128 kbit/s as a line, its duration from its length; none when the bytes are
// not MP3 or hold less than a millisecond.
std::optional<SpokenAudio> mp3_speech(std::string bytes);

// Seconds of MP3 at a constant 128 kbit/s, rounded to the millisecond.
double mp3_duration(std::size_t bytes);

}  // namespace zorvik::voice
