/*
 * Walks XML text once, front to back, and reports start tags, end tags and text to a handler,
 * without building a tree or checking that tags match. scan_xml finds each opening bracket, emits
 * the text before it, then lets skip_xml_section pass over anything that is not a tag; what
 * remains goes through xml_tag_close and emit_xml_tag. Names are reported without their namespace
 * prefix. Malformed input raises no error: the scan keeps what it can or stops early. Attributes
 * and decoded text live only during the handler call, so a handler must copy what it keeps.
 */
#include "brandkit/xml_scan.hpp"

#include "core/app_error.hpp"
#include "core/utf8.hpp"

#include <cstdint>
#include <optional>

namespace zorvik::brandkit {
namespace {

// Counted from the ampersand, so a reference has at most 10 characters between "&" and ";", enough
// for "#x10FFFF". The bound also keeps a stray ampersand from searching the whole remaining text.
constexpr std::size_t kEntityWindow = 12;

bool xml_space(char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool tag_name_end(char c) {
  return xml_space(c) || c == '\f';
}

// Takes what stands between "&" and ";": "#65" and "#x41" both give 65. The size test makes
// digits[0] valid; "#x" alone has no digits and gives none.
std::optional<char32_t> character_reference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') {
    return std::nullopt;
  }
  std::uint32_t base = 10;
  std::string_view digits = body.substr(1);
  if (digits[0] == 'x' || digits[0] == 'X') {
    base = 16;
    digits = digits.substr(1);
  }
  if (digits.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    // Tested per digit, so a long run of digits cannot overflow the value.
    if (value > 0x10FFFF) {
      return std::nullopt;
    }
  }
  // Surrogates are not characters by themselves and have no valid UTF-8 form.
  if (value >= 0xD800 && value <= 0xDFFF) {
    return std::nullopt;
  }
  return static_cast<char32_t>(value);
}

std::string_view trim_unicode_view(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!core::is_unicode_space(core::next_code_point(text, next))) {
      break;
    }
    begin = next;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    // Steps back over continuation bytes to the lead byte, so the code point is decoded whole: for
    // E3 80 80 it moves from the last byte to E3.
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    std::size_t probe = start;
    if (!core::is_unicode_space(core::next_code_point(text, probe))) {
      break;
    }
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace

// End and text events carry no attributes, hence the null test. Ask for the name without its
// prefix; the first of several equal names wins.
const std::string* XmlEvent::attr(std::string_view attr_name) const {
  if (attrs == nullptr) {
    return nullptr;
  }
  for (const auto& item : *attrs) {
    if (item.name == attr_name) {
      return &item.value;
    }
  }
  return nullptr;
}

// "w:p" becomes "p", so elements from different namespaces with the same local name look alike to
// a handler.
std::string_view xml_local_name(std::string_view name) {
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Decodes in one pass and never rescans its output, so "&amp;lt;" becomes the literal text "&lt;"
// and not a bracket.
std::string decode_xml_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) {
    return std::string(text);
  }
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto amp = text.find('&', i);
    if (amp == std::string_view::npos) {
      out.append(text.substr(i));
      break;
    }
    out.append(text.substr(i, amp - i));
    const auto window = text.substr(amp, kEntityWindow);
    const auto semi = window.find(';');
    if (semi == std::string_view::npos) {
      out += '&';
      i = amp + 1;
      continue;
    }
    const auto body = window.substr(1, semi - 1);
    std::optional<std::string_view> named;
    if (body == "lt") {
      named = "<";
    } else if (body == "gt") {
      named = ">";
    } else if (body == "amp") {
      named = "&";
    } else if (body == "quot") {
      named = "\"";
    } else if (body == "apos") {
      named = "'";
    }
    if (named) {
      out.append(*named);
      // `semi` is relative to the ampersand. In "a&#65;b" amp is 1 and semi is 4, so the scan goes
      // on at 6, the "b".
      i = amp + semi + 1;
    } else if (const auto cp = character_reference(body)) {
      core::append_utf8(out, *cp);
      i = amp + semi + 1;
    } else {
      // Only the ampersand is copied, so a real reference inside the failed window is still found:
      // "&x&lt;" gives "&x<".
      out += '&';
      i = amp + 1;
    }
  }
  return out;
}

// Keeps attributes in written order, duplicates included. For w:val="FF" b c='1' the result is val
// and c. A value without quotes ends the parse, and the attributes gathered so far are returned.
std::vector<XmlAttr> parse_xml_attrs(std::string_view text) {
  std::vector<XmlAttr> out;
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && xml_space(text[i])) {
      ++i;
    }
    if (i >= text.size()) {
      return out;
    }
    const std::size_t name_start = i;
    while (i < text.size() && !xml_space(text[i]) && text[i] != '=') {
      ++i;
    }
    const auto name = text.substr(name_start, i - name_start);
    while (i < text.size() && xml_space(text[i])) {
      ++i;
    }
    if (i >= text.size() || text[i] != '=') {
      continue;  // a name alone is dropped
    }
    ++i;
    while (i < text.size() && xml_space(text[i])) {
      ++i;
    }
    if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
      return out;
    }
    const char quote = text[i++];
    auto close = text.find(quote, i);
    if (close == std::string_view::npos) {
      close = text.size();
    }
    const auto local = xml_local_name(name);
    // A name such as "w:" is empty without its prefix; its value is still stepped over so that the
    // next attribute is read correctly.
    if (!local.empty()) {
      out.push_back({std::string(local), decode_xml_entities(text.substr(i, close - i))});
    }
    i = close < text.size() ? close + 1 : close;
  }
}

namespace {

// Empty text is never reported, but whitespace is. A comment or CDATA section splits the
// surrounding text into several events, so a handler that wants whole text must join them.
void emit_xml_text(const XmlHandler& handler, std::string_view raw, bool decode) {
  if (raw.empty()) {
    return;
  }
  if (!decode) {
    handler({XmlEvent::Kind::text, {}, nullptr, false, raw});
    return;
  }
  const std::string decoded = decode_xml_entities(raw);
  if (!decoded.empty()) {
    handler({XmlEvent::Kind::text, {}, nullptr, false, decoded});
  }
}

// Where the scan goes on after the section that opens at `open` when it is no tag: a CDATA
// section (its text emitted as it is), a comment, a processing instruction or a declaration
// (its internal subset included). `npos` when the section runs to the end; nullopt for a tag.
std::optional<std::size_t> skip_xml_section(std::string_view text, std::size_t open,
                                            const XmlHandler& handler) {
  const auto rest = text.substr(open);
  // CDATA and comments must be tested before the plain declaration below, which shares their first
  // two characters. An unclosed CDATA section still emits the rest of the text; an unclosed
  // comment drops it.
  if (rest.starts_with("<![CDATA[")) {
    const auto close = text.find("]]>", open + 9);
    if (close == std::string_view::npos) {
      emit_xml_text(handler, text.substr(open + 9), false);
      return std::string_view::npos;
    }
    emit_xml_text(handler, text.substr(open + 9, close - open - 9), false);
    return close + 3;
  }
  if (rest.starts_with("<!--")) {
    const auto close = text.find("-->", open + 4);
    return close == std::string_view::npos ? close : close + 3;
  }
  if (rest.starts_with("<?")) {
    const auto close = text.find("?>", open + 2);
    return close == std::string_view::npos ? close : close + 2;
  }
  if (rest.starts_with("<!")) {
    // Closing brackets of declarations inside the square brackets of a DOCTYPE are passed over at
    // depth 1; the one after "]" ends it. Entities declared there are not recorded, so references
    // to them stay as written.
    long depth = 0;
    std::size_t j = open + 2;
    for (; j < text.size(); ++j) {
      if (text[j] == '[') {
        ++depth;
      } else if (text[j] == ']') {
        --depth;
      } else if (text[j] == '>' && depth <= 0) {
        break;
      }
    }
    return j >= text.size() ? std::string_view::npos : j + 1;
  }
  return std::nullopt;
}

// The `>` that closes the tag opening at `open`, outside any quoted value; `npos` when none.
std::size_t xml_tag_close(std::string_view text, std::size_t open) {
  char quote = 0;
  for (std::size_t j = open + 1; j < text.size(); ++j) {
    const char c = text[j];
    // Inside a value only the same quote character ends it, so a ">" or the other kind of quote
    // there does not close the tag.
    if (quote != 0) {
      if (c == quote) {
        quote = 0;
      }
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return j;
    }
  }
  return std::string_view::npos;
}

// One tag's events from what stands between its brackets: an end, or a start (and its end at
// once when it closes itself).
void emit_xml_tag(std::string_view content, const XmlHandler& handler) {
  if (content.starts_with('/')) {
    const auto name = xml_local_name(trim_unicode_view(content.substr(1)));
    handler({XmlEvent::Kind::end, name, nullptr, false, {}});
    return;
  }
  const bool self_closing = content.ends_with('/');
  // The slash is removed before the name is read; otherwise "br/" would give the name "br/".
  if (self_closing) {
    content.remove_suffix(1);
  }
  std::size_t name_end = 0;
  while (name_end < content.size() && !tag_name_end(content[name_end])) {
    ++name_end;
  }
  const auto name = xml_local_name(content.substr(0, name_end));
  const auto attrs = parse_xml_attrs(content.substr(name_end));
  handler({XmlEvent::Kind::start, name, &attrs, self_closing, {}});
  // The extra end event lets a handler balance starts and ends without looking at the self-closing
  // flag; one that closes on the flag as well would close twice.
  if (self_closing) {
    handler({XmlEvent::Kind::end, name, nullptr, false, {}});
  }
}

}  // namespace

void scan_xml(std::string_view text, const XmlHandler& handler) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto open = text.find('<', i);
    if (open == std::string_view::npos) {
      emit_xml_text(handler, text.substr(i), true);
      return;
    }
    // Emitted before the section or tag is handled, so events arrive in document order.
    emit_xml_text(handler, text.substr(i, open - i), true);
    // No value means a tag, npos means the section ran to the end of the text, and anything else
    // is the offset to resume from.
    if (const auto after = skip_xml_section(text, open, handler)) {
      if (*after == std::string_view::npos) {
        return;
      }
      i = *after;
      continue;
    }
    const auto close = xml_tag_close(text, open);
    // A tag that never closes is dropped with everything after it; events already sent stand.
    if (close == std::string_view::npos) {
      return;
    }
    emit_xml_tag(text.substr(open + 1, close - open - 1), handler);
    i = close + 1;
  }
}

}  // namespace zorvik::brandkit
