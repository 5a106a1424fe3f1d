/*
 * Answers what is known about a source path without opening the file. source_facts prefers the
 * table's entry and otherwise falls back to assumed facts, where only the still-picture flag is
 * judged, from the path's ending. Separately, media_file_name cuts a path down to its last part.
 */
#include "export/source_facts.hpp"

#include "core/ascii_text.hpp"

#include <array>

namespace zorvik::exports {

namespace {

bool ends_with_folded(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) {
    return false;
  }
  const auto tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    // Only the text is folded, so the suffix must be given in lower case.
    if (core::ascii_lower(tail[i]) != suffix[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_still_path(std::string_view path) {
  static constexpr std::array<std::string_view, 6> kStillEndings = {".png",  ".jpg", ".jpeg",
                                                                    ".webp", ".bmp", ".gif"};
  for (const auto ending : kStillEndings) {
    if (ends_with_folded(path, ending)) {
      return true;
    }
  }
  return false;
}

SourceFacts default_source_facts(std::string_view path, bool has_video) {
  SourceFacts facts;
  facts.path = std::string(path);
  facts.has_video = has_video;
  facts.has_audio = true;
  facts.is_still = is_still_path(path);
  return facts;
}

const SourceFacts* find_source_facts(const SourceTable& table, std::string_view path) {
  // The pointer leads into the table itself and holds only as long as that entry does.
  const auto found = table.find(path);
  return found == table.end() ? nullptr : &found->second;
}

SourceFacts source_facts(const SourceTable& table, std::string_view path) {
  const auto* found = find_source_facts(table, path);
  return found ? *found : default_source_facts(path, true);
}

std::string media_file_name(std::string_view path) {
  // Only "/" separates: a backslash is part of a file's name here.
  const auto slash = path.find_last_of('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A path with no usable last part comes back whole: "/a/b/", "/a/.." and a bare "C:" stay as
  // they are, while "/a/b.mp4" gives "b.mp4".
  const bool drive_alone = name.size() == 2 && name[1] == ':' && slash == std::string_view::npos;
  if (name.empty() || name == ".." || name == "." || drive_alone) {
    return std::string(path);
  }
  return std::string(name);
}

}  // namespace zorvik::exports
