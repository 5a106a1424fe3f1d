// The office container under its limits: which brand-kit files are documents, the entry count,
// each entry's declared and actual size, the compression ratio and the read budget.
#include "brandkit/doc_zip.hpp"
#include "brandkit/kit_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::brandkit {
namespace {

using testing::compressible;
using testing::declare_size;
using testing::KitFixture;
using testing::ZipEntry;

constexpr std::uint64_t kMiB = 1'048'576;

// For files expected to open; tests of refusals call check_brand_doc and open_doc_zip themselves,
// because they need the error that this helper turns into a test failure.
DocZip open_kit_doc(const KitFixture& kit, const std::filesystem::path& path) {
  auto doc = check_brand_doc(kit.data(), path);
  EXPECT_TRUE(doc) << doc.error();
  auto zip = open_doc_zip(*doc);
  EXPECT_TRUE(zip) << zip.error();
  return std::move(*zip);
}

TEST(DocZip, WhichKitFilesAreDocuments) {
  KitFixture kit;
  const auto deck = kit.put_zip("deck.PPTX", {{"ppt/presentation.xml", "<p/>"}});
  auto doc = check_brand_doc(kit.data(), deck);
  ASSERT_TRUE(doc) << doc.error();
  EXPECT_EQ(doc->kind, "pptx");
  // Both loops store the same one-byte content, so the two different refusals follow from the
  // names.
  for (const char* name : {"notes.txt", "guide.pdf", "logo.png"}) {
    EXPECT_EQ(check_brand_doc(kit.data(), kit.put(name, "x")).error(), "ไฟล์นี้ไม่ใช่สไลด์หรือเอกสาร")
        << name;
  }
  for (const char* name : {"deck.ppt", "deck"}) {
    EXPECT_EQ(check_brand_doc(kit.data(), kit.put(name, "x")).error(), "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit")
        << name;
  }
}

TEST(DocZip, OpeningRefusesWhatIsNoContainerAndTooManyEntries) {
  KitFixture kit;
  // The name is judged first: check_brand_doc accepts this .docx, and the content is refused when
  // open_doc_zip reads it.
  const auto not_zip = kit.put("old.docx", std::string("\xD0\xCF\x11\xE0 an old Word file"));
  auto doc = check_brand_doc(kit.data(), not_zip);
  ASSERT_TRUE(doc);
  EXPECT_EQ(open_doc_zip(*doc).error(), "ไฟล์เสียหาย หรือไม่ใช่ไฟล์ Office / Keynote ที่บันทึกตามปกติ");

  std::vector<ZipEntry> entries;
  // 10,000 entries is the largest accepted count; the one added below makes 10,001, which
  // check_brand_doc still lets through to opening.
  for (int i = 0; i < 10'000; ++i) {
    entries.push_back({"e" + std::to_string(i), "", false});
  }
  const auto full = kit.put_zip("full.odt", entries);
  EXPECT_EQ(open_kit_doc(kit, full).entries().size(), 10'000u);

  entries.push_back({"one-more", "", false});
  const auto over = kit.put_zip("over.odt", entries);
  auto over_doc = check_brand_doc(kit.data(), over);
  ASSERT_TRUE(over_doc);
  EXPECT_EQ(open_doc_zip(*over_doc).error(), "ไฟล์นี้มีส่วนประกอบมากผิดปกติ จึงไม่เปิดอ่าน (ป้องกันไฟล์อันตราย)");
}

TEST(DocZip, EntriesAreReadUnderTheirLimits) {
  KitFixture kit;
  const auto path = kit.put_zip(
      "limits.docx",
      {
          {"word/", ""},
          {"small-but-squeezed.xml", std::string(900 * 1024, 'a')},  // ratio far above 200
          {"bomb.xml", std::string(2 * kMiB, '\0')},
          {"ratio-150.bin", compressible(2 * kMiB, 150)},
          {"declared-40.bin", "tiny"},
          {"lying.bin", std::string(40 * kMiB, '\0')},
          {"part.xml", std::string("<t>\xFF</t>")},
      });
  // The sizes are altered in the finished file, so this must follow put_zip and precede opening.
  // Four real bytes now claim 41,943,040, and the claim alone exceeds the 25 MiB limit.
  declare_size(path, "declared-40.bin", 40 * kMiB);
  // A stream that states 1,000 bytes and delivers forty mebibytes.
  declare_size(path, "lying.bin", 1000);
  const DocZip zip = open_kit_doc(kit, path);

  std::uint64_t budget = 200 * kMiB;
  // The budget is captured by reference, so successive reads draw on one sum and the later
  // assignment to it takes effect here too.
  const auto read = [&](std::string_view name, std::uint64_t limit = 25 * kMiB) {
    return read_zip_entry(zip, name, limit, budget);
  };
  EXPECT_EQ(read("missing.xml").error(), "ไม่พบ missing.xml ในไฟล์");
  EXPECT_EQ(read("word/").error(), "word/ ไม่ใช่ไฟล์");
  EXPECT_EQ(read("small-but-squeezed.xml")->size(), 900u * 1024);
  EXPECT_EQ(read("bomb.xml").error(), "ไฟล์ถูกบีบอัดผิดปกติ (อาจเป็น zip bomb) จึงไม่เปิดอ่าน");
  EXPECT_EQ(read("ratio-150.bin")->size(), 2 * kMiB);
  EXPECT_EQ(read("declared-40.bin").error(), "ส่วนประกอบในไฟล์ใหญ่เกินกำหนด");
  const std::uint64_t before_lie = budget;
  const auto lie = read("lying.bin");
  ASSERT_FALSE(lie);
  // Either text will do: the false size may show up as too many bytes or as a failed read.
  EXPECT_TRUE(lie.error() == "ส่วนประกอบในไฟล์ใหญ่เกินกำหนด" || lie.error() == "อ่านส่วนประกอบในไฟล์ไม่ได้")
      << lie.error();
  EXPECT_EQ(budget, before_lie) << "a refusal leaves the budget as it was";
  // Just the two successful reads were charged: 209,715,200 - 921,600 - 2,097,152 = 206,696,448.
  EXPECT_EQ(budget, 200 * kMiB - 900 * 1024 - 2 * kMiB);

  // Past what is left of the budget: the budget's own text, and later smaller parts still read.
  budget = kMiB;
  EXPECT_EQ(read("ratio-150.bin").error(), "ไฟล์นี้มีข้อมูลรวมใหญ่เกินกำหนด จึงหยุดอ่าน");
  EXPECT_EQ(budget, kMiB);
  EXPECT_EQ(read_xml_entry(zip, "part.xml", budget), "<t>\uFFFD</t>");
  // Here a refusal becomes an empty optional, without the reason that read_zip_entry gives.
  EXPECT_EQ(read_xml_entry(zip, "ratio-150.bin", budget), std::nullopt);
  // The charge counts stored bytes, 3 + 1 + 4 = 8, not the repaired text, which has 10 because
  // U+FFFD takes three bytes in UTF-8.
  EXPECT_EQ(budget, kMiB - 8);
}

TEST(DocZip, EntryNamesAndNumbers) {
  EXPECT_EQ(entry_ext_lower("ppt/media/Image1.PNG"), "png");
  EXPECT_EQ(entry_ext_lower("Data/picture"), "");
  // The extension is whatever follows the last dot of the whole name, so a dot in a folder name
  // brings the slash along.
  EXPECT_EQ(entry_ext_lower("Pictures/a.d/img"), "d/img");
  EXPECT_EQ(entry_number("ppt/slides/slide3.xml"), 3u);
  // Digits are joined across other characters, 1 and 2 giving 12, while the folder digit in a1 on
  // the next line does not count.
  EXPECT_EQ(entry_number("ppt/media/image1_2.png"), 12u);
  EXPECT_EQ(entry_number("a1/Data/logo.png"), 4'294'967'295u);
  // The largest 32-bit value stands for no digits as well as for overflow, so 4,294,967,294 is the
  // highest number distinguishable from both.
  EXPECT_EQ(entry_number("ppt/slides/slide12345678901.xml"), 4'294'967'295u);
  EXPECT_EQ(entry_number("slide4294967295.xml"), 4'294'967'295u);
  EXPECT_EQ(entry_number("slide4294967294.xml"), 4'294'967'294u);
}

}  // namespace
}  // namespace zorvik::brandkit
