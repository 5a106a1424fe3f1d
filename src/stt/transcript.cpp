#include "stt/transcript.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "core/json.hpp"
#include "core/quiet_fs.hpp"
#include "core/unique_fd.hpp"

#include <array>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zorvik::stt {

double round_ms(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

std::optional<Transcript> parse_transcript(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return std::nullopt;
  }
  auto transcript = core::record::read<Transcript>(*parsed);
  if (!transcript) {
    return std::nullopt;
  }
  return std::move(*transcript);
}

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  const core::UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) {
    return std::unexpected(core::last_os_error());
  }
  std::string bytes;
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(core::last_os_error());
    }
    if (got == 0) {
      return bytes;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  return bytes ? std::optional<std::string>(std::move(*bytes)) : std::nullopt;
}

std::optional<Transcript> read_transcript(const std::filesystem::path& source_folder) {
  const auto bytes = read_small_file(source_folder / kTranscriptFileName);
  if (!bytes) {
    return std::nullopt;
  }
  return parse_transcript(*bytes);
}

}  // namespace zorvik::stt
