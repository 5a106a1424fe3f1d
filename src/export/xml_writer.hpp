// The streaming XML writer of the editor exports: one element per line appended to one text
// buffer, two blanks of indentation per open element, element text and attribute values escaped,
// and the file URLs both documents refer to media by. Nothing here touches the disk.
#pragma once

#include "core/percent_encoding.hpp"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::exports {

// One attribute: a fixed name of the calling writer and its value (escaped when written).
struct XmlAttribute {
  std::string_view name;
  std::string value;
};
using XmlAttributes = std::vector<XmlAttribute>;

class XmlWriter {
 public:
  // `prolog` starts the text unchanged.
  explicit XmlWriter(std::string_view prolog);

  void open(std::string_view name, const XmlAttributes& attributes = {});
  void empty(std::string_view name, const XmlAttributes& attributes = {});
  void text_element(std::string_view name, const XmlAttributes& attributes, std::string_view text);
  void text_element(std::string_view name, std::string_view text);
  void close();

  // The document. Every element must have been closed; a writer that leaves one open (or
  // closes more than it opened) is a fault of the calling code and throws std::logic_error
  // ("unclosed: [\"a\", \"b\"]", "close without open").
  std::string finish() &&;

  std::size_t depth() const { return open_elements_.size(); }

 private:
  void start_line(std::string_view name, const XmlAttributes& attributes);

  std::string text_;
  std::vector<std::string_view> open_elements_;  // fixed names of the calling writer
};

// The escaped form of `text`: & < > " ' as entities, a line feed as "&#10;", carriage returns,
// other controls below U+0020 (tab kept) and the non-characters U+FFFE and U+FFFF dropped, every
// other character itself. Invalid UTF-8 comes out as U+FFFD, so the document stays well formed.
std::string escape_xml(std::string_view text);
void append_escaped_xml(std::string& out, std::string_view text);

// RFC 3986's percent-encoding with the bytes of `keep` left as they are: core's encoder.
using core::percent_encode;

// "file://" URL of a path: backslashes become slashes; a network path "\\server\share\x" gives
// "file://server/share/x"; a drive path "C:\a b" gives "file:///C:/a%20b"; any other path loses
// its leading slashes and gives "file:///<path>" ("/media/a.mp4" → "file:///media/a.mp4"). With
// `localhost` the host part is "localhost" (not for network paths).
std::string file_url(std::string_view path, bool localhost);

}  // namespace zorvik::exports
