// Reading brand documents: Word, PowerPoint, OpenDocument and Keynote files made by the tests,
// their text, pages, theme, used colours and fonts, and their pictures.
#include "brandkit/doc_read.hpp"
#include "brandkit/doc_scan.hpp"
#include "brandkit/kit_fixture.hpp"
#include "core/record.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace zorvik::brandkit {
namespace {

using nlohmann::json;
using testing::declare_size;
using testing::KitFixture;
using testing::ZipEntry;

// Goes through the record writer and back, so the tests check the field names and nulls as they
// are written out, not the struct. A failed read marks the test as failed and yields a null value,
// because a fatal assertion cannot be used in a function that returns something.
json read_json(const KitFixture& kit, const std::filesystem::path& path) {
  auto result = brandkit_doc_read(kit.data(), path);
  EXPECT_TRUE(result) << result.error();
  return result ? json::parse(core::record::write_text(*result)) : json();
}

// Holds a single property, "Pages" for Word or "Slides" for PowerPoint, from which the reader
// takes the page count.
std::string app_xml(const std::string& element, const std::string& value) {
  return "<Properties><" + element + ">" + value + "</" + element + "></Properties>";
}

// Each slide brings exactly one use of one colour and one use of Kanit, so in a deck the expected
// counts equal the number of slides. The colour is in lower case here and is expected in upper
// case.
std::string slide(const std::string& text) {
  return "<p:sld><p:txBody><a:p><a:r><a:rPr><a:solidFill><a:srgbClr val=\"1f4e79\"/></a:solidFill>"
         "<a:latin typeface=\"Kanit\"/></a:rPr><a:t>" +
         text + "</a:t></a:r></a:p></p:txBody></p:sld>";
}

// Colours and fonts are spread over the body, the styles and the theme, so the expected lists show
// how the three sources are merged.
TEST(DocRead, WordTextColoursFontsThemeAndPictures) {
  KitFixture kit;
  // The second paragraph has spaces around a tab, which must shrink to one space. The third is
  // only spaces and must add no line. In the fourth, the field instruction PAGE must stay out of
  // the text, while its shading still counts as a used colour.
  const std::string body =
      "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:cs=\"TH Sarabun New\"/>"
      "<w:color w:val=\"FF0000\"/></w:rPr><w:t>Good</w:t><w:br/><w:t>Morning</w:t></w:r></w:p>"
      "<w:p><w:r><w:t xml:space=\"preserve\">a  </w:t><w:tab/><w:t>  b</w:t></w:r></w:p>"
      "<w:p><w:r><w:t>   </w:t></w:r></w:p>"
      "<w:p><w:r><w:instrText>PAGE</w:instrText><w:shd w:fill=\"1f4e79\"/></w:r></w:p>";
  // Heading1 gives Kanit its heading role and adds a second use of 1F4E79. The colour of the Quote
  // style must not turn up among the used colours. Prompt, from the document defaults, is listed
  // without a role.
  const std::string styles =
      "<w:styles><w:docDefaults><w:rFonts w:ascii=\"Prompt\"/></w:docDefaults>"
      "<w:style w:styleId=\"Heading1\"><w:rPr><w:rFonts w:ascii=\"Kanit\"/>"
      "<w:color w:val=\"1F4E79\"/></w:rPr></w:style>"
      "<w:style w:styleId=\"Quote\"><w:rPr><w:color "
      "w:val=\"00FF00\"/></w:rPr></w:style></w:styles>";
  auto entries =
      testing::docx_entries(body, styles,
                            testing::theme_xml("Office Theme",
                                               {"000000", "FFFFFF", "44546A", "E7E6E6", "4472C4",
                                                "ED7D31", "A5A5A5", "FFC000", "5B9BD5", "70AD47"},
                                               "Calibri Light", "Sarabun"));
  // The page count can only come from here, as the body says nothing about pages.
  entries.push_back({"docProps/app.xml", app_xml("Pages", "12")});
  // Ten bytes are enough for a thumbnail; the size floor of the picture list does not apply to it.
  entries.push_back({"docProps/thumbnail.png", std::string(10, 'p')});
  entries.push_back({"word/media/image1.png", std::string(2000, 'i')});
  const json doc = read_json(kit, kit.put_zip("guide.docx", entries));

  EXPECT_EQ(doc["format"], "docx");
  EXPECT_EQ(doc["text"], "Good\nMorning\na b");
  EXPECT_EQ(doc["pages"], 12);
  EXPECT_EQ(doc["themeName"], "Office Theme");
  EXPECT_EQ(doc["defaultTheme"], true);
  EXPECT_EQ(doc["themeColors"].size(), 10u);
  EXPECT_EQ(doc["themeColors"][4], (json{{"hex", "#4472C4"}, {"slot", "accent1"}}));
  // 1F4E79 is met twice, as the shading in the body and as the heading's colour, in different
  // letter cases. FF0000 is met once and so comes second.
  EXPECT_EQ(
      doc["usedColors"],
      (json::array({{{"hex", "#1F4E79"}, {"count", 2}}, {{"hex", "#FF0000"}, {"count", 1}}})));
  // Calibri from the body and Calibri Light from the theme are both left out. The theme's Sarabun
  // leads the list, ahead of the heading font, although each has a count of 1.
  EXPECT_EQ(doc["fonts"],
            (json::array({
                {{"name", "Sarabun"}, {"role", "body"}, {"count", 1}, {"source", "theme"}},
                {{"name", "Kanit"}, {"role", "heading"}, {"count", 1}, {"source", "used"}},
                {{"name", "Prompt"}, {"count", 1}, {"source", "used"}},
                {{"name", "TH Sarabun New"}, {"count", 1}, {"source", "used"}},
            })));
  EXPECT_EQ(doc["images"],
            (json::array({{{"entry", "word/media/image1.png"}, {"size", 2000}, {"ext", "png"}}})));
  EXPECT_EQ(doc["thumbnail"],
            (json{{"entry", "docProps/thumbnail.png"}, {"size", 10}, {"ext", "png"}}));
  EXPECT_EQ(doc["textUnreadable"], false);

  // Styles alone are not enough: without word/document.xml the read fails, whatever else the
  // archive holds.
  const auto no_body = kit.put_zip("no-body.docx", {{"word/styles.xml", styles}});
  EXPECT_EQ(brandkit_doc_read(kit.data(), no_body).error(), "ไฟล์นี้ไม่ใช่ Word (.docx) ที่สมบูรณ์");
  // The body is there but damaged: no error, nothing read from it.
  const auto damaged = kit.put_zip("damaged.docx", testing::docx_entries(std::string(3000, 'x')));
  // The entry really holds more than 3,000 bytes but now claims 10, so its content no longer
  // agrees with the archive's own record.
  declare_size(damaged, "word/document.xml", 10);
  EXPECT_EQ(read_json(kit, damaged)["text"], "");
}

// The slides are added in the order plain text sorting gives, with 10, 11 and 12 before 2, so the
// expected text holds only if the reader sorts by number.
TEST(DocRead, SlidesInTheirOrderAndThePresentationsPictures) {
  KitFixture kit;
  std::vector<ZipEntry> entries = {{"ppt/presentation.xml", "<p:presentation/>"}};
  for (const int n : {1, 10, 11, 12, 2, 3, 4, 5, 6, 7, 8, 9}) {
    entries.push_back(
        {"ppt/slides/slide" + std::to_string(n) + ".xml", slide("s" + std::to_string(n))});
  }
  // The master's placeholder words must stay out of the deck's text, while its colour is counted
  // as used.
  entries.push_back({"ppt/slideMasters/slideMaster1.xml",
                     "<p:sldMaster><a:p><a:r><a:t>Click to edit</a:t></a:r></a:p>"
                     "<a:srgbClr val=\"00B050\"/></p:sldMaster>"});
  // The sizes sit on both sides of the floor: 1,500 bytes is listed and 1,499 is not. The last
  // picture is large enough but is left out for its "-small" name, and the film is no picture at
  // all.
  for (const auto& [name, size] :
       std::vector<std::pair<std::string, std::size_t>>{{"ppt/media/image10.png", 1500},
                                                        {"ppt/media/image2.png", 4000},
                                                        {"ppt/media/logo.svg", 1600},
                                                        {"ppt/media/image3.png", 1499},
                                                        {"ppt/media/image1.emf", 10},
                                                        {"ppt/media/image2.tiff", 10},
                                                        {"ppt/media/movie.mp4", 5000},
                                                        {"ppt/media/photo-small.png", 5000}}) {
    entries.push_back({name, std::string(size, 'm')});
  }
  const json deck = read_json(kit, kit.put_zip("deck.pptx", entries));
  EXPECT_EQ(deck["text"],
            "s1\n\ns2\n\ns3\n\ns4\n\ns5\n\ns6\n\ns7\n\ns8\n\ns9\n\ns10\n\ns11\n\ns12");
  EXPECT_EQ(deck["pages"], 12);
  EXPECT_EQ(
      deck["usedColors"],
      (json::array({{{"hex", "#1F4E79"}, {"count", 12}}, {{"hex", "#00B050"}, {"count", 1}}})));
  EXPECT_EQ(deck["fonts"], (json::array({{{"name", "Kanit"}, {"count", 12}, {"source", "used"}}})));
  std::vector<std::string> listed;
  for (const auto& image : deck["images"]) {
    listed.push_back(image["entry"]);
  }
  // The order follows the number in the name, so image2 comes before image10, and not the size,
  // which would put the 1,600-byte logo before the 1,500-byte image10.
  EXPECT_EQ(listed, (std::vector<std::string>{"ppt/media/image2.png", "ppt/media/image10.png",
                                              "ppt/media/logo.svg"}));
  // Five of the eight media entries are missing from the list but only two are reported as
  // skipped, so this number does not stand for everything left out.
  EXPECT_EQ(deck["skippedImages"], 2);
  EXPECT_EQ(deck["thumbnail"], nullptr);

  // 350 slides without application properties: 300 read and counted.
  std::vector<ZipEntry> many = {{"ppt/presentation.xml", "<p/>"}};
  // Written from the last slide to the first. The text must end at 300, so slides are sorted
  // before the limit is applied; cutting in archive order would have kept 350 down to 51.
  for (int n = 350; n >= 1; --n) {
    many.push_back({"ppt/slides/slide" + std::to_string(n) + ".xml", slide(std::to_string(n))});
  }
  const json big = read_json(kit, kit.put_zip("big.pptx", many));
  EXPECT_EQ(big["pages"], 300);
  EXPECT_TRUE(big["text"].get<std::string>().ends_with("\n\n300"));

  // The deck still has twelve slides, but a count in the application properties wins over counting
  // them.
  entries.push_back({"docProps/app.xml", app_xml("Slides", "7")});
  EXPECT_EQ(read_json(kit, kit.put_zip("counted.pptx", entries))["pages"], 7);
  // A slide without ppt/presentation.xml does not make a presentation.
  EXPECT_EQ(brandkit_doc_read(kit.data(), kit.put_zip("bare.pptx", {{"ppt/slides/slide1.xml", ""}}))
                .error(),
            "ไฟล์นี้ไม่ใช่ PowerPoint (.pptx) ที่สมบูรณ์");
}

// Content and styles both hold text, pages and colours. Text and pages are taken from the content
// alone, colours from both.
TEST(DocRead, OpenDocumentPagesWithoutTheirFooters) {
  KitFixture kit;
  // The style names its font by the declared alias "Heading Font". The reader must look that up
  // and drop the inner quotes to arrive at Prompt.
  std::string content =
      "<office:document-content><office:font-face-decls>"
      "<style:font-face style:name=\"Heading Font\" svg:font-family=\"'Prompt'\"/>"
      "</office:font-face-decls><office:automatic-styles><style:style>"
      "<style:text-properties style:font-name=\"Heading Font\" fo:color=\"#112233\"/>"
      "</style:style></office:automatic-styles><office:body><office:presentation>";
  // The space between the word and the number exists only as an element, so "Page 1" shows that it
  // is turned into a real space.
  for (int page = 1; page <= 5; ++page) {
    content += "<draw:page><draw:frame><text:p>Page<text:s/>" + std::to_string(page) +
               "</text:p></draw:frame></draw:page>";
  }
  content += "</office:presentation></office:body></office:document-content>";
  // The master page has its own draw:page, which would make six pages if it were counted. Its
  // footer words must not reach the text either, but its fill colour does count and is put in
  // upper case.
  const std::string styles =
      "<office:document-styles><office:master-styles><style:master-page>"
      "<presentation:footer-decl>Footer words</presentation:footer-decl>"
      "<text:p>Master footer</text:p><draw:page/>"
      "<style:graphic-properties draw:fill-color=\"#abcdef\"/>"
      "</style:master-page></office:master-styles></office:document-styles>";
  const json odp = read_json(kit, kit.put_zip("talk.odp", {{"mimetype", "x", false},
                                                           {"styles.xml", styles},
                                                           {"content.xml", content},
                                                           {"Thumbnails/thumbnail.png", "png"}}));
  // The mimetype entry holds just "x", so the format cannot have been taken from it.
  EXPECT_EQ(odp["format"], "odp");
  EXPECT_EQ(odp["pages"], 5);
  EXPECT_EQ(odp["text"], "Page 1\n\nPage 2\n\nPage 3\n\nPage 4\n\nPage 5");
  EXPECT_EQ(
      odp["usedColors"],
      (json::array({{{"hex", "#112233"}, {"count", 1}}, {{"hex", "#ABCDEF"}, {"count", 1}}})));
  EXPECT_EQ(odp["fonts"], (json::array({{{"name", "Prompt"}, {"count", 1}, {"source", "used"}}})));
  EXPECT_EQ(odp["themeName"], nullptr);
  EXPECT_EQ(odp["thumbnail"]["entry"], "Thumbnails/thumbnail.png");

  // The count "x" is not a number, yet b and c still end up apart. The line break and the heading
  // each start a new line.
  const json odt = read_json(
      kit, kit.put_zip("rules.odt", {{"content.xml",
                                      "<office:text><text:p>a<text:s text:c=\"20\"/>b"
                                      "<text:s text:c=\"x\"/>c<text:line-break/>d</text:p>"
                                      "<text:h>Title</text:h></office:text>"}}));
  // Spaces from a space element (at most eight) collapse like any other run of white space.
  EXPECT_EQ(odt["text"], "a b c\nd\nTitle");
  // A text document is not divided into page elements, and with no stated count the answer is 0,
  // not null.
  EXPECT_EQ(odt["pages"], 0);
  EXPECT_EQ(
      brandkit_doc_read(kit.data(), kit.put_zip("bare.odt", {{"styles.xml", styles}})).error(),
      "ไฟล์นี้ไม่ใช่ OpenDocument ที่สมบูรณ์");
}

// Slides are counted by the names of their entries, which is why one-letter contents are enough
// here.
TEST(DocRead, KeynotePackagesAreCountedNotRead) {
  KitFixture kit;
  // Three entry names begin with Slide, and Document.iwa is not counted. Of the four pictures in
  // Data, all of 2,000 bytes, those marked "-small", "mt-" or "st-" are left out, so only
  // photo.jpg remains. The thumbnail is the preview at the top of the package.
  const json key =
      read_json(kit, kit.put_zip("show.key", {{"Index/Slide.iwa", "s"},
                                              {"Index/Slide-2.iwa", "s"},
                                              {"Index/Slide-3.iwa", "s"},
                                              {"Index/Document.iwa", "d"},
                                              {"Data/photo.jpg", std::string(2000, 'j')},
                                              {"Data/photo-small.jpg", std::string(2000, 'j')},
                                              {"Data/mt-Master.jpg", std::string(2000, 'j')},
                                              {"Data/st-ABC.jpg", std::string(2000, 'j')},
                                              {"preview.jpg", "jpeg"}}));
  EXPECT_EQ(key["pages"], 3);
  // The flag tells a caller that the text is empty because it could not be read, not because the
  // document has no words. For the Word document above it is false.
  EXPECT_EQ(key["textUnreadable"], true);
  EXPECT_EQ(key["text"], "");
  EXPECT_EQ(key["images"].size(), 1u);
  EXPECT_EQ(key["images"][0]["entry"], "Data/photo.jpg");
  EXPECT_EQ(key["thumbnail"]["entry"], "preview.jpg");
  // A package holding only index.apxl gets a message of its own, which tells the user to export a
  // PDF from Keynote.
  EXPECT_EQ(brandkit_doc_read(kit.data(), kit.put_zip("old.key", {{"index.apxl", "<x/>"}})).error(),
            "ไฟล์ Keynote นี้เป็นรุ่นเก่าหรือไม่สมบูรณ์ — เปิดใน Keynote แล้ว Export เป็น PDF");
}

TEST(DocRead, ThemesTable) {
  // An empty name leaves the attribute out altogether, which is a different case from a theme with
  // some unknown name.
  const auto scheme = [](const std::string& name, const std::string& accent1,
                         const std::string& accent2 = "FF0000") {
    return "<a:clrScheme" + (name.empty() ? std::string() : " name=\"" + name + "\"") +
           "><a:accent1><a:srgbClr val=\"" + accent1 +
           "\"/></a:accent1><a:accent2><a:srgbClr val=\"" + accent2 +
           "\"/></a:accent2></a:clrScheme>";
  };
  // 0F6FC6 is not a stock colour by itself, as the Acme row shows, so the rows using it test the
  // name alone. "Office" followed by a space passes and "Office2013" does not. 4472C4 and 5B9BD5
  // decide by the first accent, whatever the name. FFAB40 counts only together with 212121 as the
  // second accent.
  const struct {
    std::string xml;
    bool stock;
  } cases[] = {
      {scheme("Office Theme", "0F6FC6"), true}, {scheme("Office 2013 - 2022", "0F6FC6"), true},
      {scheme("LibreOffice", "0F6FC6"), true},  {scheme("Office2013", "0F6FC6"), false},
      {scheme("Office2013", "4472C4"), true},   {scheme("Acme", "4472C4"), true},
      {scheme("Acme", "0F6FC6"), false},        {scheme("Acme", "FFAB40", "212121"), true},
      {scheme("Acme", "FFAB40"), false},        {scheme("", "5B9BD5"), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_theme_xml(c.xml).stock, c.stock) << c.xml;
  }

  // A system colour is taken from lastClr, not from its name. The fill style's colour lies outside
  // the scheme and is ignored. In the minor font, "+mn-lt" is a reference and is passed over, then
  // Sarabun is trimmed and taken, and Prompt comes too late.
  const auto theme = parse_theme_xml(
      "<a:clrScheme name=\"Acme\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
      "<a:accent1><a:srgbClr val=\"1f4e79\"/></a:accent1></a:clrScheme>"
      "<a:clrScheme name=\"Second\"><a:dk1><a:srgbClr val=\"FFFFFF\"/></a:dk1></a:clrScheme>"
      "<a:fillStyleLst><a:srgbClr val=\"123456\"/></a:fillStyleLst>"
      "<a:majorFont><a:latin typeface=\"Calibri Light\"/></a:majorFont>"
      "<a:minorFont><a:latin typeface=\"+mn-lt\"/><a:latin typeface=\" Sarabun \"/>"
      "<a:latin typeface=\"Prompt\"/></a:minorFont>");
  // The later scheme replaces the name but not the colours: dk1 stays 000000 from the first scheme
  // and does not become FFFFFF.
  EXPECT_EQ(theme.name, "Second");
  ASSERT_EQ(theme.colors.size(), 2u);
  EXPECT_EQ(theme.colors[0].hex, "#000000");
  EXPECT_EQ(theme.colors[0].slot, "dk1");
  EXPECT_EQ(theme.colors[1].hex, "#1F4E79");
  // Calibri Light is dropped from the major font, so the body font is the only one left.
  ASSERT_EQ(theme.fonts.size(), 1u);
  EXPECT_EQ(theme.fonts[0].name, "Sarabun");
  EXPECT_EQ(theme.fonts[0].role, "body");

  // Outer spaces and leading hash signs, even two, are removed and the letters put in upper case.
  // What remains must be exactly six hex digits: eight digits, three digits and "auto" all give no
  // colour.
  for (const auto& [value, hex] :
       std::vector<std::pair<std::string, std::optional<std::string>>>{{" 4472C4 ", "#4472C4"},
                                                                       {"##4472c4", "#4472C4"},
                                                                       {"4472C4FF", std::nullopt},
                                                                       {"auto", std::nullopt},
                                                                       {"FFF", std::nullopt}}) {
    EXPECT_EQ(normalize_hex_color(value), hex) << value;
  }
}

TEST(DocRead, UsedColoursAndFontsAreSortedMergedAndCapped) {
  DocScan scan;
  // The values run from 000000 to 000028, which is 40 in hexadecimal, so there is one colour more
  // than the list may hold.
  for (int i = 0; i < 41; ++i) {
    record_used_color(scan, fmt::format("{:06X}", i));
  }
  record_used_color(scan, "000028");  // the 41st colour, met twice now
  // Five uses without a role and two as a heading, spelled in another case, must merge into one
  // entry with a count of 7. It keeps the spelling Kanit and takes the heading role.
  for (int i = 0; i < 5; ++i) {
    record_used_font(scan, "Kanit", "");
  }
  record_used_font(scan, "kanit", "heading");
  record_used_font(scan, "kanit", "heading");
  // This differs from the theme's Sarabun only in case, and the next name is 61 characters long.
  // Neither may appear among the used fonts.
  record_used_font(scan, "SARABUN", "");
  record_used_font(scan, std::string(61, 'f'), "");
  for (int i = 0; i < 13; ++i) {
    record_used_font(scan, "Face " + std::to_string(100 + i), "");
  }
  const std::vector<DocFont> theme = {{"Sarabun", "body", 1, "theme"}};
  const auto done = finish_doc_scan(scan, theme);
  ASSERT_EQ(done.used_colors.size(), 40u);
  // The colour met last leads the list with its count of 2, so sorting comes before the cut to 40.
  // If further colours were refused once 40 were held, this one would be missing.
  EXPECT_EQ(done.used_colors[0].hex, "#000028");
  EXPECT_EQ(done.used_colors[0].count, 2u);
  EXPECT_EQ(done.used_colors[1].hex, "#000000");
  // Kanit and the first eleven Face names fill the twelve places, so Face 111 and Face 112 are
  // cut.
  ASSERT_EQ(done.used_fonts.size(), 12u);
  EXPECT_EQ(done.used_fonts[0].name, "Kanit");
  EXPECT_EQ(done.used_fonts[0].count, 7u);
  EXPECT_EQ(done.used_fonts[0].role, "heading");
  EXPECT_EQ(done.used_fonts[1].name, "Face 100");
  EXPECT_EQ(done.used_fonts[11].name, "Face 110");

  // The text stops growing once it holds more than 299,999 characters; the paragraph that
  // crosses stays whole.
  DocScan text;
  // The first paragraph stays below the limit. The line break and the 11 characters of the next
  // bring the total to 300,002, so that one is still added whole and the third is not.
  std::string paragraph(299'990, 'a');
  flush_paragraph(text, paragraph);
  std::string crossing = "ก ข ค ง จ ฉ";
  flush_paragraph(text, crossing);
  std::string dropped = "dropped";
  flush_paragraph(text, dropped);
  EXPECT_TRUE(text.text.ends_with("a\nก ข ค ง จ ฉ"));
  EXPECT_EQ(text.text.find("dropped"), std::string::npos);
}

TEST(DocImages, PicturesAreFetchedOnlyFromTheirFolders) {
  KitFixture kit;
  const auto broken = kit.put("broken.docx", "not a zip at all");
  // Names that are no picture of the document are refused before the file is opened.
  for (const char* entry :
       {"word/../secret.png", "/etc/x.png", "word/document.xml", "other/media/a.png"}) {
    // Each name breaks the rule in its own way: a step up out of the folder, an absolute path, a
    // part that is no picture, and a picture in a folder that is not a media folder.
    EXPECT_EQ(doc_extract_image(kit.data(), broken, entry).error(), "ไม่ใช่รูปในไฟล์นี้") << entry;
  }
  // An acceptable name gets past that check, and only then does the damaged file show.
  EXPECT_EQ(doc_extract_image(kit.data(), broken, "word/media/a.png").error(),
            "ไฟล์เสียหาย หรือไม่ใช่ไฟล์ Office / Keynote ที่บันทึกตามปกติ");

  // The first picture is 4 + 1,495 = 1,499 bytes, one under the listing's floor, and can still be
  // fetched. Its extension is in capitals, which the name check has to accept.
  const auto deck =
      kit.put_zip("deck.pptx", {{"ppt/presentation.xml", "<p/>"},
                                {"ppt/media/image3.PNG", "\x89PNG" + std::string(1495, 'x')},
                                {"ppt/media/huge.png", "small"}});
  // The entry holds five bytes but claims 40 MiB, so the refusal rests on the size the archive
  // states, not on the bytes in it.
  declare_size(deck, "ppt/media/huge.png", 40 * 1'048'576);
  EXPECT_EQ(doc_extract_image(kit.data(), deck, "ppt/media/image3.PNG")->size(), 1499u);
  EXPECT_EQ(doc_extract_image(kit.data(), deck, "ppt/media/huge.png").error(),
            "ส่วนประกอบในไฟล์ใหญ่เกินกำหนด");
  EXPECT_EQ(doc_extract_image(kit.data(), deck, "ppt/media/none.png").error(),
            "ไม่พบ ppt/media/none.png ในไฟล์");

  const auto saved = doc_save_image(kit.data(), "c2", deck, "ppt/media/image3.PNG");
  ASSERT_TRUE(saved) << saved.error();
  // The extension is put in lower case on saving. The picture is already a PNG, so nothing is
  // converted and no source format is recorded.
  EXPECT_EQ(saved->file_name, "image3.png");
  EXPECT_EQ(std::filesystem::path(saved->path).parent_path(), kit.kit("c2"));
  EXPECT_FALSE(saved->converted_from);
}

// All the pictures are exactly at the 1,500-byte floor, so only the limit on their number can
// leave any out.
TEST(DocImages, FortyOfFiftyFivePicturesAreListed) {
  KitFixture kit;
  std::vector<ZipEntry> entries = {{"word/document.xml", "<w:document/>"}};
  for (int i = 1; i <= 55; ++i) {
    entries.push_back({"word/media/image" + std::to_string(i) + ".jpeg", std::string(1500, 'j')});
  }
  // The document part stays first and only the pictures are shuffled. The fixed seed makes each
  // run use the same order.
  std::shuffle(entries.begin() + 1, entries.end(), std::mt19937(3));
  const json doc = read_json(kit, kit.put_zip("photos.docx", entries));
  ASSERT_EQ(doc["images"].size(), 40u);
  EXPECT_EQ(doc["images"][0]["entry"], "word/media/image1.jpeg");
  // Sorting by number has to come before the cut for image40 to be the last one. Plain text order
  // would put image10 right after image1, and cutting first would keep whichever forty the shuffle
  // had put in front.
  EXPECT_EQ(doc["images"][39]["entry"], "word/media/image40.jpeg");
}

}  // namespace
}  // namespace zorvik::brandkit
