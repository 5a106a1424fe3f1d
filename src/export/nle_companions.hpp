// What an editor-project export writes beside its project: the assets folder and the subtitles.
// The save dialog confirmed only the project's name, so neither may replace what the user or
// another export put under its name; each takes the next free name instead ("clip_assets (2)",
// "clip (2).srt"). The project names both in a processing instruction after its XML declaration, so
// that an export over that same project finds the folder and the subtitles its earlier export wrote
// and replaces them together with the project the user chose to replace. A name alone proves
// nothing (the user may have deleted them, and another export taken the names since), so the
// instruction also ties each to what was written: the assets folder holds a mark file naming the
// project and a random mark the instruction repeats, and the subtitles' device, inode, size and
// modification time are given. Only what still matches is reused; anything else, a project of an
// earlier version that gives no tie included, takes the next free name and is left as it is.
#pragma once

#include "export/assets_folder.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>

namespace zorvik::exports {

// The most names tried for one companion ("(2)" … "(9999)").
inline constexpr int kCompanionNames = 9999;

// Names in the project's folder.
struct Companions {
  std::optional<std::string> assets;
  std::optional<std::string> assets_mark;  // 32 hexadecimal digits, repeated in the folder's mark
  std::optional<std::string> subtitles;
  std::optional<std::string> subtitles_file;  // `file_identity` of the subtitles as written
  bool operator==(const Companions&) const = default;
};

// The mark file inside an assets folder.
inline constexpr std::string_view kAssetsMarkFile = ".zorvik-export";

// "<device>-<inode>-<size>-<modification time in nanoseconds>" of a file's status: what a rename
// keeps and a rewrite by anyone changes.
std::string file_identity(const struct stat& info);

// `stem` + `suffix` for n = 1, `stem` + " (n)" + `suffix` after.
std::string numbered_name(std::string_view stem, int n, std::string_view suffix);

// The assets folder's name and the subtitles' file name for n = 1 of the project `project`
// ("clip.xml" gives "clip_assets" and "clip.srt").
std::string assets_stem(const std::filesystem::path& project);
std::string subtitles_stem(const std::filesystem::path& project);

// The companions the file now at `project` names, read from its first bytes without following
// a link or blocking; a name is kept only when it is one an export to `project` takes. Nothing
// when the file is missing, unreadable or names none.
Companions companions_named_by(const std::filesystem::path& project);

// `text` (a project starting with its XML declaration line) with the instruction naming
// `companions` after that line; unchanged when it names none.
std::string with_companions(std::string text, const Companions& companions);

// The assets folder for an export to `project`, open, and its mark: the one its earlier export
// named (`earlier`) when that is still a folder, not a link, whose mark file names this project
// with the mark the instruction gave; else the first free name, made by a mkdir that never takes
// an existing one, with a new mark file. The system's error when no folder could be made.
struct ClaimedAssets {
  AssetsFolder folder;
  std::string mark;
};
std::expected<ClaimedAssets, std::error_code> claim_assets_folder(
    const std::filesystem::path& project, const Companions& earlier);

}  // namespace zorvik::exports
