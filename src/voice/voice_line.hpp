// One spoken line: its records (the character timing, the metadata file beside the audio, the
// reply), the model, language, style and text rules, the cache key that names its files, and
// `synthesize_voice`, which reuses the files of a line spoken before or has the provider speak it
// and saves the two files.
#pragma once

#include "aicore/ai_error.hpp"
#include "voice/voice_context.hpp"
#include "voice/voice_provider.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::voice {

inline constexpr std::string_view kDefaultElevenLabsModel = "eleven_v4_turbo";
inline constexpr std::string_view kDefaultGeminiModel = "gemini-3.8-flash-tts";
inline constexpr std::size_t kGeminiTextLimit = 4000;
inline constexpr std::size_t kElevenLabsTextLimit = 5000;

// The timing of every spoken character, in seconds from the start of the audio. Read from an
// object with the three keys or from the list of the three values.
struct Alignment {
  std::vector<std::string> characters;
  std::vector<double> start_times;
  std::vector<double> end_times;

  bool operator==(const Alignment&) const = default;
  static const core::record::Table& fields();
};

// The metadata file beside a line's audio, written as {durationSec, alignment}.
struct LineMeta {
  double duration_sec = 0;
  std::optional<Alignment> alignment;
  std::optional<std::uint64_t> charged_mc;  // read when present, never written
  std::optional<bool> cached;               // read when present, never written

  static const core::record::Table& fields();
};

// One line of the reply, every member always written.
struct SynthesizedLine {
  std::string id;
  std::string path;
  double duration_sec = 0;
  bool cached = false;
  std::optional<Alignment> alignment;
  std::optional<std::uint64_t> charged_mc;

  static const core::record::Table& fields();
};

// What a provider gives for a line.
struct SpokenAudio {
  std::string bytes;
  double duration_sec = 0;
  std::optional<Alignment> alignment;
  std::optional<std::uint64_t> charged_mc;
};

// The inputs of one line that reach the provider.
struct LineSettings {
  std::string voice_id;
  std::string model;
  std::string text;
  std::string style_prompt;
  std::string language;
  double speed = 1.0;
  double stability = 0.5;
};

// Where a line's two files live: `folder` (plain names) below `root`, reached through the core
// path guard so that no link leads the files out of it. `root` is the canonical project folder
// (which exists) or the voice cache folder (made when the files are first written).
struct LineFiles {
  std::filesystem::path root;
  std::filesystem::path folder;
  std::string stem;
  std::string_view extension;  // "mp3" or "wav"
  bool make_root = false;

  std::string audio_name() const;
  std::string meta_name() const;
  std::filesystem::path audio_path() const;
};

// The trimmed code in ASCII lower case; absent or empty gives "th".
std::string normalize_voice_language(const std::optional<std::string>& language);

// The provider's model for the language, or its refusal.
aicore::AiResult<std::string> choose_voice_model(VoiceProvider provider,
                                                 const std::optional<std::string>& model,
                                                 std::string_view language);

// The trimmed style (the default Thai narration style when absent or blank), cut to 500
// characters, with a phrase for a speed outside 0.97..1.03.
std::string voice_style_prompt(const std::optional<std::string>& style, double speed);

// Not blank after trimming, and at most `limit` characters (Unicode scalar values, as given).
aicore::AiResult<void> check_voice_text(std::string_view text, std::size_t limit);

std::size_t voice_text_limit(VoiceProvider provider);

// 32 lower-case hexadecimal digits: two 64-bit FNV-1a hashes of the key text (the provider's
// fields joined by 0x01, numbers with two decimals).
std::string voice_cache_key(VoiceProvider provider, const LineSettings& settings);

// "mp3", or "wav" for Gemini.
std::string_view voice_audio_extension(VoiceProvider provider);

// Writes the audio, then its metadata (whose failure is ignored), each whole through core's
// writer; the folder is made first. The reply's parts without `id`.
aicore::AiResult<SynthesizedLine> save_voice_line(const LineFiles& files, const SpokenAudio& audio);

// The existing files of the line when its audio is a file and its metadata reads; otherwise the
// provider speaks the line and both files are written anew. A folder that could never take them
// (a link out of the root) fails as `audio_write_error` before the provider is called.
aicore::AiResult<SynthesizedLine> synthesize_voice(const ResolvedVoiceProvider& provider,
                                                   const LineFiles& files,
                                                   const LineSettings& settings,
                                                   const VoiceContext& context);

}  // namespace zorvik::voice
