// What an office document says about its brand: the theme part's colour slots, heading and body
// fonts and whether it is a stock theme; and, over the content parts, the text, the colours used
// and the fonts used, tallied in one scan state and finished into sorted, capped lists.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::brandkit {

class DocZip;

struct DocThemeColor {
  std::string hex;
  std::string slot;
  // hex, slot.
  static const core::record::Table& fields();
};

struct DocFont {
  std::string name;
  std::optional<std::string> role;  // "heading" or "body"; left out when none
  std::uint32_t count = 1;
  std::string source;  // "theme" or "used"
  // name, role (left out when none), count, source.
  static const core::record::Table& fields();
};

struct DocUsedColor {
  std::string hex;
  std::uint32_t count = 0;
  // hex, count.
  static const core::record::Table& fields();
};

struct ThemeInfo {
  std::optional<std::string> name;
  std::vector<DocThemeColor> colors;
  std::vector<DocFont> fonts;  // at most one per role, in the order met
  bool stock = false;
};

// "#" and six upper-case hexadecimal digits, or none.
std::optional<std::string> normalize_hex_color(std::string_view value);
// A stock face (23 names, compared in lower case), a theme reference ("+mj-lt") or empty.
bool is_default_font(std::string_view name);

ThemeInfo parse_theme_xml(std::string_view text);

inline constexpr std::size_t kDocTextCap = 299'999;

// The text, colours and fonts gathered over the parts of one document.
struct DocScan {
  std::string text;
  std::size_t text_chars = 0;  // code points in `text`
  std::map<std::string, std::uint32_t> colors;
  // (name, role) with the role "" for none; names compared exactly.
  std::map<std::pair<std::string, std::string>, std::uint32_t> fonts;
};

void append_doc_text(DocScan& scan, std::string_view piece);
void flush_paragraph(DocScan& scan, std::string& buffer);
void record_used_color(DocScan& scan, std::string_view value);
void record_used_font(DocScan& scan, std::string_view name, std::string_view role);

// WordprocessingML and PresentationML parts; without `collect_text` only colours and fonts.
void parse_ooxml_part(std::string_view text, DocScan& scan, bool collect_text);
// word/styles.xml.
void parse_docx_styles(std::string_view text, DocScan& scan);
// OpenDocument content.xml and styles.xml; counts `page` elements into `pages`.
void parse_odf_xml(std::string_view text, DocScan& scan, std::uint32_t& pages);

// The number in docProps/app.xml's `element` (Pages or Slides), or none.
std::optional<std::uint32_t> read_app_count(const DocZip& zip, std::uint64_t& budget,
                                            std::string_view element);

struct FinishedScan {
  std::string text;
  std::vector<DocUsedColor> used_colors;  // at most 40
  std::vector<DocFont> used_fonts;        // at most 12
};
FinishedScan finish_doc_scan(const DocScan& scan, const std::vector<DocFont>& theme_fonts);

}  // namespace zorvik::brandkit
