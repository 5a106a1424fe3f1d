// Joining a second TrueType font (a digits and Latin part) into a first (a Thai part) of the same
// face, so that an editor draws a whole caption in one font: the first font's glyphs keep their
// numbers and its mappings win; the second's glyphs follow, renumbered, with their metrics and
// the characters the first does not map. CFF and variable fonts are refused. Pure, in memory.
#pragma once

#include "export/font_tables.hpp"

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::exports {

// Code point to glyph id, in code point order.
using CodePointMap = std::map<std::uint32_t, std::uint16_t>;

struct HMetric {
  std::uint16_t advance = 0;
  std::int16_t side_bearing = 0;
};

// How a glyph id of the font being rewritten maps into the merged font: every id but 0 moves up
// by `shift` (modulo 65536).
struct GlyphRenumbering {
  std::uint32_t shift = 0;
  std::uint16_t operator()(std::uint16_t glyph) const {
    return glyph == 0 ? 0 : static_cast<std::uint16_t>((glyph + shift) & 0xFFFF);
  }
};

// The merged tables (to be written as a 0x00010000 sfnt), or the first failure's text.
std::expected<std::map<FontTag, FontBytes>, std::string> merge_font_pair(const FontTables& first,
                                                                         std::string_view second);

// Each glyph's `glyf` record (possibly empty), by glyph id; views into `font`.
std::expected<std::vector<std::string_view>, std::string> read_glyphs(const FontTables& font);

std::expected<std::vector<HMetric>, std::string> read_h_metrics(const FontTables& font,
                                                                std::size_t glyph_count);

// The best Unicode subtable (format 12 before format 4). Format 12 groups stop at glyph 65,535
// and never map past U+10FFFF.
std::expected<CodePointMap, std::string> read_unicode_cmap(const FontTables& font);

// The glyph with its component references renumbered and, with `strip_hinting`, its
// instructions removed; trailing padding dropped.
std::expected<FontBytes, std::string> rewrite_glyph(std::string_view glyph,
                                                    GlyphRenumbering renumbering,
                                                    bool strip_hinting);

// A `cmap` with a format 4 subtable (and a format 12 one when a character lies past the BMP);
// "cmap too large" when the format 4 subtable cannot hold the map in its 16-bit fields.
std::expected<FontBytes, std::string> build_cmap_table(const CodePointMap& map);

}  // namespace zorvik::exports
