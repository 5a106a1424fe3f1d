// A compact loudness track of a source's extracted speech audio: for every 10 ms one level in
// dB and one count of zero crossings, which the front end uses to find pauses between words.
// Stored beside the source as "speech_energy.json" and computed again only when that record is
// missing or belongs to another version or source.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

inline constexpr std::string_view kSpeechEnergyFile = "speech_energy.json";

struct SpeechEnergy {
  std::uint32_t version = 1;
  std::string hash;
  double hop_sec = 0.01;
  std::uint64_t frames = 0;
  std::string db;   // base64 of one level byte (dBFS + 100, 0..100) per hop
  std::string zcr;  // base64 of one crossing count (at most 255) per hop

  bool operator==(const SpeechEnergy&) const = default;
  // {version, hash, hopSec, frames, db, zcr}; read back with every key required.
  static const core::record::Table& fields();
};

// The stored record, or none when the text is not one (unknown keys ignored).
std::optional<SpeechEnergy> parse_speech_energy(std::string_view text);

struct MonoAudio {
  std::vector<std::int16_t> samples;
  std::uint32_t sample_rate = 0;
};

// 16-bit PCM RIFF/WAVE (plain or extensible) mixed down to one channel by averaging with
// truncation; `bad_audio` "อ่านไฟล์เสียงไม่ได้" for anything else.
core::Result<MonoAudio> decode_wav_mono16(std::string_view bytes);

// One level and one crossing count per hop of round(rate × 0.01) samples (the last may be
// shorter); `cancelled` when the flag is set at a once-a-minute checkpoint.
core::Result<SpeechEnergy> compute_speech_energy(const MonoAudio& audio, std::string hash,
                                                 const core::CancelFlag& cancel);

// min(duration / 60 + 10, 60) seconds; 20 when the duration is not finite and above 0.
std::chrono::milliseconds speech_energy_limit(double duration);

// The command's body after its job is registered: the stored record when it is current, else
// the analysis of the source's audio under the time limit, stored and answered. `limit`
// replaces the duration's limit (tests).
core::Result<SpeechEnergy> speech_energy_for(
    const std::filesystem::path& project, std::string_view hash, const core::CancelFlag& cancel,
    std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace zorvik::media
