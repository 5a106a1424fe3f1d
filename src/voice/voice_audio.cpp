#include "voice/voice_audio.hpp"

#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/beneath.hpp"
#include "storage/data_dir.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace zorvik::voice {

namespace {

// O_NONBLOCK: a pipe given a voice file's name opens at once (and is then refused) instead of
// waiting for a writer.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;

aicore::AiError refused() {
  return invalid_request_error(texts::kCannotOpenAudio);
}

bool is_voice_audio_name(const std::filesystem::path& path) {
  const std::string extension = core::ascii_lower(path.extension().string());
  return extension == ".mp3" || extension == ".wav";
}

// A voice-over line: directly in the `voice` folder of a project that lies directly in the
// projects root.
bool is_project_line(const std::filesystem::path& canonical, const std::filesystem::path& root) {
  const auto folder = canonical.parent_path();
  return folder.filename() == "voice" && folder.parent_path().parent_path() == root;
}

std::optional<core::OpenedInside> open_voice_file(const std::filesystem::path& path) {
  if (const auto cache = voice_cache_dir()) {
    if (auto opened = core::open_inside(*cache, path, kReadFlags)) {
      return std::move(*opened);
    }
  }
  const auto root = storage::projects_root();
  if (!root) {
    return std::nullopt;
  }
  std::error_code error;
  const auto canonical_root = std::filesystem::canonical(*root, error);
  if (error) {
    return std::nullopt;
  }
  auto opened = core::open_inside(canonical_root, path, kReadFlags);
  if (!opened || !is_project_line(opened->path, canonical_root)) {
    return std::nullopt;
  }
  return std::move(*opened);
}

// At most `size` bytes of the open file (a file that grew since it was measured stops there).
std::expected<std::string, std::error_code> read_open_file(int fd, std::size_t size) {
  std::string bytes(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t read = ::read(fd, bytes.data() + got, size - got);
    if (read < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (read == 0) {
      break;
    }
    got += static_cast<std::size_t>(read);
  }
  bytes.resize(got);
  return bytes;
}

}  // namespace

aicore::AiResult<std::string> voice_read_audio(std::string_view path) {
  if (const auto cache = voice_cache_dir(); !cache) {
    return std::unexpected(cache.error());
  }
  const auto opened = open_voice_file(std::filesystem::path(path));
  if (!opened || !is_voice_audio_name(opened->path)) {
    return std::unexpected(refused());
  }
  struct stat status {};
  if (::fstat(opened->fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) > kMaxVoiceAudioBytes) {
    return std::unexpected(refused());
  }
  auto bytes = read_open_file(opened->fd.get(), static_cast<std::size_t>(status.st_size));
  if (!bytes) {
    return std::unexpected(audio_write_error(bytes.error().message()));
  }
  return core::base64_encode(*bytes);
}

}  // namespace zorvik::voice
