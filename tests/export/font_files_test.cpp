// Font files against the Debian oracles: parts cut with pyftsubset from a Debian TTF, the merged
// font read back by fontTools and checked by ots-sanitize, WOFF2 made by woff2_compress and WOFF
// from fonts-thai-tlwg-web unwrapped to the tables the reference tools give.
#include "export/font_merge.hpp"
#include "export/font_tables.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;

const fs::path kThaiTtf = "/usr/share/fonts/truetype/tlwg/Garuda.ttf";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kThaiWoff = "/usr/share/fonts/woff/tlwg/Garuda.woff";
// Debian's interpreter, which carries python3-fonttools.
constexpr const char* kPython = "/usr/bin/python3";

// A file that can't be opened reads as an empty string, so a missing font only shows up later, in
// whatever is given the bytes.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void spill(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs a tool; the standard output, or a failure with its standard error.
std::string run_tool(std::string program, std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = program;
  options.args = std::move(args);
  options.stdout_options = core::OutputOptions::captured();
  options.stderr_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result) {
    // Failures are non-fatal here because gtest's ASSERT macros need a function that returns void.
    // A tool that did not start yields empty text, on which the JSON parsing in the callers
    // throws; one that exits badly still yields what it printed.
    ADD_FAILURE() << result.error().message();
    return {};
  }
  EXPECT_TRUE(result->success()) << program << ": " << result->stderr_text;
  return result->stdout_text;
}

fs::path subset(const fs::path& dir, const fs::path& font, std::string_view unicodes,
                std::string_view name) {
  const fs::path out = dir / name;
  run_tool("pyftsubset",
           {font.string(), "--unicodes=" + std::string(unicodes), "--output-file=" + out.string()});
  return out;
}

// What fontTools reads of a font: glyph count, the names 16 and 17, mapped characters.
nlohmann::json font_tools_facts(const fs::path& font) {
  // Name IDs become strings because JSON keys must be, and of several Windows records with one ID
  // the last wins. "glyphs" comes from maxp and "order" from the glyph list, so a test can compare
  // the two counts.
  const char* script = R"(
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
cmap = f.getBestCmap()
names = {str(n.nameID): n.toUnicode() for n in f['name'].names if n.platformID == 3}
print(json.dumps({"glyphs": f['maxp'].numGlyphs, "order": len(f.getGlyphOrder()),
  "names": names, "chars": sorted(cmap.keys()), "hmetrics": f['hhea'].numberOfHMetrics,
  "tables": sorted(f.keys())}))
)";
  return nlohmann::json::parse(run_tool(kPython, {"-c", script, font.string()}));
}

// Each table's bytes as fontTools reads them from the file (hex), by tag.
nlohmann::json font_tools_tables(const fs::path& font) {
  // The reader hands over raw table bytes, unpacked first when the file is a WOFF, so nothing is
  // parsed and written anew before the comparison.
  const char* script = R"(
import json, sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1])
print(json.dumps({tag: f.reader[tag].hex() for tag in f.reader.keys()}))
)";
  return nlohmann::json::parse(run_tool(kPython, {"-c", script, font.string()}));
}

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    out.push_back(kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF]);
    out.push_back(kDigits[static_cast<unsigned char>(c) & 0xF]);
  }
  return out;
}

std::size_t glyph_count(const fs::path& font) {
  return font_tools_facts(font)["glyphs"].get<std::size_t>();
}

// gtest builds a new fixture object for each test, so two tests can both write a thai.ttf.
class FontFiles : public ::testing::Test {
 protected:
  const fs::path& dir() const { return temp_.path(); }

 private:
  zorvik::testing::ScopedTempFolder temp_;
};

TEST_F(FontFiles, ThaiAndLatinPartsMergeIntoOneFontTheOraclesAccept) {
  const fs::path thai = subset(dir(), kThaiTtf, "U+0E00-0E7F", "thai.ttf");
  const fs::path latin = subset(dir(), kThaiTtf, "U+0020-007E", "latin.ttf");
  const std::size_t n1 = glyph_count(thai);
  const std::size_t n2 = glyph_count(latin);

  auto prepared = prepare_export_font("Garuda Test", 700, {slurp(thai), slurp(latin)});
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_FALSE(prepared->warning) << *prepared->warning;
  EXPECT_EQ(prepared->extension, "ttf");
  EXPECT_EQ(prepared->style, "Bold");
  const fs::path merged = dir() / "merged.ttf";
  spill(merged, prepared->data);

  const auto facts = font_tools_facts(merged);
  // Both parts begin with a .notdef glyph and the merged font keeps one: parts of 100 and 96
  // glyphs would give 195.
  EXPECT_EQ(facts["glyphs"], n1 + n2 - 1);
  EXPECT_EQ(facts["order"], n1 + n2 - 1);
  EXPECT_EQ(facts["hmetrics"], n1 + n2 - 1);
  EXPECT_EQ(facts["names"]["16"], "Garuda Test");
  EXPECT_EQ(facts["names"]["17"], "Bold");
  const auto chars = facts["chars"].get<std::vector<std::uint32_t>>();
  for (const std::uint32_t c : {0x41u, 0x20u, 0x7Eu, 0xE01u, 0xE2Du}) {
    EXPECT_NE(std::ranges::find(chars, c), chars.end()) << std::hex << c;
  }
  // Hinting of either part goes; so do the tables a merge cannot keep true.
  for (const char* gone : {"fpgm", "prep", "cvt ", "kern", "DSIG"}) {
    EXPECT_FALSE(facts["tables"].contains(gone)) << gone;
  }
  run_tool("ots-sanitize", {merged.string(), (dir() / "sane.ttf").string()});

  // Tables go out in tag byte order: upper case first.
  const std::string file = prepared->data;
  std::vector<std::uint32_t> written;
  // The table count sits at byte 4 and the 16-byte records start at byte 12, tag first, so the tag
  // of record 2 is read at 12 + 32 = 44.
  for (std::size_t i = 0; i < *read_be_u16(file, 4); ++i) {
    written.push_back(*read_be_u32(file, 12 + 16 * i));
  }
  EXPECT_TRUE(std::ranges::is_sorted(written));
  EXPECT_LT(std::ranges::find(written, font_tag("OS/2")),
            std::ranges::find(written, font_tag("cmap")));
}

TEST_F(FontFiles, PartsOfDifferentEmSizesShipTheFirstAloneWithTheWarning) {
  const fs::path thai = subset(dir(), kThaiTtf, "U+0E00-0E7F", "thai.ttf");
  const fs::path latin = subset(dir(), kDejaVu, "U+0020-007E", "latin.ttf");
  // The order of the parts matters: the first one ships when they can't be merged. Differing em
  // sizes leave the result a success that carries a warning, not an error.
  auto prepared = prepare_export_font("Garuda", 400, {slurp(thai), slurp(latin)});
  ASSERT_TRUE(prepared) << prepared.error();
  ASSERT_TRUE(prepared->warning);
  EXPECT_EQ(*prepared->warning,
            "รวมฟอนต์ Garuda ส่วนภาษาไทยกับตัวเลข/อังกฤษไม่ได้ (unitsPerEm ไม่ตรงกัน) — "
            "ตัวเลขและภาษาอังกฤษอาจแสดงด้วยฟอนต์อื่น");
  const fs::path alone = dir() / "alone.ttf";
  spill(alone, prepared->data);
  const auto facts = font_tools_facts(alone);
  EXPECT_EQ(facts["glyphs"], glyph_count(thai));
  // Family and style are written into a font that ships alone as well, not just into a merged one.
  EXPECT_EQ(facts["names"]["16"], "Garuda");
  EXPECT_EQ(facts["names"]["17"], "Regular");
  run_tool("ots-sanitize", {alone.string(), (dir() / "sane.ttf").string()});
}

TEST_F(FontFiles, Woff2UnwrapsToTheTablesOfTheReferenceDecoder) {
  const fs::path ttf = dir() / "Garuda.ttf";
  fs::copy_file(kThaiTtf, ttf);
  run_tool("woff2_compress", {ttf.string()});
  const fs::path woff2 = dir() / "Garuda.woff2";
  // Moved away because woff2_decompress writes to this same name, and a stale original could pass
  // for its output. The decoder's file is the reference, not the original, as WOFF2 may rebuild
  // glyf and loca with other bytes.
  fs::rename(ttf, dir() / "original.ttf");
  run_tool("woff2_decompress", {woff2.string()});  // writes Garuda.ttf again
  auto reference = read_font_tables(slurp(ttf));
  ASSERT_TRUE(reference) << reference.error();

  auto unwrapped = unwrap_font_container(slurp(woff2));
  ASSERT_TRUE(unwrapped) << unwrapped.error();
  auto ours = read_font_tables(*unwrapped);
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ(ours->version, kSfntTrueType);
  EXPECT_EQ(ours->tables, reference->tables);

  std::string broken = slurp(woff2);
  broken.resize(broken.size() / 2);
  auto refused = unwrap_font_container(broken);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "woff2: GenericError");
}

TEST_F(FontFiles, WoffUnwrapsToTheTablesFontToolsReads) {
  const auto expected = font_tools_tables(kThaiWoff);
  auto unwrapped = unwrap_font_container(slurp(kThaiWoff));
  ASSERT_TRUE(unwrapped) << unwrapped.error();
  auto ours = read_font_tables(*unwrapped);
  ASSERT_TRUE(ours) << ours.error();
  EXPECT_EQ(ours->version, kSfntOtto);
  // Once the counts agree, looping over our own tables is enough: a table that only fontTools has
  // would leave one of ours without a match.
  ASSERT_EQ(ours->tables.size(), expected.size());
  for (const auto& [tag, bytes] : ours->tables) {
    EXPECT_EQ(hex(bytes), expected.value(font_tag_text(tag), "")) << font_tag_text(tag);
  }
  // A one-part CFF font keeps its outlines and is an "otf".
  auto prepared = prepare_export_font("Garuda", 400, {slurp(kThaiWoff)});
  ASSERT_TRUE(prepared) << prepared.error();
  EXPECT_EQ(prepared->extension, "otf");

  std::string broken = slurp(kThaiWoff);
  // 200 bytes hold the 44-byte WOFF header and at most seven whole 20-byte directory records (44 +
  // 7 × 20 = 184), so the signature is still recognised but the data is gone.
  broken.resize(200);
  EXPECT_EQ(unwrap_font_container(broken).error(), "woff: GenericError");
}

// ---------------------------------------------------------------------------------------------
// The structure readers on hand-made bytes.

std::string be16(std::uint32_t v) {
  // The braces make a string of two characters; parentheses would pick the count-and-character
  // constructor. Higher bits are masked off, and 0x409 gives the bytes 04 09.
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}
std::string be32(std::uint32_t v) {
  return be16(v >> 16) + be16(v & 0xFFFF);
}

TEST(FontTablesBytes, ContainersAndTableRecords) {
  EXPECT_EQ(unwrap_font_container("OTT").error(), "ไม่ใช่ไฟล์ฟอนต์ที่รู้จัก");
  EXPECT_EQ(unwrap_font_container("ttcf" + std::string(20, '\0')).error(), "ไม่ใช่ไฟล์ฟอนต์ที่รู้จัก");

  // Two records claimed, one present.
  const std::string header = be32(kSfntTrueType) + be16(2) + std::string(6, '\0');
  // With one record the file ends at 12 + 16 = 28 bytes, where two records need 44.
  const std::string one = "abcd" + be32(0) + be32(0) + be32(4);
  EXPECT_EQ(read_font_tables(header + one).error(), "font truncated");
  // An offset plus length that overflows 32 bits.
  const std::string single = be32(kSfntTrueType) + be16(1) + std::string(6, '\0');
  // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which lies inside this 28-byte file, so a reader
  // adding in 32 bits would let the record through.
  EXPECT_EQ(read_font_tables(single + "abcd" + be32(0) + be32(0xFFFFFFF0) + be32(0x20)).error(),
            "table outside the file");
  // The later of two records with one tag wins; lengths may be 0.
  const std::string two = be32(kSfntTrueType) + be16(2) + std::string(6, '\0') + "abcd" + be32(0) +
                          be32(44) + be32(2) + "abcd" + be32(0) + be32(46) + be32(0) + "xyzw";
  auto tables = read_font_tables(two);
  ASSERT_TRUE(tables) << tables.error();
  // The first record covers "xy" at byte 44, the second nothing at byte 46; the empty table
  // replaces the other.
  EXPECT_EQ(tables->tables.at(font_tag("abcd")), "");

  FontTables empty;
  EXPECT_EQ(require_table(empty, font_tag("name")).error(), "no 'name' table");
  EXPECT_EQ(font_file_stem("Alpha Beta-9 ไทย"), "AlphaBeta9");
  EXPECT_EQ(font_file_stem("ไทย"), "");
}

TEST(FontTablesBytes, SfntWriterOrdersPadsAndSums) {
  std::map<FontTag, FontBytes> tables;
  tables[font_tag("cmap")] = "abc";
  tables[font_tag("OS/2")] = "12345";
  // The ones also fill the checksum adjustment at bytes 8 to 11. The writer has to leave that old
  // value out of its sum, or the total checked below would be off.
  tables[font_tag("head")] = std::string(54, '\x01');
  const FontBytes file = write_sfnt(kSfntTrueType, tables);
  auto back = read_font_tables(file);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->tables.at(font_tag("cmap")), "abc");
  EXPECT_EQ(back->tables.begin()->first, font_tag("OS/2"));
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < file.size(); i += 4) {
    // Wrapping at 32 bits is part of the sfnt checksum. The file sums to the constant below
    // because the adjustment in head is that constant minus the sum of everything else.
    sum += *read_be_u32(file, i);
  }
  EXPECT_EQ(sum, 0xB1B0AFBAu);
  EXPECT_EQ(file.size() % 4, 0u);

  // A head too short for the adjustment is written as it is.
  tables[font_tag("head")] = "short";
  EXPECT_EQ(read_font_tables(write_sfnt(kSfntTrueType, tables))->tables.at(font_tag("head")),
            "short");
}

TEST(FontTablesBytes, RenameKeepsWindowsNamesAndAddsTheTypographicPair) {
  // Records: Mac family, Unicode family, Windows 1 and 16; strings "Mac", "Uni", "W1", "W16".
  const std::string storage = "MacUniW1W16";
  // Builds a 12-byte name record: platform, encoding, language, name ID, length, and offset into
  // the strings. Platform 3 gets encoding 1 and language 0x409 (US English), the others zeros.
  const auto record = [](int platform, int id, int length, int offset) {
    return be16(platform) + be16(platform == 3 ? 1 : 0) + be16(platform == 3 ? 0x409 : 0) +
           be16(id) + be16(length) + be16(offset);
  };
  const std::string name = be16(0) + be16(4) + be16(6 + 12 * 4) + record(1, 1, 3, 0) +
                           record(0, 1, 3, 3) + record(3, 1, 2, 6) + record(3, 16, 3, 8) + storage;
  FontTables font;
  font.tables[font_tag("name")] = name;
  ASSERT_TRUE(rename_font_family(font, "F😀", "Bold"));
  const std::string& out = font.tables.at(font_tag("name"));
  // Four records become three: the Mac and Unicode ones go, Windows 1 stays, and a new 16 and 17
  // take the place of the old 16.
  ASSERT_EQ(*read_be_u16(out, 2), 3u);
  // Records start at byte 6 and are 12 bytes apart, with the name ID 6 bytes in and the string
  // length 8 bytes in.
  EXPECT_EQ(*read_be_u16(out, 6 + 6), 1u);        // Windows 1 kept
  EXPECT_EQ(*read_be_u16(out, 18 + 6), 16u);      // then the new 16
  EXPECT_EQ(*read_be_u16(out, 18 + 8), 2u + 4u);  // "F" and a surrogate pair
  EXPECT_EQ(*read_be_u16(out, 30 + 6), 17u);
  // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, and lower ten, 0x200, give the pair
  // 0xD83D 0xDE00.
  EXPECT_NE(out.find(be16(0xD83D) + be16(0xDE00)), std::string::npos);

  // The record claims nine bytes, while the string area, starting at 6 + 12 = 18, holds two.
  font.tables[font_tag("name")] = be16(0) + be16(1) + be16(18) + record(3, 1, 9, 0) + "W1";
  EXPECT_EQ(rename_font_family(font, "F", "Bold").error(), "name truncated");
}

TEST(FontMergeBytes, CmapLimitsAndGlyphRewrites) {
  // Every other BMP code point: too many segments for the 16-bit fields of format 4.
  CodePointMap sparse;
  // These are 32,767 code points with no two adjacent, so each needs its own segment. With the
  // closing segment for 0xFFFF that makes 32,768, and the doubled count, 65,536, no longer fits in
  // 16 bits.
  for (std::uint32_t c = 0; c < 0xFFFE; c += 2) {
    sparse[c] = 1;
  }
  EXPECT_EQ(build_cmap_table(sparse).error(), "cmap too large");
  CodePointMap plane;
  plane[0x41] = 3;
  plane[0x1F600] = 4;
  auto both = build_cmap_table(plane);
  ASSERT_TRUE(both);
  EXPECT_EQ(*read_be_u16(*both, 2), 3u);
  FontTables font;
  font.tables[font_tag("cmap")] = *both;
  auto read = read_unicode_cmap(font);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, plane);

  // A hostile format 12 group over every code point stops at glyph 65,535.
  const std::string group =
      be16(12) + be16(0) + be32(28) + be32(0) + be32(1) + be32(0) + be32(0xFFFFFFFF) + be32(1);
  font.tables[font_tag("cmap")] = be16(0) + be16(1) + be16(3) + be16(10) + be32(12) + group;
  read = read_unicode_cmap(font);
  ASSERT_TRUE(read) << read.error();  // end − start too large: the group is passed over
  EXPECT_TRUE(read->empty());
  const std::string near_top = be16(12) + be16(0) + be32(28) + be32(0) + be32(1) + be32(0x10FFF0) +
                               be32(0x10FFFF + 0x100) + be32(1);
  font.tables[font_tag("cmap")] = be16(0) + be16(1) + be16(3) + be16(10) + be32(12) + near_top;
  read = read_unicode_cmap(font);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->size(), 16u);  // U+10FFF0..U+10FFFF only
  // U+0100 to U+010F use up the 16 glyph numbers left; U+0110 would need glyph 0x10000.
  const std::string high_glyph =
      be16(12) + be16(0) + be32(28) + be32(0) + be32(1) + be32(0x100) + be32(0x200) + be32(0xFFF0);
  font.tables[font_tag("cmap")] = be16(0) + be16(1) + be16(3) + be16(10) + be32(12) + high_glyph;
  EXPECT_EQ(read_unicode_cmap(font)->size(), 16u);  // glyphs 0xFFF0..0xFFFF

  // A glyph header takes 10 bytes, the contour count and the bounding box, so shorter data counts
  // as a glyph without an outline.
  for (std::size_t n = 1; n <= 9; ++n) {
    EXPECT_EQ(rewrite_glyph(std::string(n, '\x01'), {}, false).value(), "");
  }
  // A composite of two components (glyphs 7 and 2) moved up by 299; the second has instructions.
  const std::string composite = be16(0xFFFF) + std::string(8, '\0') + be16(0x0020) + be16(7) +
                                be16(0) + be16(0x0100) + be16(2) + be16(0) + be16(2) + "ii" + "pad";
  // After the 10-byte header come two 6-byte components, with flags at 10 and 16 and glyph numbers
  // at 12 and 18. Flag 0x0020 says another component follows, 0x0100 that instructions follow the
  // last one.
  auto moved = rewrite_glyph(composite, GlyphRenumbering{299}, false);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(*read_be_u16(*moved, 12), 306u);
  EXPECT_EQ(*read_be_u16(*moved, 18), 301u);
  EXPECT_EQ(moved->size(), composite.size() - 3);
  auto stripped = rewrite_glyph(composite, GlyphRenumbering{299}, true);
  ASSERT_TRUE(stripped);
  // The 3 bytes of padding go as before, plus 2 instruction bytes and their 2-byte count. The flag
  // at byte 16 must be cleared with them, or a reader would look for a count that is no longer
  // there.
  EXPECT_EQ(stripped->size(), composite.size() - 7);
  EXPECT_EQ(*read_be_u16(*stripped, 16), 0u);
  // Sixteen bytes end right after the first component, whose flag promises another.
  EXPECT_EQ(rewrite_glyph(composite.substr(0, 16), {}, false).error(), "composite glyph truncated");
}

}  // namespace
}  // namespace zorvik::exports
