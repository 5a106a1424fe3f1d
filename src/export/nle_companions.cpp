#include "export/nle_companions.hpp"

#include "core/number_text.hpp"
#include "core/percent_encoding.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "export/nle_export.hpp"

#include <fmt/format.h>

#include <sys/stat.h>

namespace zorvik::exports {

namespace fs = std::filesystem;

namespace {

// The instruction sits right after the declaration, so the first few kilobytes always hold it.
// An instruction, not a comment: a file name may hold "--", which no comment may.
constexpr std::size_t kNoteReach = 4096;
constexpr std::string_view kNoteStart = "<?zorvik-export-files";
constexpr std::string_view kNoteEnd = "?>";

// Percent-encoded, '(' and ')' kept: the value then holds no quote, and no "?>".
std::string encode_name(std::string_view name) {
  return core::percent_encode(name, "()");
}

std::optional<std::string> decode_name(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    const auto value = i + 2 < text.size()
                           ? core::parse_whole_integer<unsigned>(text.substr(i + 1, 2), 16)
                           : std::nullopt;
    if (!value) {
      return std::nullopt;
    }
    out += static_cast<char>(*value);
    i += 2;
  }
  return out;
}

// The value of `key="…"` inside the instruction's text.
std::optional<std::string> note_value(std::string_view note, std::string_view key) {
  const std::string opening = fmt::format(" {}=\"", key);
  const auto at = note.find(opening);
  if (at == std::string_view::npos) {
    return std::nullopt;
  }
  const auto begin = at + opening.size();
  const auto end = note.find('"', begin);
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  return decode_name(note.substr(begin, end - begin));
}

// Whether `name` is one of the names `numbered_name` gives for `stem` and `suffix`.
bool is_numbered_name(std::string_view name, std::string_view stem, std::string_view suffix) {
  if (!name.starts_with(stem) || !name.ends_with(suffix) ||
      name.size() < stem.size() + suffix.size()) {
    return false;
  }
  const auto middle = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
  if (middle.empty()) {
    return true;
  }
  if (!middle.starts_with(" (") || !middle.ends_with(')') || middle.size() < 4) {
    return false;
  }
  const auto digits = middle.substr(2, middle.size() - 3);
  const auto n = core::parse_whole_integer<int>(digits);
  return n && digits.front() != '0' && *n >= 2 && *n <= kCompanionNames;
}

bool is_folder_here(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string numbered_name(std::string_view stem, int n, std::string_view suffix) {
  return n == 1 ? fmt::format("{}{}", stem, suffix) : fmt::format("{} ({}){}", stem, n, suffix);
}

std::string assets_stem(const fs::path& project) {
  return nle_assets_dir(project.string()).filename().string();
}

std::string subtitles_stem(const fs::path& project) {
  return project.stem().string();
}

Companions companions_named_by(const fs::path& project) {
  const auto head = core::read_file_head(project, kNoteReach);
  if (!head) {
    return {};
  }
  const auto start = head->find(kNoteStart);
  if (start == std::string::npos) {
    return {};
  }
  const auto end = head->find(kNoteEnd, start);
  if (end == std::string::npos) {
    return {};
  }
  const std::string_view note = std::string_view(*head).substr(start, end - start);
  Companions named;
  if (auto assets = note_value(note, "assets");
      assets && is_numbered_name(*assets, assets_stem(project), "")) {
    named.assets = std::move(assets);
  }
  if (auto subtitles = note_value(note, "subtitles");
      subtitles && is_numbered_name(*subtitles, subtitles_stem(project), ".srt")) {
    named.subtitles = std::move(subtitles);
  }
  return named;
}

std::string with_companions(std::string text, const Companions& companions) {
  if (!companions.assets && !companions.subtitles) {
    return text;
  }
  std::string note(kNoteStart);
  if (companions.assets) {
    note += fmt::format(" assets=\"{}\"", encode_name(*companions.assets));
  }
  if (companions.subtitles) {
    note += fmt::format(" subtitles=\"{}\"", encode_name(*companions.subtitles));
  }
  note += " ";
  note += kNoteEnd;
  note += "\n";
  const auto line_end = text.find('\n');
  text.insert(line_end == std::string::npos ? text.size() : line_end + 1, note);
  return text;
}

std::expected<fs::path, std::error_code> claim_assets_folder(
    const fs::path& project, const std::optional<std::string>& owned) {
  const fs::path parent = project.parent_path();
  if (owned && is_folder_here(parent / *owned)) {
    return parent / *owned;
  }
  const std::string stem = assets_stem(project);
  for (int n = 1; n <= kCompanionNames; ++n) {
    const fs::path candidate = parent / numbered_name(stem, n, "");
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      return candidate;
    }
    if (errno != EEXIST) {
      return std::unexpected(core::last_os_error());
    }
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace zorvik::exports
