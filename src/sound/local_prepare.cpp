/*
 * Gives the page a playable path for a local sound reference. An audio file is answered directly;
 * a video goes through a WAV file in the cache, whose name is a hash of the video's path, size and
 * last-write time, so finding the name is enough to know that the extraction belongs to the video
 * as it is now. The reference is resolved and checked before anything is opened to the page or
 * extracted. The extraction writes to a temporary file and commits it only after ffmpeg has
 * succeeded.
 */
#include "sound/local_prepare.hpp"

#include "core/asset_scope.hpp"
#include "core/clock.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"
#include "sound/local_scan.hpp"
#include "sound/local_settings.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_pack.hpp"
#include "sound/sound_texts.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstdint>
#include <memory>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// A WAV file of this size or less holds no sound: it is made again.
constexpr std::uintmax_t kBareWavBytes = 44;

// Lowest byte first, whatever the machine's own order: 258 (0x0102) is appended as 02 01 and six
// zero bytes.
void append_u64_le(std::string& bytes, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) {
    bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// SipHash-1-3 under two zero keys, as a 64-bit value.
std::uint64_t siphash13_zero_key(std::string_view bytes) {
  const std::unique_ptr<EVP_MAC, decltype(&EVP_MAC_free)> mac(
      EVP_MAC_fetch(nullptr, "SIPHASH", nullptr), &EVP_MAC_free);
  const std::unique_ptr<EVP_MAC_CTX, decltype(&EVP_MAC_CTX_free)> context(
      mac ? EVP_MAC_CTX_new(mac.get()) : nullptr, &EVP_MAC_CTX_free);
  std::array<unsigned char, 16> key{};
  std::size_t out_size = 8;
  unsigned int compression_rounds = 1;
  unsigned int finalisation_rounds = 3;
  // All three settings are needed: OpenSSL's own defaults are 2 and 4 rounds and a 16-byte result,
  // which would give other file names. The entries point at the locals above, which must live
  // until the init call has read them.
  const OSSL_PARAM params[] = {
      OSSL_PARAM_size_t(OSSL_MAC_PARAM_SIZE, &out_size),
      OSSL_PARAM_uint(OSSL_MAC_PARAM_C_ROUNDS, &compression_rounds),
      OSSL_PARAM_uint(OSSL_MAC_PARAM_D_ROUNDS, &finalisation_rounds),
      OSSL_PARAM_END,
  };
  std::array<unsigned char, 8> out{};
  std::size_t written = 0;
  // OpenSSL 3 always carries SipHash; a library without it names every file the same, which
  // only costs a fresh extraction.
  if (!context || EVP_MAC_init(context.get(), key.data(), key.size(), params) != 1 ||
      EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size()) != 1 ||
      EVP_MAC_final(context.get(), out.data(), &written, out.size()) != 1) {
    return 0;
  }
  // Reads the result as little endian, from the last byte down: 02 01 followed by six zeros gives
  // 0x0102.
  std::uint64_t value = 0;
  for (int i = 7; i >= 0; --i) {
    value = (value << 8) | out[static_cast<std::size_t>(i)];
  }
  return value;
}

bool holds_sound(const fs::path& file) {
  std::error_code error;
  // `file_size` has to run before `error` is read; on failure it answers a huge value that would
  // pass the size test alone.
  return core::is_file(file) && fs::file_size(file, error) > kBareWavBytes && !error;
}

core::AppError local_sound_missing(const fs::path& path) {
  return core::app_error_new("not_found", std::string(texts::kLocalSoundMissingBefore) +
                                              storage::path_text(path) +
                                              std::string(texts::kLocalSoundMissingAfter));
}

}  // namespace

// The bytes hashed here decide which cached file is found again, so a change to their order or
// form makes each video be extracted anew under another name.
std::string prepared_file_name(const fs::path& source) {
  std::string bytes = to_forward_slashes(storage::path_text(source));
  // UTF-8 text never contains 0xFF, so the end of the path cannot be confused with the numbers
  // after it.
  bytes.push_back(static_cast<char>(0xFF));
  std::error_code error;
  const auto size = fs::file_size(source, error);
  // The time is not asked for once the size has failed: a successful second call would clear
  // `error` and hide the first failure.
  const auto written = error ? fs::file_time_type() : fs::last_write_time(source, error);
  if (error) {
    // One failure drops both values, even a size that was read. The leading 0 or 1 keeps "unknown"
    // apart from a real value of zero.
    append_u64_le(bytes, 0);
    append_u64_le(bytes, 0);
  } else {
    append_u64_le(bytes, 1);
    append_u64_le(bytes, size);
    append_u64_le(bytes, 1);
    append_u64_le(bytes, core::unix_millis(written));
  }
  return fmt::format("{:016x}.wav", siphash13_zero_key(bytes));
}

core::Status sfx_prepare_local_file(const fs::path& source, const fs::path& output) {
  // A bare file name has no parent, and there is then no folder to make.
  if (output.has_parent_path()) {
    std::error_code error;
    fs::create_directories(output.parent_path(), error);
    if (error) {
      return std::unexpected(core::app_error_io(texts::kCreateSfxFolder, error));
    }
  }
  auto temp = core::TempOutput::create(output, "part.wav", core::TempNaming::per_process);
  if (!temp) {
    return std::unexpected(core::app_error_io(texts::kSaveSfx, temp.error()));
  }
  auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(std::move(ffmpeg.error()));
  }
  media::FfmpegRun run;
  run.program = *ffmpeg;
  run.args = media::ffmpeg_base_args();
  const auto door = media::media_input(source);
  run.args.insert(run.args.end(), door.begin(), door.end());
  // `-map 0:a:0` makes ffmpeg fail for a source without an audio stream. `-t` stands among the
  // output options and so limits what is written: 60 s of 48,000 stereo 16-bit samples is about
  // 11.5 MB.
  run.args.insert(run.args.end(), {"-map", "0:a:0", "-vn", "-ac", "2", "-ar", "48000", "-c:a",
                                   "pcm_s16le", "-t", "60", media::ffmpeg_file_arg(temp->path())});
  run.step = "sfx-audio";
  run.cancel = core::CancelFlag();
  run.stdout_limit = 4096;
  run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kExtractionLimit,
                                    std::string(texts::kExtractionTooSlow));
  if (auto ran = media::run_ffmpeg(run); !ran) {
    return std::unexpected(std::move(ran.error()));  // the temporary file goes with `temp`
  }
  if (const auto error = temp->commit()) {
    return std::unexpected(core::app_error_io(texts::kSaveSfx, error));
  }
  return {};
}

core::Result<std::string> sfx_local_prepare(std::string_view reference) {
  auto resolved = sfx_resolve_file(reference);
  if (!resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  auto cache = sfx_cache_dir();
  if (!cache) {
    return std::unexpected(std::move(cache.error()));
  }
  // Judged, read and opened to the page by where it really is, found once: a link named like a
  // sound must not carry another file through the checks and into the page's reach.
  std::error_code error;
  const fs::path real = fs::canonical(*resolved, error);
  if (error || !fs::is_regular_file(real, error) || error) {
    return std::unexpected(local_sound_missing(*resolved));
  }
  // Tested on the real path: a link `a.mp3` that leads to `notes.txt` is refused here.
  if (!is_sound_file_ext(real)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kNotASoundFile)));
  }
  if (!is_media_ext(real)) {
    // The page asks for the path it was given; the asset scheme follows it to this same file.
    core::asset_scope_allow_file(real);
    return storage::path_text(*resolved);
  }
  const fs::path prepared = *cache / "local" / prepared_file_name(real);
  // A changed video has another name and so is not found here; a bare header under the right name
  // is replaced.
  if (!holds_sound(prepared)) {
    if (auto made = sfx_prepare_local_file(real, prepared); !made) {
      return std::unexpected(std::move(made.error()));
    }
  }
  core::asset_scope_allow_file(prepared);
  return storage::path_text(prepared);
}

}  // namespace zorvik::sound
