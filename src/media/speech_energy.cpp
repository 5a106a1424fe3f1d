/*
 * Reduces a source's speech audio to two bytes per hop, a level and a crossing count, and keeps
 * them as a JSON record in the source folder. A request is answered from that record when it
 * matches; otherwise a pool thread reads, decodes and measures the WAV file while the caller waits
 * up to a limit. Only the waiting side writes the record, and only after a success, so timeouts,
 * cancellations and errors leave the stored file alone.
 */
#include "media/speech_energy.hpp"

#include "core/atomic_file.hpp"
#include "core/base64.hpp"
#include "core/jobs.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/runtime.hpp"
#include "core/try.hpp"
#include "media/analysis_source.hpp"
#include "media/source_entry.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <limits>
#include <memory>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// At 10 ms a hop, 6000 hops are one minute of audio.
constexpr std::uint64_t kCancelEveryHops = 6000;
// The cache holds one small number per hop of the audio.
constexpr std::uint64_t kMaxSpeechEnergyFileBytes = 64 * 1024 * 1024;
// A WAV file's sizes are 32-bit: none is larger.
constexpr std::uint64_t kMaxWavBytes = 4ull * 1024 * 1024 * 1024;

core::AppError bad_audio_error() {
  return core::app_error_new("bad_audio", "อ่านไฟล์เสียงไม่ได้");
}

// Little endian: the bytes 34 12 give 0x1234. Going through unsigned char keeps a byte such as
// 0xFF from being sign-extended over the upper bits. The caller makes sure that at + 1 is inside
// the data.
std::uint16_t u16_at(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

std::uint32_t u32_at(std::string_view bytes, std::size_t at) {
  // The high half is widened before the shift, as shifting a promoted int could run into its sign
  // bit.
  return static_cast<std::uint32_t>(u16_at(bytes, at)) |
         (static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16);
}

// The parts of a "fmt " chunk the decoder needs, found at offsets 0, 2, 4 and 14 of its body.
struct WavFormat {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
};

core::Result<SpeechEnergy> analyse_file(const fs::path& audio, std::string hash,
                                        const core::CancelFlag& cancel) {
  const auto bytes = core::read_file(audio, kMaxWavBytes);
  if (!bytes) {
    return std::unexpected(core::app_error_io("อ่านไฟล์เสียง", bytes.error()));
  }
  // Reading a long file takes time and decoding has no checkpoint of its own, so the flag is
  // looked at between the two.
  TRY(core::check_cancelled(cancel));
  const auto mono = TRY(decode_wav_mono16(*bytes));
  return compute_speech_energy(mono, std::move(hash), cancel);
}

}  // namespace

const core::record::Table& SpeechEnergy::fields() {
  namespace record = core::record;
  // Static, because a reference to the table leaves this function.
  static constexpr record::Field kFields[] = {
      record::required<&SpeechEnergy::version>("version"),
      record::required<&SpeechEnergy::hash>("hash"),
      record::required<&SpeechEnergy::hop_sec>("hopSec"),
      record::required<&SpeechEnergy::frames>("frames"),
      record::required<&SpeechEnergy::db>("db"),
      record::required<&SpeechEnergy::zcr>("zcr"),
  };
  static constexpr record::Table kTable{"SpeechEnergy", kFields};
  return kTable;
}

// Only the shape is judged here; whether version and hash fit the request is checked by
// speech_energy_for.
std::optional<SpeechEnergy> parse_speech_energy(std::string_view text) {
  const auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::nullopt;
  }
  auto record = core::record::read<SpeechEnergy>(*parsed);
  if (!record) {
    return std::nullopt;
  }
  return std::move(*record);
}

core::Result<MonoAudio> decode_wav_mono16(std::string_view bytes) {
  // The size is tested against 12 first because substr throws when its start lies past the end. 20
  // bytes are the RIFF header and one chunk header.
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE" ||
      bytes.size() < 20) {
    return std::unexpected(bad_audio_error());
  }
  std::optional<WavFormat> format;
  std::size_t at = 12;
  // Walks the chunks, each an id, a 32-bit size and a body, until the data chunk has been decoded
  // or no full chunk header is left.
  while (at + 8 <= bytes.size()) {
    const std::string_view id = bytes.substr(at, 4);
    const std::uint64_t size = u32_at(bytes, at + 4);
    const std::size_t body = at + 8;
    // Clipped to the file, so a data chunk that claims more bytes than are present still yields
    // the samples that are there.
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(body + size, bytes.size()));
    if (id == "fmt " && end - body >= 16) {
      format = WavFormat{u16_at(bytes, body), u16_at(bytes, body + 2), u32_at(bytes, body + 4),
                         u16_at(bytes, body + 14)};
    } else if (id == "data") {
      // The format has to come before the data. A channel count of zero would also make the frame
      // size below a zero divisor.
      if (!format || (format->tag != 1 && format->tag != 0xFFFE) || format->bits != 16 ||
          format->channels == 0 || format->rate == 0) {
        return std::unexpected(bad_audio_error());
      }
      const std::size_t frame_bytes = 2u * format->channels;
      // Rounds down, dropping a cut-off last frame: 10 bytes of stereo at 4 bytes a frame give 2
      // frames.
      const std::size_t frames = (end - body) / frame_bytes;
      MonoAudio audio;
      audio.sample_rate = format->rate;
      audio.samples.reserve(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        // 32 bits are enough even for 65535 channels at -32768, which add up to -2147450880.
        std::int32_t sum = 0;
        const std::size_t base = body + f * frame_bytes;
        for (std::size_t c = 0; c < format->channels; ++c) {
          sum += static_cast<std::int16_t>(u16_at(bytes, base + 2 * c));
        }
        // The division is signed and truncates toward zero: -3 and 0 average to -1.
        audio.samples.push_back(
            static_cast<std::int16_t>(sum / static_cast<std::int32_t>(format->channels)));
      }
      return audio;
    }
    // Chunks are padded to an even length, so a size of 5 moves on by 6. The unclipped size is
    // used: a chunk that reaches past the end stops the walk, and the file is refused for having
    // no data.
    const std::uint64_t next = body + size + (size % 2);
    if (next > bytes.size()) {
      break;
    }
    at = static_cast<std::size_t>(next);
  }
  return std::unexpected(bad_audio_error());
}

core::Result<SpeechEnergy> compute_speech_energy(const MonoAudio& audio, std::string hash,
                                                 const core::CancelFlag& cancel) {
  // 16000 Hz gives hops of 160 samples. The minimum of 1 covers tiny rates: 40 Hz rounds to 0,
  // which would be a zero divisor below.
  const std::size_t hop = std::max<std::size_t>(
      1, static_cast<std::size_t>(std::round(static_cast<double>(audio.sample_rate) * 0.01)));
  const std::size_t count = audio.samples.size();
  // Rounds up so that the tail gets a hop: 400 samples in hops of 160 make 3, the last of 80. No
  // samples make no hops and two empty tracks.
  const std::size_t hops = (count + hop - 1) / hop;
  std::string levels;
  std::string crossings;
  levels.reserve(hops);
  crossings.reserve(hops);
  for (std::size_t i = 0; i < hops; ++i) {
    // True for the first hop as well, so a flag set beforehand stops the work at once.
    if (i % kCancelEveryHops == 0) {
      TRY(core::check_cancelled(cancel));
    }
    const std::size_t start = i * hop;
    // At least 1, since the hop count was rounded up from the sample count; the mean below relies
    // on it.
    const std::size_t n = std::min(hop, count - start);
    double sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
      const double s = audio.samples[start + k];
      sum += s * s;
    }
    const double rms = std::sqrt(sum / static_cast<double>(n)) / 32768.0;
    double level = 0;
    // The logarithm of 0 is minus infinity, so digital silence keeps level 0. An rms of 0.1 is -20
    // dB and becomes 80.
    if (rms > 0) {
      level = std::round(20.0 * std::log10(rms)) + 100.0;
    }
    // Very faint hops fall below the scale: a single sample of 1 among 160 is about -112 dB, which
    // would be -12 and is stored as 0.
    levels.push_back(static_cast<char>(static_cast<unsigned char>(std::clamp(level, 0.0, 100.0))));
    unsigned changes = 0;
    // Only neighbours within the hop are compared, so a sign change across the border of two hops
    // is not counted. Zero counts as positive: -1, 0 is a crossing and 5, 0 is none.
    for (std::size_t k = 1; k < n; ++k) {
      if ((audio.samples[start + k - 1] < 0) != (audio.samples[start + k] < 0)) {
        ++changes;
      }
    }
    // Capped to fit a byte; a 480-sample hop at 48000 Hz could reach 479.
    crossings.push_back(static_cast<char>(static_cast<unsigned char>(std::min(changes, 255u))));
  }
  SpeechEnergy record;
  record.hash = std::move(hash);
  record.frames = hops;
  record.db = core::base64_encode(levels);
  record.zcr = core::base64_encode(crossings);
  return record;
}

// Ten minutes of audio get 600 / 60 + 10 = 20 seconds, and from 50 minutes on the cap of 60
// applies.
std::chrono::milliseconds speech_energy_limit(double duration) {
  double secs = 20;
  if (std::isfinite(duration) && duration > 0) {
    secs = std::min(duration / 60.0 + 10.0, 60.0);
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(secs * 1000)));
}

core::Result<SpeechEnergy> speech_energy_for(const fs::path& project, std::string_view hash,
                                             const core::CancelFlag& cancel,
                                             std::optional<std::chrono::milliseconds> limit) {
  auto folder = TRY(analysis_source_folder(project, hash));
  const fs::path cache = folder / kSpeechEnergyFile;
  if (const auto text = core::read_file(cache, kMaxSpeechEnergyFileBytes)) {
    // A stored text that is unreadable, malformed or made for another version or hash is no error;
    // it falls through to a new analysis, which replaces it.
    if (auto cached = parse_speech_energy(*text);
        cached && cached->version == 1 && cached->hash == hash) {
      return std::move(*cached);
    }
  }
  auto source = TRY(load_imported_source(folder));
  // The analysis runs on its own pool thread so that the limit can answer while it runs; a late
  // result is dropped with the promise and nothing is written.
  auto promise = std::make_shared<std::promise<core::Result<SpeechEnergy>>>();
  auto answer = promise->get_future();
  core::Runtime::instance().spawn_blocking(
      [promise, audio = source.audio, owned_hash = std::string(hash), cancel] {
        try {
          promise->set_value(analyse_file(audio, owned_hash, cancel));
        } catch (...) {
          // Carries the exception to the waiting side, where get() throws it again and it becomes
          // an ordinary error.
          promise->set_exception(std::current_exception());
        }
      });
  if (answer.wait_for(limit.value_or(speech_energy_limit(source.manifest.info.duration))) !=
      std::future_status::ready) {
    return std::unexpected(core::app_error_new("timeout", "วิเคราะห์เสียงนานเกินไป จึงหยุดไว้"));
  }
  core::Result<SpeechEnergy> record;
  try {
    record = answer.get();
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed("วิเคราะห์เสียง", failure.what()));
  }
  if (record) {
    // A record that cannot be stored is still the answer; the next call computes again.
    (void)core::write_file_replace(cache, core::record::write(*record).dump());
  }
  return record;
}

}  // namespace zorvik::media
