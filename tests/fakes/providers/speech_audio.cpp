/*
 * Runs the ffmpeg found on PATH to synthesise a sine tone and returns the encoded bytes it writes
 * to standard output. The public functions differ only in the rate, channel count, length and
 * encoder arguments they hand to one shared helper. Only the MP3 is kept for later callers; each
 * PCM or WAV call starts a new process.
 */
#include "fakes/providers/speech_audio.hpp"

#include "core/subprocess.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <vector>

namespace zorvik::fakes {

namespace {

// ffmpeg's output on its standard output: a sine tone, encoded as `output` says.
std::string ffmpeg_tone(std::uint32_t sample_rate, std::uint32_t channels, double seconds,
                        const std::vector<std::string>& output) {
  const auto program = core::find_on_path("ffmpeg");
  if (!program) {
    throw std::runtime_error("ffmpeg is not on PATH");
  }
  core::SubprocessOptions options;
  options.program = program->string();
  options.args = {"-hide_banner", "-nostdin",
                  "-loglevel",    "error",
                  "-f",           "lavfi",
                  "-i",           fmt::format("sine=frequency=440:sample_rate={}", sample_rate),
                  "-t",           fmt::format("{}", seconds),
                  "-ac",          std::to_string(channels)};
  // These must come before "pipe:1", because ffmpeg applies output options to the output named
  // after them.
  options.args.insert(options.args.end(), output.begin(), output.end());
  options.args.push_back("pipe:1");
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto result = core::run(std::move(options));
  // Two failures meet here: no result at all, described by its error, and a run that ended badly,
  // described by ffmpeg's own messages.
  if (!result || !result->success()) {
    throw std::runtime_error("ffmpeg could not make speech audio: " +
                             (result ? result->stderr_text : result.error().message()));
  }
  return std::move(result->stdout_text);
}

}  // namespace

const std::string& speech_mp3() {
  // The static is initialised once even with concurrent callers; if ffmpeg throws, the next call
  // tries again.
  static const std::string mp3 =
      ffmpeg_tone(44100, 1, 1.0, {"-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"});
  return mp3;
}

std::string speech_pcm(std::uint32_t sample_rate, double seconds) {
  // The s16le format has no header, so the reader must know the rate: 0.5 seconds at 24000 Hz is
  // 12000 samples, or 24000 bytes.
  return ffmpeg_tone(sample_rate, 1, seconds, {"-c:a", "pcm_s16le", "-f", "s16le"});
}

std::string speech_wav(std::uint32_t sample_rate, std::uint32_t channels, double seconds,
                       std::string_view codec) {
  return ffmpeg_tone(sample_rate, channels, seconds,
                     {"-c:a", std::string(codec), "-bitexact", "-f", "wav"});
}

}  // namespace zorvik::fakes
