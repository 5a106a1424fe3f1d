/*
 * Names the folders and the settings file that sound code uses, and reads small files under a size
 * limit. The path functions only join names onto the data or cache folder and pass on the failure
 * when that folder cannot be resolved; whether the result exists is left to the caller.
 */
#include "sound/sound_folders.hpp"

#include "core/data_folder.hpp"
#include "core/unique_fd.hpp"
#include "sound/sound_texts.hpp"
#include "storage/data_dir.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik::sound {
namespace {

core::AppError no_cache_folder() {
  return core::error_with_detail(
      core::app_error_new("internal", std::string(texts::kNoCacheFolder)),
      "no cache folder: neither XDG_CACHE_HOME nor HOME is set");
}

core::Result<std::filesystem::path> in_cache(const char* name) {
  const auto cache = core::app_cache_folder();
  if (!cache) {
    return std::unexpected(no_cache_folder());
  }
  return *cache / name;
}

}  // namespace

core::Result<std::filesystem::path> sound_data_folder() {
  auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("internal", std::string(texts::kNoDataFolder)), data.error()));
  }
  return std::move(*data);
}

core::Result<std::filesystem::path> sfx_cache_dir() {
  return in_cache("sfx");
}

core::Result<std::filesystem::path> music_preview_dir() {
  return in_cache("music-preview");
}

core::Result<std::filesystem::path> sfx_local_settings_path() {
  auto data = sound_data_folder();
  if (!data) {
    return std::unexpected(std::move(data.error()));
  }
  return *data / "sfx-local.json";
}

std::optional<std::string> read_small_file(const std::filesystem::path& path,
                                           std::size_t max_bytes) {
  // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type and size are
  // then checked on the open descriptor, so they describe the very file that is read.
  const core::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uint64_t>(info.st_size) > max_bytes) {
    return std::nullopt;
  }
  std::string bytes;
  char buffer[64 * 1024];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    // A signal interrupted the read before it delivered bytes, so it is simply repeated.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    // Checked after each chunk, so memory holds at most the limit plus one 64 KiB buffer.
    if (bytes.size() > max_bytes) {  // it grew while being read
      return std::nullopt;
    }
  }
}

}  // namespace zorvik::sound
