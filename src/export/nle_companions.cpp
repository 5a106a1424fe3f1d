/*
 * Ties a project to its assets folder and subtitles through an instruction in the project's own
 * text, and claims the folder. companions_named_by has to run before the project is overwritten,
 * because it reads the old file; claim_assets_folder takes its result and reuses the named folder
 * or makes a new one. The name and mark then go into the new project through with_companions,
 * where the next export finds them. What numbered_name, new_mark and file_identity produce must
 * pass is_numbered_name, is_mark and is_identity, or that next export drops it.
 */
#include "export/nle_companions.hpp"

#include "core/number_text.hpp"
#include "core/percent_encoding.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "core/unique_fd.hpp"
#include "export/nle_export.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <random>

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
    // Both digits must lie inside the text: "%41" gives "A", while a text ending in "%4" gives no
    // value, which makes the whole name invalid rather than partly decoded.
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
  // The leading space and the `="` make the key match whole: looking for "assets" passes over
  // "assets-mark", where a "-" follows instead of "=".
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
  // Stem and suffix may not overlap in the name, or the subtraction below would wrap. With stem
  // "a.srt" and suffix ".srt", the name "a.srt" passes the first two tests but has 5 characters,
  // not 9.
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
  // For " (12)" this takes 2 characters from position 2, "12". The test below refuses " (1)" and "
  // (02)", which numbered_name never makes.
  const auto digits = middle.substr(2, middle.size() - 3);
  const auto n = core::parse_whole_integer<int>(digits);
  return n && digits.front() != '0' && *n >= 2 && *n <= kCompanionNames;
}

bool is_mark(std::string_view text) {
  return text.size() == 32 && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Checks the shape only. Four 64-bit numbers of at most 20 digits and three dashes make 83
// characters, so every file_identity fits the limit.
bool is_identity(std::string_view text) {
  return !text.empty() && text.size() <= 100 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '-'; });
}

std::string new_mark() {
  std::random_device source;
  std::string mark;
  for (int i = 0; i < 4; ++i) {
    // Padding to eight digits keeps the mark at 4 × 8 = 32 characters; a shorter one would fail
    // is_mark when read back.
    mark += fmt::format("{:08x}", static_cast<std::uint32_t>(source()));
  }
  return mark;
}

// What the mark file of the assets folder of `project` with `mark` holds.
std::string mark_text(const fs::path& project, std::string_view mark) {
  // Only the file name goes in, not its folder, so a project moved together with its assets folder
  // still matches.
  return fmt::format("zorvik-export\nproject={}\nmark={}\n",
                     encode_name(project.filename().string()), mark);
}

// Whether the open folder holds the mark file, a regular file (not a link) of exactly `expected`.
bool holds_mark(const AssetsFolder& folder, std::string_view expected) {
  // Opened relative to the folder's descriptor, so the folder checked is the one already open,
  // whatever its path names by now. O_NONBLOCK keeps a FIFO under this name from stalling the open
  // before the regular-file test.
  const core::UniqueFd fd(::openat(folder.fd(), std::string(kAssetsMarkFile).c_str(),
                                   O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) != expected.size()) {
    return false;
  }
  // Room for one byte more than expected: a file that grew after the fstat reads longer and is
  // refused.
  std::string text(expected.size() + 1, '\0');
  const auto got = ::pread(fd.get(), text.data(), text.size(), 0);
  return got == static_cast<ssize_t>(expected.size()) &&
         std::string_view(text).substr(0, expected.size()) == expected;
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
  // An instruction whose end lies beyond the bytes read counts as none.
  const auto end = head->find(kNoteEnd, start);
  if (end == std::string::npos) {
    return {};
  }
  const std::string_view note = std::string_view(*head).substr(start, end - start);
  Companions named;
  // A name is kept only if this project could have taken it, so the text cannot point to another
  // folder: "../clip_assets" is refused, and so is "clip_assets" when the project is "other.xml".
  // The mark is looked at only once the name is accepted.
  if (auto assets = note_value(note, "assets");
      assets && is_numbered_name(*assets, assets_stem(project), "")) {
    named.assets = std::move(assets);
    if (auto mark = note_value(note, "assets-mark"); mark && is_mark(*mark)) {
      named.assets_mark = std::move(mark);
    }
  }
  if (auto subtitles = note_value(note, "subtitles");
      subtitles && is_numbered_name(*subtitles, subtitles_stem(project), ".srt")) {
    named.subtitles = std::move(subtitles);
    if (auto file = note_value(note, "subtitles-file"); file && is_identity(*file)) {
      named.subtitles_file = std::move(file);
    }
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
  if (companions.assets_mark) {
    note += fmt::format(" assets-mark=\"{}\"", encode_name(*companions.assets_mark));
  }
  if (companions.subtitles) {
    note += fmt::format(" subtitles=\"{}\"", encode_name(*companions.subtitles));
  }
  if (companions.subtitles_file) {
    note += fmt::format(" subtitles-file=\"{}\"", encode_name(*companions.subtitles_file));
  }
  note += " ";
  note += kNoteEnd;
  note += "\n";
  const auto line_end = text.find('\n');
  // An XML declaration must come first in its document, so the instruction goes after that line; a
  // text without a line break gets it at the end.
  text.insert(line_end == std::string::npos ? text.size() : line_end + 1, note);
  return text;
}

std::string file_identity(const struct stat& info) {
  return fmt::format("{}-{}-{}-{}", static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino),
                     static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::uint64_t>(info.st_mtim.tv_sec) * 1000000000ULL +
                         static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
}

std::expected<ClaimedAssets, std::error_code> claim_assets_folder(const fs::path& project,
                                                                  const Companions& earlier) {
  const fs::path parent = project.parent_path();
  // A name without a mark is not enough for reuse. A folder that cannot be opened or whose mark
  // differs is no error here: it is left alone and a new name is sought.
  if (earlier.assets && earlier.assets_mark) {
    if (auto folder = AssetsFolder::open(parent / *earlier.assets);
        folder && holds_mark(*folder, mark_text(project, *earlier.assets_mark))) {
      return ClaimedAssets{std::move(*folder), *earlier.assets_mark};
    }
  }
  const std::string stem = assets_stem(project);
  const std::string mark = new_mark();
  for (int n = 1; n <= kCompanionNames; ++n) {
    const fs::path candidate = parent / numbered_name(stem, n, "");
    // mkdir tests and takes the name in one step, so two exports cannot both claim it. Anything
    // already there, a file or link included, gives EEXIST and moves on to the next number;
    // another error ends the search.
    if (::mkdir(candidate.c_str(), 0777) != 0) {
      if (errno != EEXIST) {
        return std::unexpected(core::last_os_error());
      }
      continue;
    }
    // Made just now, so ours; opened without following a link swapped in since.
    auto folder = AssetsFolder::open(candidate);
    if (!folder) {
      return std::unexpected(folder.error());
    }
    // The mark is written before the folder is handed out, so whatever is put in later lies in a
    // folder the next export can recognise. On failure rmdir removes the folder only if it is
    // empty.
    if (const std::error_code error = folder->write(kAssetsMarkFile, mark_text(project, mark))) {
      ::rmdir(candidate.c_str());
      return std::unexpected(error);
    }
    return ClaimedAssets{std::move(*folder), mark};
  }
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace zorvik::exports
