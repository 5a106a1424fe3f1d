/*
 * Pulls theme, text, colours and fonts out of office XML. Each parser runs scan_xml over one part
 * with a callback and keeps a little state, such as the current slot, role or paragraph, which
 * start events set and end events clear. parse_theme_xml and read_app_count return their own
 * answers; the other parsers add to a DocScan, which several parts may feed in turn. Text goes in
 * under a cap, colours and fonts as counts keyed by their cleaned values. finish_doc_scan belongs
 * after the last part, where it merges, ranks and cuts those counts.
 */
#include "brandkit/doc_scan.hpp"

#include "brandkit/doc_zip.hpp"
#include "brandkit/xml_scan.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/number_text.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <array>

namespace zorvik::brandkit {
namespace {

using Kind = XmlEvent::Kind;

constexpr std::array<std::string_view, 10> kSlots = {
    "dk1", "lt1", "dk2", "lt2", "accent1", "accent2", "accent3", "accent4", "accent5", "accent6"};
// Compared with what normalize_hex_color returns, so an entry must be "#" and six digits in upper
// case to match.
constexpr std::array<std::string_view, 6> kStockAccents = {"#4F81BD", "#5B9BD5", "#4472C4",
                                                           "#156082", "#729FCF", "#18A303"};
// Names are lower-cased before the lookup, so an entry with a capital letter would never match.
constexpr std::array<std::string_view, 23> kDefaultFonts = {
    "calibri",         "calibri light",    "aptos",        "aptos display",
    "aptos narrow",    "cambria",          "cambria math", "times new roman",
    "arial",           "cordia new",       "angsana new",  "browallia new",
    "cordiaupc",       "angsanaupc",       "browalliaupc", "eucrosiaupc",
    "liberation sans", "liberation serif", "dejavu sans",  "symbol",
    "wingdings",       "open symbol",      "opensymbol"};
// Bytes, not characters: a Thai letter takes three in UTF-8, so an all-Thai name may have at most
// 20.
constexpr std::size_t kMaxFontNameBytes = 60;
constexpr std::size_t kMaxUsedColors = 40;
constexpr std::size_t kMaxUsedFonts = 12;
constexpr std::uint64_t kMaxOdfSpaces = 8;

bool is_slot(std::string_view name) {
  return std::find(kSlots.begin(), kSlots.end(), name) != kSlots.end();
}

std::string strip_quotes(std::string_view value) {
  while (!value.empty() && (value.front() == '\'' || value.front() == '"')) {
    value.remove_prefix(1);
  }
  while (!value.empty() && (value.back() == '\'' || value.back() == '"')) {
    value.remove_suffix(1);
  }
  return std::string(value);
}

// Runs of Unicode white space as one space, none at either end.
std::string collapse_line(std::string_view line) {
  std::string out;
  bool pending_space = false;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    const char32_t cp = core::next_code_point(line, i);
    if (core::is_unicode_space(cp)) {
      // A space is only remembered here and written once a visible character follows, so none is
      // left at the end. While the output is empty it is not remembered either, so none appears at
      // the front.
      pending_space = !out.empty();
      continue;
    }
    if (pending_space) {
      out += ' ';
      pending_space = false;
    }
    out.append(line, start, i - start);
  }
  return out;
}

}  // namespace

const core::record::Table& DocThemeColor::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DocThemeColor::hex>("hex"),
      record::written<&DocThemeColor::slot>("slot"),
  };
  static constexpr record::Table kTable{"DocThemeColor", kFields};
  return kTable;
}

const core::record::Table& DocFont::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DocFont::name>("name"),
      record::optional<&DocFont::role>("role", record::Empty::omit),
      record::written<&DocFont::count>("count"),
      record::written<&DocFont::source>("source"),
  };
  static constexpr record::Table kTable{"DocFont", kFields};
  return kTable;
}

const core::record::Table& DocUsedColor::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&DocUsedColor::hex>("hex"),
      record::written<&DocUsedColor::count>("count"),
  };
  static constexpr record::Table kTable{"DocUsedColor", kFields};
  return kTable;
}

// " #1f497d" becomes "#1F497D", the one spelling that lets colours be counted and compared as
// strings. Short forms such as "#FFF", eight-digit values and words such as "auto" or
// "transparent" give no colour.
std::optional<std::string> normalize_hex_color(std::string_view value) {
  const std::string trimmed = core::trim_unicode(value);
  std::string_view rest = trimmed;
  while (!rest.empty() && rest.front() == '#') {
    rest.remove_prefix(1);
  }
  if (rest.size() != 6) {
    return std::nullopt;
  }
  std::string out = "#";
  for (const char c : rest) {
    if (c >= '0' && c <= '9') {
      out += c;
    } else if (c >= 'a' && c <= 'f') {
      out += static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'F') {
      out += c;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

bool is_default_font(std::string_view name) {
  const std::string lower = core::ascii_lower(core::trim_unicode(name));
  // A name such as "+mn-lt" refers to a theme font instead of naming one. Like an empty name it is
  // treated as default, so callers drop it.
  if (lower.empty() || lower.starts_with('+')) {
    return true;
  }
  return std::find(kDefaultFonts.begin(), kDefaultFonts.end(), lower) != kDefaultFonts.end();
}

ThemeInfo parse_theme_xml(std::string_view text) {
  ThemeInfo theme;
  std::optional<std::string> slot;
  std::optional<std::string> role;
  scan_xml(text, [&](const XmlEvent& event) {
    if (event.kind == Kind::start) {
      if (event.name == "clrScheme") {
        const auto* name = event.attr("name");
        theme.name = name != nullptr ? std::optional<std::string>(*name) : std::nullopt;
      } else if (is_slot(event.name)) {
        slot = std::string(event.name);
      } else if ((event.name == "srgbClr" || event.name == "sysClr") && slot) {
        std::optional<std::string> hex;
        if (const auto* val = event.attr("val")) {
          hex = normalize_hex_color(*val);
        }
        // A system colour has a name such as "windowText" in val, which is no hex value; lastClr
        // holds the colour it last stood for.
        if (!hex) {
          if (const auto* last = event.attr("lastClr")) {
            hex = normalize_hex_color(*last);
          }
        }
        if (hex && std::none_of(theme.colors.begin(), theme.colors.end(),
                                [&](const DocThemeColor& c) { return c.slot == *slot; })) {
          theme.colors.push_back({*hex, *slot});
        }
      } else if (event.name == "majorFont") {
        role = "heading";
      } else if (event.name == "minorFont") {
        role = "body";
      } else if (event.name == "latin" && role) {
        const auto* face = event.attr("typeface");
        // The first non-default face of each role wins. A theme set in Calibri alone therefore
        // yields no fonts.
        if (face != nullptr && !is_default_font(*face) &&
            std::none_of(theme.fonts.begin(), theme.fonts.end(),
                         [&](const DocFont& f) { return f.role == role; })) {
          theme.fonts.push_back({core::trim_unicode(*face), role, 1, "theme"});
        }
      }
    } else if (event.kind == Kind::end) {
      if (is_slot(event.name)) {
        slot.reset();
      } else if (event.name == "majorFont" || event.name == "minorFont") {
        role.reset();
      }
    }
  });
  if (theme.name) {
    const std::string lower = core::ascii_lower(*theme.name);
    // "Office" and "Office Theme" are stock whatever their colours. "Officer" lacks the space
    // after "office", so it goes on to the colour test below.
    if (lower == "office" || (lower.size() >= 7 && lower.starts_with("office ")) ||
        lower == "libreoffice") {
      theme.stock = true;
      return theme;
    }
  }
  const auto slot_hex = [&](std::string_view name) -> std::string {
    for (const auto& color : theme.colors) {
      if (color.slot == name) {
        return color.hex;
      }
    }
    return {};
  };
  const std::string accent1 = slot_hex("accent1");
  // A stock theme under another name is still recognised by its first accent. "#FFAB40" counts
  // only together with a second accent of "#212121". A theme without accent1 gives an empty
  // string, which matches nothing.
  theme.stock =
      std::find(kStockAccents.begin(), kStockAccents.end(), accent1) != kStockAccents.end() ||
      (accent1 == "#FFAB40" && slot_hex("accent2") == "#212121");
  return theme;
}

void append_doc_text(DocScan& scan, std::string_view piece) {
  // The cap is tested before adding and a piece is never cut, so the text can run past kDocTextCap
  // by a whole piece; after that nothing more is added. The count is in characters, not bytes.
  if (scan.text_chars > kDocTextCap) {
    return;
  }
  scan.text.append(piece);
  scan.text_chars += core::utf8_length(piece);
}

// Splits the buffer at newlines, cleans each line and drops empty ones: lines "a  b", "" and " c "
// become "a b" and "c", with a newline after the last. White space alone adds nothing. The buffer
// is emptied either way, ready for the next paragraph.
void flush_paragraph(DocScan& scan, std::string& buffer) {
  std::string joined;
  std::size_t start = 0;
  while (start <= buffer.size()) {
    auto end = buffer.find('\n', start);
    if (end == std::string::npos) {
      end = buffer.size();
    }
    const std::string line = collapse_line(std::string_view(buffer).substr(start, end - start));
    if (!line.empty()) {
      if (!joined.empty()) {
        joined += '\n';
      }
      joined += line;
    }
    start = end + 1;
  }
  if (!joined.empty()) {
    append_doc_text(scan, joined);
    append_doc_text(scan, "\n");
  }
  buffer.clear();
}

void record_used_color(DocScan& scan, std::string_view value) {
  if (const auto hex = normalize_hex_color(value)) {
    ++scan.colors[*hex];
  }
}

void record_used_font(DocScan& scan, std::string_view name, std::string_view role) {
  std::string trimmed = core::trim_unicode(name);
  if (is_default_font(trimmed) || trimmed.size() > kMaxFontNameBytes) {
    return;
  }
  ++scan.fonts[{std::move(trimmed), std::string(role)}];
}

// Elements are matched by bare name, so one parser serves both Word and PowerPoint parts, which
// share t for text and p for paragraphs. Text outside a t element, such as indentation between
// tags, is ignored.
void parse_ooxml_part(std::string_view text, DocScan& scan, bool collect_text) {
  bool in_run = false;
  std::string paragraph;
  scan_xml(text, [&](const XmlEvent& event) {
    if (event.kind == Kind::text) {
      if (in_run && collect_text) {
        paragraph.append(event.text);
      }
      return;
    }
    const auto name = event.name;
    if (event.kind == Kind::end) {
      if (name == "t") {
        in_run = false;
      } else if (name == "p" && collect_text) {
        flush_paragraph(scan, paragraph);
      }
      return;
    }
    if (name == "t") {
      in_run = true;
    } else if (name == "br") {
      if (collect_text) {
        paragraph += '\n';
      }
    } else if (name == "tab") {
      if (collect_text) {
        // Word's tab stop definitions arrive under this name too; they precede the paragraph's
        // text, so collapse_line drops the space they add.
        paragraph += ' ';
      }
    } else if (name == "latin" || name == "ea" || name == "cs") {
      if (const auto* face = event.attr("typeface")) {
        record_used_font(scan, *face, "");
      }
    } else if (name == "rFonts") {
      // Each attribute counts by itself, so one element naming the same font in all three adds 3
      // to its count.
      for (const std::string_view key : {"ascii", "hAnsi", "cs"}) {
        if (const auto* face = event.attr(key)) {
          record_used_font(scan, *face, "");
        }
      }
    } else if (name == "srgbClr" || name == "color") {
      if (const auto* val = event.attr("val")) {
        record_used_color(scan, *val);
      }
    } else if (name == "shd") {
      if (const auto* fill = event.attr("fill")) {
        record_used_color(scan, *fill);
      }
    }
  });
}

void parse_docx_styles(std::string_view text, DocScan& scan) {
  std::string role;
  scan_xml(text, [&](const XmlEvent& event) {
    if (event.kind == Kind::end && event.name == "style") {
      role.clear();
    }
    if (event.kind != Kind::start) {
      return;
    }
    if (event.name == "style") {
      const auto* id = event.attr("styleId");
      const std::string lower = id != nullptr ? core::ascii_lower(*id) : std::string();
      // "Heading1" and "Title" give the heading role and "Normal" the body role. Any other style,
      // or one without an id, has none.
      role = lower.starts_with("heading") || lower == "title" ? "heading"
             : lower == "normal"                              ? "body"
                                                              : "";
    } else if (event.name == "rFonts") {
      for (const std::string_view key : {"ascii", "hAnsi", "cs"}) {
        if (const auto* face = event.attr(key)) {
          record_used_font(scan, *face, role);
        }
      }
    } else if (event.name == "color" && !role.empty()) {
      // Unlike fonts, colours count only inside a style that has a role, so one set in the
      // document defaults is passed over.
      if (const auto* val = event.attr("val")) {
        record_used_color(scan, *val);
      }
    }
  });
}

void parse_odf_xml(std::string_view text, DocScan& scan, std::uint32_t& pages) {
  std::uint32_t depth = 0;
  std::string paragraph;
  // Maps declared face names to font families for this one part: content.xml does not see what
  // styles.xml declared, and a declaration must come before its uses. A name not found here is
  // recorded as it stands.
  std::map<std::string, std::string> faces;
  scan_xml(text, [&](const XmlEvent& event) {
    if (event.kind == Kind::text) {
      if (depth > 0) {
        paragraph.append(event.text);
      }
      return;
    }
    const auto name = event.name;
    if (event.kind == Kind::end) {
      if ((name == "h" || name == "p") && depth > 0) {
        // Paragraphs can nest, as when a text box sits inside one. Only the end of the outermost
        // flushes, so inner text joins the outer paragraph's buffer.
        if (--depth == 0) {
          flush_paragraph(scan, paragraph);
        }
      } else if (name == "page") {
        append_doc_text(scan, "\n");
      }
      return;
    }
    if ((name == "h" || name == "p") && !event.self_closing) {
      ++depth;
    } else if (name == "s" && depth > 0) {
      std::uint64_t count = 1;
      if (const auto* c = event.attr("c")) {
        count = core::parse_whole_integer<std::uint64_t>(*c).value_or(1);
      }
      // A missing or unreadable c means one space. The limit keeps a huge c from swelling the
      // buffer and costs nothing in the output, since collapse_line turns any run into one space.
      paragraph.append(static_cast<std::size_t>(std::min(count, kMaxOdfSpaces)), ' ');
    } else if (name == "tab" && depth > 0) {
      paragraph += ' ';
    } else if (name == "line-break" && depth > 0) {
      paragraph += '\n';
    } else if (name == "page") {
      ++pages;
    } else if (name == "font-face") {
      const auto* face_name = event.attr("name");
      const auto* family = event.attr("font-family");
      if (face_name != nullptr && family != nullptr) {
        faces[*face_name] = strip_quotes(*family);
      }
    }
    for (const auto& attr : *event.attrs) {
      if (attr.name == "color" || attr.name == "fill-color" || attr.name == "stroke-color" ||
          attr.name == "background-color") {
        record_used_color(scan, attr.value);
      } else if (attr.name == "font-name" || attr.name == "font-name-complex") {
        const auto found = faces.find(attr.value);
        record_used_font(scan, found != faces.end() ? found->second : attr.value, "");
      } else if (attr.name == "font-family" && name != "font-face") {
        // The font-face element is left out because its font-family declares a font and does not
        // use it.
        record_used_font(scan, strip_quotes(attr.value), "");
      }
    }
  });
}

// Returns a count that the saving program stored, so it may not match the content. A missing part,
// a missing element or text that is no whole number gives no value, and the caller picks the
// fallback.
std::optional<std::uint32_t> read_app_count(const DocZip& zip, std::uint64_t& budget,
                                            std::string_view element) {
  const auto text = read_xml_entry(zip, "docProps/app.xml", budget);
  if (!text) {
    return std::nullopt;
  }
  std::optional<std::uint32_t> count;
  bool collecting = false;
  scan_xml(*text, [&](const XmlEvent& event) {
    if (event.kind == Kind::start && event.name == element) {
      collecting = true;
    } else if (event.kind == Kind::end && event.name == element) {
      collecting = false;
    } else if (event.kind == Kind::text && collecting) {
      count = core::parse_whole_integer<std::uint32_t>(core::trim_unicode(event.text));
    }
  });
  return count;
}

FinishedScan finish_doc_scan(const DocScan& scan, const std::vector<DocFont>& theme_fonts) {
  FinishedScan out;
  std::vector<std::pair<std::string, std::uint32_t>> colors(scan.colors.begin(), scan.colors.end());
  std::sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  for (std::size_t i = 0; i < colors.size() && i < kMaxUsedColors; ++i) {
    out.used_colors.push_back({colors[i].first, colors[i].second});
  }

  std::vector<std::pair<std::pair<std::string, std::string>, std::uint32_t>> fonts(
      scan.fonts.begin(), scan.fonts.end());
  std::sort(fonts.begin(), fonts.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) {
      return a.second > b.second;
    }
    return a.first < b.first;  // name, then role ("" for none first)
  });
  for (const auto& [key, count] : fonts) {
    const auto& [name, role] = key;
    if (std::any_of(theme_fonts.begin(), theme_fonts.end(),
                    [&](const DocFont& f) { return core::ascii_equal_nocase(f.name, name); })) {
      continue;
    }
    const auto same =
        std::find_if(out.used_fonts.begin(), out.used_fonts.end(),
                     [&](const DocFont& f) { return core::ascii_equal_nocase(f.name, name); });
    // Entries arrive by falling count, so the commonest spelling is kept: "Kanit" with 5 uses and
    // no role, then "kanit" with 3 as heading, become "Kanit" with 8 as heading. A role already
    // set is not replaced.
    if (same != out.used_fonts.end()) {
      same->count += count;
      if (!same->role && !role.empty()) {
        same->role = role;
      }
      continue;
    }
    out.used_fonts.push_back(
        {name, role.empty() ? std::nullopt : std::optional<std::string>(role), count, "used"});
  }
  // Merging can lift a font past earlier ones: beside "Sarabun" with 6 uses, the merged 8 has to
  // move up. The cut to 12 comes last so that it goes by merged totals.
  std::stable_sort(out.used_fonts.begin(), out.used_fonts.end(),
                   [](const DocFont& a, const DocFont& b) { return a.count > b.count; });
  if (out.used_fonts.size() > kMaxUsedFonts) {
    out.used_fonts.resize(kMaxUsedFonts);
  }
  out.text = core::trim_unicode(scan.text);
  return out;
}

}  // namespace zorvik::brandkit
