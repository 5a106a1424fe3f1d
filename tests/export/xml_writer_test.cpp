/*
 * Checks the XML writer by its exact output: indentation, escaping, characters XML cannot hold,
 * unbalanced use and file URLs. Elements are opened and closed in nested pairs, and finish is
 * called on a moved writer, which ends its use. One test hands the result to xmllint to confirm
 * that it parses.
 */
#include "export/xml_writer.hpp"

#include "export/xml_check.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zorvik::exports {
namespace {

TEST(ExportXmlWriter, IndentsByDepthAndEscapesTextAndAttributes) {
  XmlWriter writer("<?xml version=\"1.0\"?>\n");
  writer.open("a", {{"k", "say \"hi\" & 'bye'"}});
  writer.open("b");
  // CRLF becomes a single line feed, written as &#10;, while the tab stays as it is.
  writer.text_element("c", "line one\r\nline two\t<x>");
  // \x01 is not allowed in XML 1.0 and is dropped; \x7f is allowed and stays.
  writer.empty("d", {{"v", "\x01x\x7f"}});
  writer.close();
  // Empty text still gives a start and an end tag, unlike empty(), which writes a self-closing
  // one.
  writer.text_element("e", {{"n", "1"}}, "");
  writer.close();
  EXPECT_EQ(std::move(writer).finish(),
            "<?xml version=\"1.0\"?>\n"
            "<a k=\"say &quot;hi&quot; &amp; &apos;bye&apos;\">\n"
            "  <b>\n"
            "    <c>line one&#10;line two\t&lt;x&gt;</c>\n"
            "    <d v=\"x\x7f\"/>\n"
            "  </b>\n"
            "  <e n=\"1\"></e>\n"
            "</a>\n");
}

// The literals are split because a hex escape takes in every hex digit after it, and b and c are
// hex digits. In the last check \xFF gives one U+FFFD, and the encoded surrogate ED A0 80 gives
// three, one per byte.
TEST(ExportXmlWriter, DropsCharactersXmlCannotCarryAndKeepsThai) {
  EXPECT_EQ(escape_xml("สวัสดี"), "สวัสดี");
  // U+FFFE and U+FFFF are not XML characters; U+FFFD and U+10FFFF are.
  EXPECT_EQ(escape_xml("a\xEF\xBF\xBE"
                       "b\xEF\xBF\xBF"
                       "c\xEF\xBF\xBD\xF4\x8F\xBF\xBF"),
            "abc\xEF\xBF\xBD\xF4\x8F\xBF\xBF");
  // Bytes that are not UTF-8 become U+FFFD rather than breaking the document.
  EXPECT_EQ(escape_xml("x\xFFy\xED\xA0\x80"), "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(ExportXmlWriter, HostileTextStillGivesAWellFormedDocument) {
  std::string hostile = "\x01\x02\x0b\x1f<&>\"'\r\n\t\x7f";
  // Adds two noncharacters, an overlong form, a surrogate, a value above U+10FFFF and a stray
  // byte.
  hostile += "\xEF\xBF\xBE\xEF\xBF\xBF\xC0\x80\xED\xA0\x80\xF5\x80\x80\x80\xFF ok ภาษาไทย";
  XmlWriter writer("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  writer.open("doc", {{"title", hostile}});
  writer.text_element("t", hostile);
  writer.close();
  EXPECT_EQ(testing::xmllint_errors(std::move(writer).finish()), "");
}

TEST(ExportXmlWriter, CloseRightAfterOpenAtDepthZero) {
  XmlWriter writer("");
  writer.open("x");
  writer.close();
  EXPECT_EQ(std::move(writer).finish(), "<x>\n</x>\n");
}

TEST(ExportXmlWriter, UnbalancedUseIsAFaultOfTheCaller) {
  XmlWriter closing("");
  EXPECT_THROW(closing.close(), std::logic_error);
  XmlWriter open("");
  open.open("a");
  open.open("b");
  // finish must name the open elements from the outermost in. FAIL is reached only if it does not
  // throw.
  try {
    (void)std::move(open).finish();
    FAIL();
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "unclosed: [\"a\", \"b\"]");
  }
}

TEST(ExportXmlWriter, FileUrls) {
  struct Case {
    const char* path;
    bool localhost;
    const char* url;
  };
  // Colons stay when the path begins with a drive letter and become %3A otherwise. A path starting
  // with // supplies its own host, so the localhost flag changes nothing there. Relative paths
  // gain a leading slash.
  for (const auto& c : {
           Case{"C:/Users/A B/clip.mp4", false, "file:///C:/Users/A%20B/clip.mp4"},
           Case{"C:/Users/A B/clip.mp4", true, "file://localhost/C:/Users/A%20B/clip.mp4"},
           Case{"C:/a:b.mp4", false, "file:///C:/a:b.mp4"},
           Case{"dir/a:b.mp4", false, "file:///dir/a%3Ab.mp4"},
           Case{"//nas/media/a.mp4", false, "file://nas/media/a.mp4"},
           Case{"//nas/media/a.mp4", true, "file://nas/media/a.mp4"},
           // A backslash is part of the file's name, never a separator.
           Case{"/m/back\\slash.mp4", false, "file:///m/back%5Cslash.mp4"},
           Case{"\\\\nas\\a.mp4", true, "file://localhost/%5C%5Cnas%5Ca.mp4"},
           Case{"/media/ก.mp4", false, "file:///media/%E0%B8%81.mp4"},
           Case{"/m/#%?.mp4", false, "file:///m/%23%25%3F.mp4"},
           Case{"clip.mp4", false, "file:///clip.mp4"},
           Case{"clip.mp4", true, "file://localhost/clip.mp4"},
           Case{"", false, "file:///"},
           Case{"", true, "file://localhost/"},
           Case{"/media/a.mp4", false, "file:///media/a.mp4"},
           Case{"/home/u/My Clips/a b.mp4", true, "file://localhost/home/u/My%20Clips/a%20b.mp4"},
       }) {
    EXPECT_EQ(file_url(c.path, c.localhost), c.url) << c.path;
  }
}

}  // namespace
}  // namespace zorvik::exports
