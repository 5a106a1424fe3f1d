// The fonts an export carries: every font of the timeline written as one TrueType or OpenType
// file into the export's "fonts" folder, under the family and style names the target editor will
// look for, and recorded in the timeline's `installed_fonts` by the font's id. A font that cannot
// be written is skipped with a Thai warning (the editor then uses a font of its own); nothing here
// fails the export.
#pragma once

#include "export/assets_folder.hpp"
#include "export/export_timeline.hpp"
#include "export/font_tables.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::exports {

// The most bytes of a font file the user brought that are read.
inline constexpr std::uint64_t kMaxUserFontBytes = 64ull * 1024 * 1024;

struct FontNames {
  std::string family;
  std::string style;
};

// The family (typographic name 16, else 1) and style (17, else 2, else "Regular") of a font's
// `name` table; "อ่านชื่อฟอนต์ไม่ได้" without a family.
std::expected<FontNames, std::string> read_font_names(const FontTables& font);

// Writes the timeline's fonts into `assets_folder`/fonts, empties `timeline.fonts` and fills
// `timeline.installed_fonts`; the warnings in the order they arose. Two fonts whose names give one
// file name are written apart: "{F}-{S}.{ext}", then "{F}-{S}-2.{ext}", "-3" and on.
std::vector<std::string> install_export_fonts(const std::filesystem::path& assets_folder,
                                              ExportTimeline& timeline);
// The same in an assets folder already open: the fonts folder is made below its descriptor, and
// a link or a file in its place keeps every font out.
std::vector<std::string> install_export_fonts(const AssetsFolder& assets_folder,
                                              ExportTimeline& timeline);

}  // namespace zorvik::exports
