/*
 * Turns a sound's name into the path of a WAV file, rendering that file with ffmpeg when the cache
 * holds no usable one. The name is matched first and the cached file tested next; the folder, the
 * temporary file and the ffmpeg run come into play only when that test fails. The render goes to
 * the temporary file and is moved into place last, so a failed run puts nothing under the cached
 * name. Both ways end by opening the file to the page.
 */
#include "sound/builtin_sounds.hpp"

#include "core/asset_scope.hpp"
#include "core/temp_output.hpp"
#include "edl/sfx_sound.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"
#include "storage/path_text.hpp"

#include <filesystem>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// The synthesis sources' version: a new one makes every sound again.
constexpr int kSynthesisVersion = 1;

// More than a bare WAV header: a file of 44 bytes or less is made again.
bool cached_sound_usable(const fs::path& file) {
  std::error_code error;
  const auto size = fs::file_size(file, error);
  // On failure `file_size` answers the largest value of its type, which is above 44, so the error
  // has to be tested as well.
  return !error && size > 44;
}

}  // namespace

core::Result<std::string> sfx_builtin(std::string_view sound) {
  const auto kind = edl::builtin_sound_named(core::trim_unicode(sound));
  if (!kind) {
    return std::unexpected(core::app_error_new(
        "invalid_request", std::string(texts::kUnknownSound) + std::string(sound)));
  }
  auto folder = sfx_cache_dir();
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  // The version is part of the name: raising it from 1 to 2 makes this look for `<name>-v2.wav`,
  // so files of the earlier synthesis are passed over.
  const fs::path cached = *folder / (std::string(edl::builtin_sound_name(*kind)) + "-v" +
                                     std::to_string(kSynthesisVersion) + ".wav");
  if (!cached_sound_usable(cached)) {
    std::error_code error;
    fs::create_directories(*folder, error);
    if (error) {
      return std::unexpected(core::app_error_io(texts::kCreateSfxFolder, error));
    }
    auto temp = core::TempOutput::create(cached, "part.wav", core::TempNaming::per_process);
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
    const auto door = media::lavfi_input(edl::builtin_sfx_source(*kind));
    run.args.insert(run.args.end(), door.begin(), door.end());
    run.args.insert(run.args.end(), {"-c:a", "pcm_s16le", media::ffmpeg_file_arg(temp->path())});
    run.step = "sfx";
    run.cancel = core::CancelFlag();
    run.stdout_limit = 4096;
    // The 30 s start here, once the folder and the program have been found.
    run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kSynthesisLimit,
                                      std::string(texts::kSynthesisTooSlow));
    if (auto ran = media::run_ffmpeg(run); !ran) {
      return std::unexpected(std::move(ran.error()));  // the temporary file goes with `temp`
    }
    if (const auto moved = temp->commit()) {
      return std::unexpected(core::app_error_io(texts::kSaveSfx, moved));
    }
  }
  core::asset_scope_allow_file(cached);
  return storage::path_text(cached);
}

}  // namespace zorvik::sound
