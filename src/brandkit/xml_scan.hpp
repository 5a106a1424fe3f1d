// The forgiving pull reader of the document readers: one pass over an XML text that hands each
// tag and each run of text to a handler in document order, by local name, with entities decoded.
// It never fails: input that breaks its rules ends the scan there, and what was handed out
// before stays valid. No tree, no namespaces, no validation.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::brandkit {

struct XmlAttr {
  std::string name;   // local name
  std::string value;  // entities decoded
};

struct XmlEvent {
  enum class Kind : std::uint8_t { start = 1, end, text };
  Kind kind = Kind::start;
  std::string_view name;                        // start and end: the local name
  const std::vector<XmlAttr>* attrs = nullptr;  // start only
  bool self_closing = false;                    // start only
  std::string_view text;                        // text only; never empty

  // The first attribute of that local name, or none.
  const std::string* attr(std::string_view attr_name) const;
};

using XmlHandler = std::function<void(const XmlEvent& event)>;

// Runs the scan over the whole text (already valid UTF-8).
void scan_xml(std::string_view text, const XmlHandler& handler);

// `lt`, `gt`, `amp`, `quot`, `apos` and decimal and hexadecimal character references (at most 12
// bytes from "&" to ";", a Unicode scalar value) replaced; anything else left as it is.
std::string decode_xml_entities(std::string_view text);

// The attributes of a tag's text after its name: quoted values only, a name without a value
// dropped, an unquoted value ending the list.
std::vector<XmlAttr> parse_xml_attrs(std::string_view text);

// The part of a name after its last ":".
std::string_view xml_local_name(std::string_view name);

}  // namespace zorvik::brandkit
