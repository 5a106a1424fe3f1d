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
namespace {

using nlohmann::json;

bool read_optional_text(const json& object, const char* key, std::optional<std::string>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    out.reset();
    return true;
  }
  if (!found->is_string()) {
    return false;
  }
  out = found->get<std::string>();
  return true;
}

bool read_text(const json& object, const char* key, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return false;
  }
  out = found->get<std::string>();
  return true;
}

bool read_number(const json& object, const char* key, double& out) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_number()) {
    return false;
  }
  out = found->get<double>();
  return true;
}

std::optional<Word> read_word(const json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  Word word;
  if (!read_text(value, "text", word.text) || !read_number(value, "start", word.start) ||
      !read_number(value, "end", word.end) || !read_text(value, "type", word.type) ||
      !read_optional_text(value, "speaker", word.speaker)) {
    return std::nullopt;
  }
  return word;
}

}  // namespace

double round_ms(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

std::optional<Transcript> parse_transcript(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed || !parsed->is_object()) {
    return std::nullopt;
  }
  const json& root = *parsed;
  Transcript out;
  const auto words = root.find("words");
  if (words == root.end() || !words->is_array()) {
    return std::nullopt;
  }
  for (const auto& item : *words) {
    auto word = read_word(item);
    if (!word) {
      return std::nullopt;
    }
    out.words.push_back(std::move(*word));
  }
  if (!read_optional_text(root, "language", out.language) ||
      !read_number(root, "duration", out.duration) || !read_text(root, "text", out.text) ||
      !read_text(root, "model", out.model) || !read_optional_text(root, "prompt", out.prompt)) {
    return std::nullopt;
  }
  const auto chunks = root.find("chunks");
  if (chunks == root.end() || !chunks->is_number_unsigned()) {
    return std::nullopt;
  }
  out.chunks = chunks->get<std::uint64_t>();
  return out;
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
