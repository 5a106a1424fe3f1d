/*
 * Builds indented XML by appending to a string and keeps a stack of the open element names. `open`
 * pushes and `close` pops, so the stack depth gives both the indentation and the name of the
 * closing tag. `finish` hands the text out only when the stack is empty. Attribute values and
 * element text all pass through `append_escaped_xml`, which also replaces or drops what XML cannot
 * hold; element names, attribute names and the prolog are written as given. `file_url` turns a
 * path into a file URL and does not touch the writer.
 */
#include "export/xml_writer.hpp"

#include <fmt/format.h>

#include <stdexcept>

namespace zorvik::exports {

namespace {

// The length of the UTF-8 sequence starting at `i` when it is well formed (no overlong form, no
// surrogate, nothing past U+10FFFF), else 0; `cp` receives the code point.
std::size_t utf8_sequence(std::string_view text, std::size_t i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII characters.
  // Leads above 0xF4 would go past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
    min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid; this also keeps the loop below within
  // bounds.
  if (i + length > text.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
    // Each continuation byte adds six bits. E0 B8 81 starts at 0, becomes 0x38, then 0xE01.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // `min` rejects code points that a shorter sequence could hold: E0 80 80 decodes to 0, below
  // 0x800.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return 0;
  }
  return length;
}

}  // namespace

// Works for attribute values and element text alike, so both quote characters are escaped
// everywhere. Each `continue` moves on to the next round of the outer loop.
void append_escaped_xml(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    switch (c) {
      case '&':
        out += "&amp;";
        ++i;
        continue;
      case '<':
        out += "&lt;";
        ++i;
        continue;
      case '>':
        out += "&gt;";
        ++i;
        continue;
      case '"':
        out += "&quot;";
        ++i;
        continue;
      case '\'':
        out += "&apos;";
        ++i;
        continue;
      case '\n':
        // A literal line break in an attribute value would be read back as a space; the character
        // reference survives.
        out += "&#10;";
        ++i;
        continue;
      case '\t':
        out += '\t';
        ++i;
        continue;
      default:
        break;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20) {
      ++i;  // carriage returns and the other controls XML cannot carry
      continue;
    }
    if (byte < 0x80) {
      out += c;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t length = utf8_sequence(text, i, cp);
    if (length == 0) {
      // Writes U+FFFD and skips a single byte, so decoding resumes at the very next one. A broken
      // lead followed by "A" loses only the lead.
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // U+FFFE and U+FFFF are not XML characters either: a document holding them is not well formed.
    if (cp != 0xFFFE && cp != 0xFFFF) {
      out.append(text.substr(i, length));
    }
    i += length;
  }
}

std::string escape_xml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped_xml(out, text);
  return out;
}

XmlWriter::XmlWriter(std::string_view prolog) : text_(prolog) {}

// Leaves the tag unfinished, since the callers end it differently. The indent is two spaces per
// open element.
void XmlWriter::start_line(std::string_view name, const XmlAttributes& attributes) {
  text_.append(2 * open_elements_.size(), ' ');
  text_ += '<';
  text_ += name;
  for (const auto& attribute : attributes) {
    text_ += ' ';
    text_ += attribute.name;
    text_ += "=\"";
    append_escaped_xml(text_, attribute.value);
    text_ += '"';
  }
}

void XmlWriter::open(std::string_view name, const XmlAttributes& attributes) {
  start_line(name, attributes);
  text_ += ">\n";
  // Pushed after the line is written, so the tag stands at its parent's depth and its children one
  // step deeper.
  open_elements_.push_back(name);
}

void XmlWriter::empty(std::string_view name, const XmlAttributes& attributes) {
  start_line(name, attributes);
  text_ += "/>\n";
}

// Tags and text stay on one line, because added line breaks or indentation would become part of
// the text.
void XmlWriter::text_element(std::string_view name, const XmlAttributes& attributes,
                             std::string_view text) {
  start_line(name, attributes);
  text_ += '>';
  append_escaped_xml(text_, text);
  text_ += "</";
  text_ += name;
  text_ += ">\n";
}

void XmlWriter::text_element(std::string_view name, std::string_view text) {
  text_element(name, {}, text);
}

void XmlWriter::close() {
  if (open_elements_.empty()) {
    throw std::logic_error("close without open");
  }
  // `name` is still read after the pop, so the text it views must outlive the stack entry, as the
  // string literals passed by the xmeml writer do.
  const std::string_view name = open_elements_.back();
  open_elements_.pop_back();
  // The pop comes first so that the closing tag lines up with its opening tag.
  text_.append(2 * open_elements_.size(), ' ');
  text_ += "</";
  text_ += name;
  text_ += ">\n";
}

std::string XmlWriter::finish() && {
  // An unbalanced document is a programming error and throws, naming the open elements from the
  // outermost in.
  if (!open_elements_.empty()) {
    std::string names;
    for (const auto name : open_elements_) {
      names += names.empty() ? "" : ", ";
      names += fmt::format("\"{}\"", name);
    }
    throw std::logic_error(fmt::format("unclosed: [{}]", names));
  }
  return std::move(text_);
}

std::string file_url(std::string_view path, bool localhost) {
  // A backslash is an ordinary file-name character here, not a separator: "back\slash.mp4" is
  // one file, percent-encoded as %5C like any other byte.
  const std::string_view host = localhost ? "localhost" : "";
  const std::string_view view = path;
  if (view.starts_with("//")) {
    return "file://" + percent_encode(view.substr(2), "/");
  }
  const auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (view.size() >= 2 && is_letter(view[0]) && view[1] == ':') {
    return fmt::format("file://{}/{}", host, percent_encode(view, "/:"));
  }
  const auto first = view.find_first_not_of('/');
  const std::string_view rest = first == std::string_view::npos ? "" : view.substr(first);
  return fmt::format("file://{}/{}", host, percent_encode(rest, "/"));
}

}  // namespace zorvik::exports
