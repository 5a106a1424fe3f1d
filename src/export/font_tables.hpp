// Font files for the editor exports: the container (TrueType/OpenType, WOFF 1.0, WOFF 2.0), the
// sfnt table records, bounds-checked big-endian reads, the rebuilt `name` table and the sfnt
// writer, and the one-call preparation of a font the page sent as Base64 parts into one
// installable file under the family and style the export refers to. Whole files in memory;
// nothing here touches the disk.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::exports {

// A byte string of a font, or of one of its tables.
using FontBytes = std::string;

// The most bytes a WOFF or WOFF2 may unwrap to (the WOFF2 decoder's own default).
inline constexpr std::size_t kMaxUnwrappedFontBytes = 30u * 1024 * 1024;

inline constexpr std::uint32_t kSfntTrueType = 0x00010000;
inline constexpr std::uint32_t kSfntOtto = 0x4F54544F;  // "OTTO": CFF outlines

// A table tag as a big-endian number: the map below is then in tag byte order ("OS/2" before
// "cmap"), the order tables are written back in.
using FontTag = std::uint32_t;
constexpr FontTag font_tag(const char (&text)[5]) {
  return (static_cast<FontTag>(static_cast<unsigned char>(text[0])) << 24) |
         (static_cast<FontTag>(static_cast<unsigned char>(text[1])) << 16) |
         (static_cast<FontTag>(static_cast<unsigned char>(text[2])) << 8) |
         static_cast<FontTag>(static_cast<unsigned char>(text[3]));
}
// The tag as four characters (bytes that are not UTF-8 shown as U+FFFD).
std::string font_tag_text(FontTag tag);

// A parsed sfnt: its version tag and an owned copy of each table, by tag.
struct FontTables {
  std::uint32_t version = 0;
  std::map<FontTag, FontBytes> tables;
};

// One font the export installs: the whole sfnt file, the family asked for, the style of the
// weight asked for, "otf" or "ttf", and the warning of a second part that did not merge.
struct PreparedFont {
  FontBytes data;
  std::string family;
  std::string style;
  std::string extension;
  std::optional<std::string> warning;
};

// Reads past the end fail with "font truncated".
std::expected<std::uint16_t, std::string> read_be_u16(std::string_view bytes, std::size_t offset);
std::expected<std::uint32_t, std::string> read_be_u32(std::string_view bytes, std::size_t offset);

// The table, or "no 'name' table".
std::expected<std::string_view, std::string> require_table(const FontTables& font, FontTag tag);

// The `data` items of an export font, Base64-decoded in order; the first that fails stops it.
std::expected<std::vector<FontBytes>, std::string> decode_font_parts(
    const std::vector<std::string>& texts);

// A plain sfnt copied, a WOFF or WOFF2 decoded; anything else "ไม่ใช่ไฟล์ฟอนต์ที่รู้จัก".
std::expected<FontBytes, std::string> unwrap_font_container(std::string_view bytes);

// The table records of a plain sfnt; "font truncated" or "table outside the file".
std::expected<FontTables, std::string> read_font_tables(std::string_view sfnt);

// The tables written as an sfnt in tag order, with fresh checksums and, when there is a `head`,
// its checkSumAdjustment.
FontBytes write_sfnt(std::uint32_t version, const std::map<FontTag, FontBytes>& tables);

// The `name` table rebuilt: Windows records kept but for ids 16 and 17, which become `family`
// and `style`; every other platform dropped.
std::expected<void, std::string> rename_font_family(FontTables& font, std::string_view family,
                                                    std::string_view style);

// The ASCII letters and digits of `text`, in order.
std::string font_file_stem(std::string_view text);

// The parts of one font (the first the main one, the second merged into it, more ignored) as
// one installable file named `family` and the style of `weight`. Runs on a blocking worker.
std::expected<PreparedFont, std::string> prepare_export_font(std::string family,
                                                             std::uint32_t weight,
                                                             std::vector<FontBytes> parts);

}  // namespace zorvik::exports
