/*
 * Appends a second TrueType font's glyphs to a first one and returns the resulting tables by tag.
 * The first font's glyphs keep their numbers, and the second's follow without its glyph 0, so
 * outlines, metrics, composite references and character mappings must all use the same
 * renumbering. Both fonts are checked first, then outlines, hmtx and cmap are rebuilt, and finally
 * the header tables get counts and bounds that cover both. Errors travel up as text through
 * std::expected, and TRY returns early on the first one.
 */
#include "export/font_merge.hpp"

#include "core/try.hpp"
#include "export/export_texts.hpp"

#include <algorithm>
#include <bit>
#include <optional>

namespace zorvik::exports {

namespace {

using Fail = std::unexpected<std::string>;

// Font files are big-endian, so the high byte goes first. Bits above the low 16 are dropped.
void push_u16(FontBytes& out, std::uint32_t value) {
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
  out.push_back(static_cast<char>(value & 0xFF));
}

void push_u32(FontBytes& out, std::uint32_t value) {
  push_u16(out, value >> 16);
  push_u16(out, value & 0xFFFF);
}

// Does no bounds check: callers must know the field exists, by having read it or tested the
// table's size.
void store_u16(FontBytes& out, std::size_t offset, std::uint32_t value) {
  out[offset] = static_cast<char>((value >> 8) & 0xFF);
  out[offset + 1] = static_cast<char>(value & 0xFF);
}

void store_u32(FontBytes& out, std::size_t offset, std::uint32_t value) {
  store_u16(out, offset, value >> 16);
  store_u16(out, offset + 2, value & 0xFFFF);
}

// Reads a big-endian field into `out`; false leaves `error` set.
struct Reader {
  // May be pointed at another table between reads; offsets count from the start of whichever one
  // is set.
  std::string_view bytes;
  std::string error;
  bool u16(std::size_t offset, std::uint16_t& out) {
    auto value = read_be_u16(bytes, offset);
    if (!value) {
      error = value.error();
      return false;
    }
    out = *value;
    return true;
  }
  bool u32(std::size_t offset, std::uint32_t& out) {
    auto value = read_be_u32(bytes, offset);
    if (!value) {
      error = value.error();
      return false;
    }
    out = *value;
    return true;
  }
};

// Accepts only fonts whose outlines are in glyf. CFF outlines have another format, and fvar marks
// a variable font, whose variation data the merge does not handle.
bool plain_truetype(const FontTables& font) {
  return font.tables.contains(font_tag("glyf")) && !font.tables.contains(font_tag("CFF ")) &&
         !font.tables.contains(font_tag("fvar"));
}

bool has_hinting(const FontTables& font) {
  return font.tables.contains(font_tag("fpgm")) || font.tables.contains(font_tag("prep")) ||
         font.tables.contains(font_tag("cvt "));
}

// One subtable's mappings added to `map`.
std::expected<void, std::string> read_format4(std::string_view cmap, std::size_t at,
                                              CodePointMap& map) {
  Reader r{cmap, {}};
  std::uint16_t seg_x2 = 0;
  if (!r.u16(at + 6, seg_x2)) {
    return Fail(r.error);
  }
  const std::size_t segs = seg_x2 / 2;
  for (std::size_t k = 0; k < segs; ++k) {
    std::uint16_t end = 0, start = 0, delta = 0, range = 0;
    // Kept as an address because a nonzero range offset counts from the position of its own field,
    // not from the start of the subtable.
    const std::size_t range_at = at + 16 + 6 * segs + 2 * k;
    if (!r.u16(at + 14 + 2 * k, end) || !r.u16(at + 16 + 2 * segs + 2 * k, start) ||
        !r.u16(at + 16 + 4 * segs + 2 * k, delta) || !r.u16(range_at, range)) {
      return Fail(r.error);
    }
    if (end < start) {
      continue;
    }
    // The counter is wider than 16 bits because a uint16_t would wrap after 0xFFFF and the loop
    // would not end for a segment reaching it.
    for (std::uint32_t c = start; c <= end; ++c) {
      // 0xFFFF belongs to the closing segment that format 4 requires and is not a character
      // mapping.
      if (c == 0xFFFF) {
        continue;
      }
      std::uint16_t glyph = 0;
      if (range == 0) {
        // Addition modulo 65536 lets the delta act as a negative number: code point 65 with delta
        // 65508 gives 65573, which wraps to glyph 37.
        glyph = static_cast<std::uint16_t>((c + delta) & 0xFFFF);
      } else {
        std::uint16_t value = 0;
        if (!r.u16(range_at + range + 2 * (c - start), value)) {
          return Fail(r.error);
        }
        // A 0 in the glyph array means no glyph, and the delta must not turn it into one.
        glyph = value == 0 ? 0 : static_cast<std::uint16_t>((value + delta) & 0xFFFF);
      }
      // Glyph 0 stands for a missing character. Leaving it out of the map lets merged_code_points
      // take the code point from the second font.
      if (glyph != 0) {
        map.insert_or_assign(c, glyph);
      }
    }
  }
  return {};
}

std::expected<void, std::string> read_format12(std::string_view cmap, std::size_t at,
                                               CodePointMap& map) {
  Reader r{cmap, {}};
  std::uint32_t groups = 0;
  if (!r.u32(at + 12, groups)) {
    return Fail(r.error);
  }
  for (std::uint64_t i = 0; i < groups; ++i) {
    // Groups are 12 bytes each after a 16-byte header. A group count larger than the data fails at
    // the first read past the end.
    const std::size_t g = at + 16 + 12 * static_cast<std::size_t>(i);
    std::uint32_t start = 0, end = 0, first_glyph = 0;
    if (!r.u32(g, start) || !r.u32(g + 4, end) || !r.u32(g + 8, first_glyph)) {
      return Fail(r.error);
    }
    if (end < start || end - start >= 0x110000) {
      continue;
    }
    // A group ends where its glyph ids pass 65,535 or its code points pass U+10FFFF: nothing
    // beyond either can be recorded, so a hostile group costs at most 65,536 steps.
    for (std::uint64_t c = start; c <= end && c <= 0x10FFFF; ++c) {
      const std::uint64_t glyph = std::uint64_t{first_glyph} + (c - start);
      if (glyph > 0xFFFF) {
        break;
      }
      // Only the code point that falls on glyph 0 is skipped; the rest of its group still counts.
      if (glyph >= 1) {
        map.insert_or_assign(static_cast<std::uint32_t>(c), static_cast<std::uint16_t>(glyph));
      }
    }
  }
  return {};
}

std::uint16_t as_u16(std::int32_t value) {
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

std::int16_t as_s16(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

// The signed 16-bit field at `offset` of `out` becomes the smaller (or larger) of its value and
// `other`'s.
std::expected<void, std::string> combine_s16(FontBytes& out, std::string_view other,
                                             std::size_t offset, bool larger) {
  auto a = read_be_u16(out, offset);
  auto b = read_be_u16(other, offset);
  if (!a || !b) {
    return Fail("font truncated");
  }
  // Compared as signed values: -200 is stored as 65336, which an unsigned minimum would take for
  // larger than 50.
  const std::int16_t x = as_s16(*a);
  const std::int16_t y = as_s16(*b);
  store_u16(out, offset, as_u16(larger ? std::max(x, y) : std::min(x, y)));
  return {};
}

std::expected<void, std::string> combine_u16_max(FontBytes& out, std::string_view other,
                                                 std::size_t offset) {
  auto a = read_be_u16(out, offset);
  auto b = read_be_u16(other, offset);
  if (!a || !b) {
    return Fail("font truncated");
  }
  store_u16(out, offset, std::max(*a, *b));
  return {};
}

std::expected<FontBytes, std::string> merged_head(std::string_view first, std::string_view second) {
  FontBytes head(first);
  // Proves that the field at 50 exists before the unchecked store.
  if (!read_be_u16(head, 50)) {
    return Fail("font truncated");
  }
  // Selects 32-bit loca offsets, the form merged_outlines writes, whichever form the first font
  // used.
  store_u16(head, 50, 1);
  // The font's bounding box: the smaller of both minimums at 36 and 38, the larger of both
  // maximums at 40 and 42. The box then encloses the glyphs of both fonts.
  for (const auto& [offset, larger] :
       {std::pair{36, false}, std::pair{38, false}, std::pair{40, true}, std::pair{42, true}}) {
    TRY(combine_s16(head, second, offset, larger));
  }
  return head;
}

std::expected<FontBytes, std::string> merged_hhea(std::string_view first, std::string_view second,
                                                  std::uint32_t glyphs) {
  FontBytes hhea(first);
  // The largest advance width is unsigned, unlike the side bearings and extent that follow.
  TRY(combine_u16_max(hhea, second, 10));
  for (const auto& [offset, larger] :
       {std::pair{12, false}, std::pair{14, false}, std::pair{16, true}}) {
    TRY(combine_s16(hhea, second, offset, larger));
  }
  if (!read_be_u16(hhea, 34)) {
    return Fail("font truncated");
  }
  // The number of long metric entries equals the glyph count, because merged_hmtx writes an
  // advance for every glyph.
  store_u16(hhea, 34, glyphs);
  return hhea;
}

std::expected<FontBytes, std::string> merged_maxp(std::string_view first, std::string_view second,
                                                  std::uint32_t glyphs, bool strip_hinting) {
  FontBytes maxp(first);
  if (!read_be_u16(maxp, 4)) {
    return Fail("font truncated");
  }
  store_u16(maxp, 4, glyphs);
  // The shorter version of the table ends after the glyph count. In the full one, the fields from
  // 6 to 30 are upper limits, and the larger of each pair is enough because composites refer only
  // to glyphs of their own font. Where the second font has no such field, the first's value stays.
  if (maxp.size() >= 32) {
    for (std::size_t offset = 6; offset <= 30; offset += 2) {
      if (auto theirs = read_be_u16(second, offset)) {
        store_u16(maxp, offset, std::max(*read_be_u16(maxp, offset), *theirs));
      }
    }
    if (strip_hinting) {
      // The maximum size of glyph instructions, which is 0 once rewrite_glyph has removed them.
      store_u16(maxp, 26, 0);
    }
  }
  return maxp;
}

// Combines what the two fonts say they cover. The size tests come first because the reads below
// are dereferenced unchecked; a table too short for a field leaves the first font's value in
// place.
FontBytes merged_os2(std::string_view first, std::string_view second, const CodePointMap& map) {
  FontBytes os2(first);
  if (first.size() >= 68 && second.size() >= 68) {
    // Bit sets of supported Unicode ranges, joined with OR. The two at 78 and 82 are the code page
    // bits, which older, shorter tables lack.
    for (std::size_t offset : {42, 46, 50, 54}) {
      store_u32(os2, offset, *read_be_u32(first, offset) | *read_be_u32(second, offset));
    }
    // The first and last character fields hold 16 bits, so they describe the BMP alone: for 0x20,
    // 0x4E00 and 0x1F600 they become 0x20 and 0x4E00. With no BMP mapping, both stay as they were.
    const auto past_bmp = map.upper_bound(0xFFFF);
    if (past_bmp != map.begin()) {
      store_u16(os2, 64, map.begin()->first);
      store_u16(os2, 66, std::prev(past_bmp)->first);
    }
    if (first.size() >= 86 && second.size() >= 86) {
      for (std::size_t offset : {78, 82}) {
        store_u32(os2, offset, *read_be_u32(first, offset) | *read_be_u32(second, offset));
      }
    }
  }
  return os2;
}

}  // namespace

// Cuts the glyf table into one view per glyph using the offsets in loca. The views point into the
// font's own data, so the font must outlive them.
std::expected<std::vector<std::string_view>, std::string> read_glyphs(const FontTables& font) {
  Reader r{TRY(require_table(font, font_tag("head"))), {}};
  std::uint16_t loc_format = 0;
  if (!r.u16(50, loc_format)) {
    return Fail(r.error);
  }
  r.bytes = TRY(require_table(font, font_tag("maxp")));
  std::uint16_t count = 0;
  if (!r.u16(4, count)) {
    return Fail(r.error);
  }
  r.bytes = TRY(require_table(font, font_tag("loca")));
  const std::string_view glyf = TRY(require_table(font, font_tag("glyf")));
  std::vector<std::string_view> glyphs;
  glyphs.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint32_t start = 0, end = 0;
    // loca has one entry more than there are glyphs, and a glyph ends where the next begins. The
    // short form stores half of each offset, hence the doubling below.
    if (loc_format == 1) {
      if (!r.u32(4 * i, start) || !r.u32(4 * i + 4, end)) {
        return Fail(r.error);
      }
    } else {
      std::uint16_t a = 0, b = 0;
      if (!r.u16(2 * i, a) || !r.u16(2 * i + 2, b)) {
        return Fail(r.error);
      }
      start = 2u * a;
      end = 2u * b;
    }
    // An end before its start is treated as an empty glyph, which also keeps the subtraction below
    // from wrapping.
    end = std::max(end, start);
    if (end > glyf.size()) {
      return Fail("glyph outside glyf");
    }
    glyphs.push_back(glyf.substr(start, end - start));
  }
  return glyphs;
}

std::expected<std::vector<HMetric>, std::string> read_h_metrics(const FontTables& font,
                                                                std::size_t glyph_count) {
  Reader r{TRY(require_table(font, font_tag("hhea"))), {}};
  std::uint16_t long_count = 0;
  if (!r.u16(34, long_count)) {
    return Fail(r.error);
  }
  const std::string_view hmtx = TRY(require_table(font, font_tag("hmtx")));
  r.bytes = hmtx;
  std::vector<HMetric> metrics;
  metrics.reserve(glyph_count);
  std::uint16_t last_advance = 0;
  for (std::size_t i = 0; i < glyph_count; ++i) {
    if (i < long_count) {
      std::uint16_t advance = 0, bearing = 0;
      if (!r.u16(4 * i, advance) || !r.u16(4 * i + 2, bearing)) {
        return Fail(r.error);
      }
      last_advance = advance;
      metrics.push_back({advance, as_s16(bearing)});
    } else {
      // Glyphs past the long entries store a bearing alone and share the last advance. The offset
      // is 4 * long_count + 2 * (i - long_count), shortened: with 3 long entries, glyph 5 is at
      // 16. A bearing beyond the table's end counts as 0.
      auto bearing = read_be_u16(hmtx, 2 * (i + long_count));
      metrics.push_back({last_advance, bearing ? as_s16(*bearing) : std::int16_t{0}});
    }
  }
  return metrics;
}

std::expected<CodePointMap, std::string> read_unicode_cmap(const FontTables& font) {
  const std::string_view cmap = TRY(require_table(font, font_tag("cmap")));
  Reader r{cmap, {}};
  std::uint16_t records = 0;
  if (!r.u16(2, records)) {
    return Fail(r.error);
  }
  // Picks one subtable: format 12 beats format 4 because it can reach beyond the BMP, and between
  // equals the first listed wins. Subtables of other kinds keep priority 0 and are never chosen.
  std::optional<std::size_t> chosen;
  int chosen_priority = 0;
  for (std::size_t k = 0; k < records; ++k) {
    std::uint16_t platform = 0, encoding = 0, format = 0;
    std::uint32_t offset = 0;
    if (!r.u16(4 + 8 * k, platform) || !r.u16(6 + 8 * k, encoding) || !r.u32(8 + 8 * k, offset) ||
        !r.u16(offset, format)) {
      return Fail(r.error);
    }
    int priority = 0;
    if (format == 4 &&
        ((platform == 0 && encoding <= 3 && encoding != 2) || (platform == 3 && encoding == 1))) {
      priority = 2;
    } else if (format == 12 && ((platform == 0 && (encoding == 4 || encoding == 6)) ||
                                (platform == 3 && encoding == 10))) {
      priority = 3;
    }
    if (priority > chosen_priority) {
      chosen = offset;
      chosen_priority = priority;
    }
  }
  if (!chosen) {
    return Fail("no Unicode cmap");
  }
  CodePointMap map;
  TRY(chosen_priority == 3 ? read_format12(cmap, *chosen, map) : read_format4(cmap, *chosen, map));
  return map;
}

// Returns the glyph's exact bytes without trailing padding, with composite references renumbered
// and, if asked, instructions removed. Finding the true end means walking the whole description,
// because a glyph doesn't store its own length.
std::expected<FontBytes, std::string> rewrite_glyph(std::string_view glyph,
                                                    GlyphRenumbering renumbering,
                                                    bool strip_hinting) {
  // Shorter than the 10-byte glyph header, so there is no outline; a space is typically such an
  // empty glyph.
  if (glyph.size() < 10) {
    return FontBytes{};
  }
  Reader r{glyph, {}};
  std::uint16_t contours_raw = 0;
  if (!r.u16(0, contours_raw)) {
    return Fail(r.error);
  }
  const std::int16_t contours = as_s16(contours_raw);
  // A negative contour count marks a composite, made of references to other glyphs. The references
  // are patched in a copy, while all reads use the untouched original.
  if (contours < 0) {
    FontBytes copy(glyph);
    std::size_t d = 10;
    std::size_t m = 0;
    while (true) {
      std::uint16_t flags = 0, component = 0;
      if (!r.u16(d, flags) || !r.u16(d + 2, component)) {
        return Fail(r.error);
      }
      store_u16(copy, d + 2, renumbering(component));
      // The flags give the size of each component record: 4 bytes for flags and glyph, 4 or 2 for
      // the placement, then 0 to 8 for a scale. With flags 0x0021 at offset 10, the record ends at
      // 10 + 4 + 4 = 18 and another one follows.
      const std::size_t args = (flags & 0x0001) != 0 ? 4 : 2;
      const std::size_t transform = (flags & 0x0008) != 0   ? 2
                                    : (flags & 0x0040) != 0 ? 4
                                    : (flags & 0x0080) != 0 ? 8
                                                            : 0;
      m = d + 4 + args + transform;
      if ((flags & 0x0020) != 0) {
        if (m >= glyph.size()) {
          return Fail("composite glyph truncated");
        }
        d = m;
        continue;
      }
      if ((flags & 0x0100) != 0) {
        if (strip_hinting) {
          // Clearing the flag and leaving `m` where it is makes the resize below cut the
          // instructions off. Doing only one of the two would leave a glyph that contradicts
          // itself.
          store_u16(copy, d, flags & ~0x0100u);
        } else {
          std::uint16_t length = 0;
          if (!r.u16(m, length)) {
            return Fail("composite glyph truncated");
          }
          m += 2 + std::size_t{length};
        }
      }
      break;
    }
    if (m > glyph.size()) {
      return Fail("composite glyph truncated");
    }
    copy.resize(m);
    return copy;
  }
  const auto n = static_cast<std::size_t>(contours);
  std::size_t points = 0;
  if (n > 0) {
    std::uint16_t last = 0;
    // The last entry of the contour end points, 10 + 2 * (n - 1). It is the index of the final
    // point, so the point count is one more.
    if (!r.u16(8 + 2 * n, last)) {
      return Fail(r.error);
    }
    points = std::size_t{last} + 1;
  }
  std::uint16_t instructions = 0;
  if (!r.u16(10 + 2 * n, instructions)) {
    return Fail(r.error);
  }
  const std::size_t flags_at = 12 + 2 * n + instructions;
  std::size_t at = flags_at;
  std::size_t xy_bytes = 0;
  // Flags are run-length coded, so their bytes must be walked to learn where the coordinates start
  // and how long they are.
  for (std::size_t done = 0; done < points;) {
    if (at >= glyph.size()) {
      return Fail("glyph truncated");
    }
    const auto flag = static_cast<unsigned char>(glyph[at++]);
    std::size_t repeat = 1;
    if ((flag & 0x08) != 0) {
      if (at >= glyph.size()) {
        return Fail("glyph truncated");
      }
      repeat = std::size_t{static_cast<unsigned char>(glyph[at++])} + 1;
    }
    // A coordinate takes 1 byte if short, 0 if it repeats the previous one, else 2. Flag 0x3B
    // followed by 3 covers 4 points with a 1-byte x and no y, which adds 4 bytes.
    const std::size_t x = (flag & 0x02) != 0 ? 1 : (flag & 0x10) != 0 ? 0 : 2;
    const std::size_t y = (flag & 0x04) != 0 ? 1 : (flag & 0x20) != 0 ? 0 : 2;
    xy_bytes += repeat * (x + y);
    done += repeat;
  }
  const std::size_t end = at + xy_bytes;
  if (end > glyph.size()) {
    return Fail("glyph truncated");
  }
  if (strip_hinting && instructions != 0) {
    // Keeps the header and contour end points, writes an instruction length of 0, then continues
    // with the flags and coordinates.
    FontBytes out(glyph.substr(0, 10 + 2 * n));
    push_u16(out, 0);
    out.append(glyph.substr(flags_at, end - flags_at));
    return out;
  }
  return FontBytes(glyph.substr(0, end));
}

namespace {

// The BMP's mappings as a format 4 subtable: each run of consecutive code points is one
// segment pointing into a shared glyph array.
std::expected<FontBytes, std::string> cmap_format4(const CodePointMap& map) {
  struct Segment {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    // Index of the segment's first glyph in the shared array.
    std::size_t first = 0;
  };
  std::vector<Segment> segments;
  std::vector<std::uint16_t> glyphs;
  for (const auto& [cp, glyph] : map) {
    // 0xFFFF is reserved for the closing segment, and higher code points don't fit the format.
    if (cp > 0xFFFE) {
      continue;
    }
    // Relies on the map being sorted by code point. The glyph numbers need not be consecutive,
    // because they are looked up in the array.
    if (!segments.empty() && cp == segments.back().end + 1) {
      segments.back().end = cp;
    } else {
      segments.push_back({cp, cp, glyphs.size()});
    }
    glyphs.push_back(glyph);
  }
  const std::size_t seg_count = segments.size() + 1;
  // 16 bytes of fixed fields and 8 for each segment, the closing one included, then 2 per glyph.
  // For 65, 66 and 97 that is two segments and three glyphs: 24 + 16 + 6 = 46.
  const std::size_t length4 = 24 + 8 * segments.size() + 2 * glyphs.size();
  // The subtable's length and range offsets are 16-bit fields: a map too big for them is
  // refused rather than written with wrapped values.
  const std::size_t last_offset =
      segments.empty() ? 0 : 2 * (seg_count - (segments.size() - 1)) + 2 * segments.back().first;
  // Testing the last offset covers them all: each step to the next segment takes 2 bytes off the
  // distance to the array but adds at least 2 for the glyphs before it.
  if (length4 > 0xFFFF || last_offset > 0xFFFF) {
    return Fail("cmap too large");
  }
  // The largest power of two not above the segment count, which readers use for a binary search.
  // Three segments give selector 1, search range 4 and a remainder of 2.
  const auto selector = static_cast<std::uint32_t>(std::bit_width(seg_count) - 1);
  const std::uint32_t search_range = 2u * (1u << selector);
  FontBytes format4;
  push_u16(format4, 4);
  push_u16(format4, static_cast<std::uint32_t>(length4));
  push_u16(format4, 0);
  push_u16(format4, static_cast<std::uint32_t>(2 * seg_count));
  push_u16(format4, search_range);
  push_u16(format4, selector);
  push_u16(format4, static_cast<std::uint32_t>(2 * seg_count) - search_range);
  for (const Segment& s : segments) {
    push_u16(format4, s.end);
  }
  push_u16(format4, 0xFFFF);
  push_u16(format4, 0);
  for (const Segment& s : segments) {
    push_u16(format4, s.start);
  }
  push_u16(format4, 0xFFFF);
  for (std::size_t k = 0; k < segments.size(); ++k) {
    push_u16(format4, 0);
  }
  // For the closing segment, 0xFFFF plus a delta of 1 wraps to glyph 0.
  push_u16(format4, 1);
  for (std::size_t k = 0; k < segments.size(); ++k) {
    // The distance in bytes from this field to the segment's first glyph: the offset fields still
    // ahead, then the glyphs of earlier segments. With segments 65-66 and 97, the values are 6 and
    // 8.
    push_u16(format4, static_cast<std::uint32_t>(2 * (seg_count - k) + 2 * segments[k].first));
  }
  push_u16(format4, 0);
  for (const std::uint16_t glyph : glyphs) {
    push_u16(format4, glyph);
  }
  return format4;
}

// Every mapping, those beyond the BMP too, as a format 12 subtable: each run of consecutive
// code points on consecutive glyphs is one group.
FontBytes cmap_format12(const CodePointMap& map) {
  struct Group {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::uint32_t glyph = 0;
  };
  std::vector<Group> groups;
  for (const auto& [cp, glyph] : map) {
    // A group stores just its first glyph, so the glyph numbers must run on as well. 65 on glyph 5
    // and 66 on glyph 9 need two groups, though they form one segment in format 4.
    if (!groups.empty() && cp == groups.back().end + 1 &&
        glyph == groups.back().glyph + (groups.back().end - groups.back().start) + 1) {
      groups.back().end = cp;
    } else {
      groups.push_back({cp, cp, glyph});
    }
  }
  FontBytes format12;
  push_u16(format12, 12);
  push_u16(format12, 0);
  push_u32(format12, static_cast<std::uint32_t>(16 + 12 * groups.size()));
  push_u32(format12, 0);
  push_u32(format12, static_cast<std::uint32_t>(groups.size()));
  for (const Group& g : groups) {
    push_u32(format12, g.start);
    push_u32(format12, g.end);
    push_u32(format12, g.glyph);
  }
  return format12;
}

}  // namespace

// Format 4 is written in any case, so a map too large for it fails even when format 12 could hold
// it. Format 12 is added only if some code point lies beyond the BMP.
std::expected<FontBytes, std::string> build_cmap_table(const CodePointMap& map) {
  const bool beyond_bmp =
      std::ranges::any_of(map, [](const auto& entry) { return entry.first >= 0x10000; });
  const FontBytes format4 = TRY(cmap_format4(map));
  const FontBytes format12 = beyond_bmp ? cmap_format12(map) : FontBytes{};

  const std::uint32_t records = beyond_bmp ? 3 : 2;
  // Subtables start after the 4-byte header and 8 bytes per record: at 20 with two records, at 28
  // with three. The first two records share the format 4 subtable, and records must stay sorted by
  // platform, then encoding.
  const std::uint32_t at4 = 4 + 8 * records;
  FontBytes cmap;
  push_u16(cmap, 0);
  push_u16(cmap, records);
  push_u16(cmap, 0);
  push_u16(cmap, 3);
  push_u32(cmap, at4);
  push_u16(cmap, 3);
  push_u16(cmap, 1);
  push_u32(cmap, at4);
  if (beyond_bmp) {
    push_u16(cmap, 3);
    push_u16(cmap, 10);
    push_u32(cmap, at4 + static_cast<std::uint32_t>(format4.size()));
  }
  cmap += format4;
  cmap += format12;
  return cmap;
}

namespace {

// The two fonts' outlines, the second's renumbered after the first's and its .notdef left out,
// each padded to four bytes with its offset in `loca`.
struct MergedOutlines {
  FontBytes glyf;
  FontBytes loca;
};

std::expected<MergedOutlines, std::string> merged_outlines(
    const std::vector<std::string_view>& glyphs1, const std::vector<std::string_view>& glyphs2,
    GlyphRenumbering second_numbers, bool strip) {
  MergedOutlines out;
  // Offsets start with 0, and each glyph then adds its end, so loca gets one entry more than there
  // are glyphs.
  push_u32(out.loca, 0);
  const auto add_glyph = [&](std::string_view glyph,
                             GlyphRenumbering numbers) -> std::expected<void, std::string> {
    out.glyf += TRY(rewrite_glyph(glyph, numbers, strip));
    // Rounds the size up to a multiple of four: 13 becomes 16, while 16 stays.
    out.glyf.resize((out.glyf.size() + 3) & ~std::size_t{3}, '\0');
    push_u32(out.loca, static_cast<std::uint32_t>(out.glyf.size()));
    return {};
  };
  for (const std::string_view glyph : glyphs1) {
    TRY(add_glyph(glyph, {}));
  }
  // Starts at 1 to leave out the second font's glyph 0. Its glyph g therefore lands at n1 + g - 1,
  // the same number second_numbers must give to references and mappings.
  for (std::size_t g = 1; g < glyphs2.size(); ++g) {
    TRY(add_glyph(glyphs2[g], second_numbers));
  }
  return out;
}

// Every glyph's horizontal metrics in the merged order, all written as long entries.
std::expected<FontBytes, std::string> merged_hmtx(const FontTables& first, std::size_t n1,
                                                  const FontTables& second, std::size_t n2) {
  const std::vector<HMetric> metrics1 = TRY(read_h_metrics(first, n1));
  const std::vector<HMetric> metrics2 = TRY(read_h_metrics(second, n2));
  FontBytes hmtx;
  const auto add_metric = [&hmtx](const HMetric& metric) {
    push_u16(hmtx, metric.advance);
    push_u16(hmtx, as_u16(metric.side_bearing));
  };
  std::ranges::for_each(metrics1, add_metric);
  // Skips the metric of the second font's glyph 0, in step with merged_outlines. It needs at least
  // one entry, which merge_font_pair has checked through the glyph counts.
  std::for_each(metrics2.begin() + 1, metrics2.end(), add_metric);
  return hmtx;
}

// The first font's mappings, then the second's for the code points the first lacks.
std::expected<CodePointMap, std::string> merged_code_points(const FontTables& first,
                                                            const FontTables& second,
                                                            GlyphRenumbering second_numbers) {
  CodePointMap merged_map = TRY(read_unicode_cmap(first));
  const CodePointMap map2 = TRY(read_unicode_cmap(second));
  for (const auto& [cp, glyph] : map2) {
    // try_emplace leaves an existing mapping alone, so the first font wins wherever both have the
    // character.
    merged_map.try_emplace(cp, second_numbers(glyph));
  }
  return merged_map;
}

// The header tables whose counts and bounds cover both fonts: head, hhea and maxp.
std::expected<void, std::string> put_merged_headers(std::map<FontTag, FontBytes>& tables,
                                                    const FontTables& first,
                                                    const FontTables& second,
                                                    std::uint32_t merged_count, bool strip) {
  const std::string_view head1 = TRY(require_table(first, font_tag("head")));
  const std::string_view head2 = TRY(require_table(second, font_tag("head")));
  // Replaces the copies taken from the first font, so this must run after those have been put into
  // `tables`.
  tables[font_tag("head")] = TRY(merged_head(head1, head2));

  auto hhea1 = require_table(first, font_tag("hhea"));
  auto hhea2 = require_table(second, font_tag("hhea"));
  if (!hhea1 || !hhea2) {
    return Fail(!hhea1 ? hhea1.error() : hhea2.error());
  }
  tables[font_tag("hhea")] = TRY(merged_hhea(*hhea1, *hhea2, merged_count));

  auto maxp1 = require_table(first, font_tag("maxp"));
  auto maxp2 = require_table(second, font_tag("maxp"));
  if (!maxp1 || !maxp2) {
    return Fail(!maxp1 ? maxp1.error() : maxp2.error());
  }
  tables[font_tag("maxp")] = TRY(merged_maxp(*maxp1, *maxp2, merged_count, strip));
  return {};
}

// Both fonts must place their outlines on the same grid for one to be merged into the other.
std::expected<void, std::string> check_same_units_per_em(const FontTables& first,
                                                         const FontTables& second) {
  // Outline coordinates are copied without scaling. A font on a 2048 grid added to one on a 1000
  // grid would come out about twice as large.
  const std::uint16_t units1 = TRY(read_be_u16(TRY(require_table(first, font_tag("head"))), 18));
  const std::uint16_t units2 = TRY(read_be_u16(TRY(require_table(second, font_tag("head"))), 18));
  if (units1 != units2) {
    return Fail(std::string(texts::kUnitsPerEmDiffer));
  }
  return {};
}

}  // namespace

std::expected<std::map<FontTag, FontBytes>, std::string> merge_font_pair(const FontTables& first,
                                                                         std::string_view second) {
  const FontBytes unwrapped = TRY(unwrap_font_container(second));
  const FontTables other = TRY(read_font_tables(unwrapped));
  if (!plain_truetype(first) || !plain_truetype(other)) {
    return Fail(std::string(texts::kNotPlainTrueType));
  }
  TRY(check_same_units_per_em(first, other));
  // Glyph instructions depend on the fpgm, prep and cvt tables of their own font, and a font has
  // room for one set. If either font has any, instructions are removed from both.
  const bool strip = has_hinting(first) || has_hinting(other);
  const std::vector<std::string_view> glyphs1 = TRY(read_glyphs(first));
  const std::vector<std::string_view> glyphs2 = TRY(read_glyphs(other));
  const std::size_t n1 = glyphs1.size();
  const std::size_t n2 = glyphs2.size();
  // Glyph 0 of the second font is dropped, so a sum of 65536 gives 65535 glyphs, the most that the
  // 16-bit count fields can hold.
  if (n1 == 0 || n2 == 0 || n1 + n2 > 65536) {
    return Fail(std::string(texts::kBadGlyphCount));
  }
  const auto merged_count = static_cast<std::uint32_t>(n1 + n2 - 1);
  const GlyphRenumbering second_numbers{static_cast<std::uint32_t>(n1 - 1)};

  MergedOutlines outlines = TRY(merged_outlines(glyphs1, glyphs2, second_numbers, strip));
  FontBytes hmtx = TRY(merged_hmtx(first, n1, other, n2));
  const CodePointMap merged_map = TRY(merged_code_points(first, other, second_numbers));
  FontBytes cmap = TRY(build_cmap_table(merged_map));

  // Tables that are not replaced below carry over from the first font and stay valid, because its
  // glyph numbers don't change. Tables that only the second font has are not taken over.
  std::map<FontTag, FontBytes> tables = first.tables;
  // A DSIG signature would no longer match the changed bytes, and hdmx and LTSH hold an entry per
  // glyph for the old count. A shortened post comes back at the end.
  for (const FontTag tag : {font_tag("DSIG"), font_tag("hdmx"), font_tag("LTSH"), font_tag("VDMX"),
                            font_tag("post"), font_tag("kern")}) {
    tables.erase(tag);
  }
  if (strip) {
    tables.erase(font_tag("fpgm"));
    tables.erase(font_tag("prep"));
    tables.erase(font_tag("cvt "));
  }
  tables[font_tag("glyf")] = std::move(outlines.glyf);
  tables[font_tag("loca")] = std::move(outlines.loca);
  tables[font_tag("hmtx")] = std::move(hmtx);
  tables[font_tag("cmap")] = std::move(cmap);
  TRY(put_merged_headers(tables, first, other, merged_count, strip));

  const auto os2_1 = first.tables.find(font_tag("OS/2"));
  const auto os2_2 = other.tables.find(font_tag("OS/2"));
  // If only one font has OS/2, nothing is combined: the first's copy stays, and the second's is
  // not added.
  if (os2_1 != first.tables.end() && os2_2 != other.tables.end()) {
    tables[font_tag("OS/2")] = merged_os2(os2_1->second, os2_2->second, merged_map);
  }

  // Read from the first font, since the copy in `tables` has been erased. Version 3.0 has no glyph
  // names and consists of the 32-byte header alone, so the added glyphs need no names; a shorter
  // post is left out.
  const auto post = first.tables.find(font_tag("post"));
  if (post != first.tables.end() && post->second.size() >= 32) {
    FontBytes short_post = post->second.substr(0, 32);
    store_u32(short_post, 0, 0x00030000);
    tables[font_tag("post")] = std::move(short_post);
  }
  return tables;
}

}  // namespace zorvik::exports
