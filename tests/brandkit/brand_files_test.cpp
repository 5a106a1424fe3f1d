// The brand-kit files: the import of a user's file (type rules, hints, caps, conversions), the
// guard of stored paths, reading back, the data URL for the page, removal, and the store of a
// picture received as bytes. Conversions run the real ffmpeg on pictures it made.
#include "brandkit/brand_files.hpp"
#include "brandkit/brand_folder.hpp"
#include "brandkit/doc_read.hpp"
#include "brandkit/kit_fixture.hpp"
#include "core/dialog_paths.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::brandkit {
namespace {

namespace fs = std::filesystem;
using testing::KitFixture;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison and not as an error of its own.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A picture of `ext`'s format made by the real ffmpeg.
fs::path make_picture(const fs::path& path) {
  fs::create_directories(path.parent_path());
  // The tests rely on this run staying apart from the fake ffmpeg: pictures are still made after
  // the fake is told to fail, and the recorded runs are checked for input options this call does
  // not pass. The extension of the path picks the output format.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "testsrc2=size=32x32", "-frames:v", "1", path.string()});
  return path;
}

// A file of `size` bytes that takes no room (its length set, nothing written).
fs::path sparse(const fs::path& path, std::uint64_t size) {
  // The file has to exist before its length can be set; the added length reads back as zero bytes.
  KitFixture::write(path, "");
  fs::resize_file(path, size);
  return path;
}

class BrandFiles : public media::testing::MediaTest {
 protected:
  // GoogleTest builds a new fixture object for each test, so the counts of stored files below
  // start from that test's own kit.
  KitFixture kit;
};

TEST_F(BrandFiles, ImportRefusesByTypeWithItsHint) {
  // The contents are the same few bytes in each case, so the name alone decides the hint.
  // "kit.ZIP" shows that case is ignored, and an extension that is not valid UTF-8 counts as none.
  const struct {
    std::string name;
    std::string text;
  } cases[] = {
      {"noext", "ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน"},
      {"bad.\xFF", "ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน"},
      {"kit.ZIP", "ไฟล์บีบอัดไม่รองรับ — แตกไฟล์ก่อน แล้วเลือกไฟล์ข้างในทีละหลายไฟล์ได้"},
      {"logo.eps", "ไฟล์ EPS เปิดในแอปไม่ได้ — Export จาก Illustrator เป็น PDF, SVG หรือ PNG แล้วเพิ่มใหม่"},
      {"deck.ppt", "ไฟล์ Office รุ่นเก่าไม่รองรับ — เปิดแล้วบันทึกเป็น .pptx / .docx หรือ PDF"},
      {"deck.pptm", "ไฟล์ที่มีมาโครไม่รองรับ (เพื่อความปลอดภัย) — บันทึกเป็น .pptx / .docx หรือ PDF แล้วเพิ่มใหม่"},
      {"art.sketch", "ไฟล์งานออกแบบชนิดนี้เปิดในแอปไม่ได้ — Export เป็น PDF หรือ PNG แล้วเพิ่มใหม่"},
      {"deck.pages", "ไฟล์ Pages / Numbers ไม่รองรับ — Export เป็น PDF แล้วเพิ่มใหม่"},
      {"guide.xlsx",
       "ไม่รองรับไฟล์ .xlsx — รองรับ PDF, PowerPoint, Word, Keynote, OpenDocument, รูปภาพ, ข้อความ "
       "และฟอนต์"},
  };
  for (const auto& c : cases) {
    const auto source = KitFixture::write(kit.outside() / c.name, "bytes");
    EXPECT_EQ(brandkit_import_file(kit.data(), "c1", source).error(), c.text) << c.name;
  }
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", kit.outside() / "gone.png").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // A folder is not a file to import, but its .key extension is still looked at, so the answer
  // adds the advice for Keynote documents saved as folders.
  fs::create_directories(kit.outside() / "show.key");
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", kit.outside() / "show.key").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว (Keynote แบบโฟลเดอร์ ให้ Export เป็น PDF)");
  // 100 MB is 100 * 1024 * 1024 = 104'857'600 bytes; this is one byte more. Text has its own lower
  // cap, 2 * 1024 * 1024 = 2'097'152, passed by one byte in the next case.
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", sparse(kit.outside() / "huge.pdf", 104'857'601))
                .error(),
            "ไฟล์ใหญ่เกิน 100 MB");
  EXPECT_EQ(
      brandkit_import_file(kit.data(), "c1", sparse(kit.outside() / "rules.md", 2'097'153)).error(),
      "ไฟล์ข้อความใหญ่เกิน 2 MB — ใส่เฉพาะส่วนที่เป็นกฎของแบรนด์");
  EXPECT_EQ(brandkit_import_file(kit.data(), "c.1", KitFixture::write(kit.outside() / "a.png", "x"))
                .error(),
            "รหัสช่องไม่ถูกต้อง: c.1");
  // A refusal must leave nothing behind, neither a stored file nor a partial one.
  EXPECT_TRUE(kit.kit_names().empty());
}

TEST_F(BrandFiles, ImportStoresCopiesAndConversions) {
  const auto pdf = brandkit_import_file(
      kit.data(), "c1", KitFixture::write(kit.outside() / "BRAND.PDF", "%PDF-1.7 guide"));
  ASSERT_TRUE(pdf) << pdf.error();
  EXPECT_EQ(pdf->file_name, "BRAND.PDF");
  EXPECT_EQ(pdf->kind, "pdf");
  EXPECT_EQ(pdf->size, 14u);
  EXPECT_FALSE(pdf->converted_from);
  // The stored name is the slug of the original name, a dash, a further part and the extension in
  // lower case, while file_name keeps the user's own spelling.
  EXPECT_TRUE(pdf->path.starts_with((kit.kit() / "BRAND-").string())) << pdf->path;
  EXPECT_TRUE(pdf->path.ends_with(".pdf"));
  EXPECT_EQ(read_bytes(pdf->path), "%PDF-1.7 guide");

  // The leading signature bytes are enough for a picture that is stored unchanged, and .jpeg is
  // kept and not shortened to .jpg.
  const auto jpeg = brandkit_import_file(
      kit.data(), "c1", KitFixture::write(kit.outside() / "Photo.JPEG", "\xFF\xD8\xFF jpeg bytes"));
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(jpeg->path.ends_with(".jpeg"));
  EXPECT_EQ(jpeg->kind, "image");

  // Exactly 2 MB is still accepted, the other side of the limit refused above.
  const auto rules =
      brandkit_import_file(kit.data(), "c1", sparse(kit.outside() / "rules.md", 2'097'152));
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->kind, "text");

  // An Illustrator file saved PDF-compatible carries a PDF header within its first kilobyte.
  const auto ai = brandkit_import_file(
      kit.data(), "c1",
      KitFixture::write(kit.outside() / "Logo Final.AI", std::string(1000, ' ') + "%PDF-1.6"));
  ASSERT_TRUE(ai) << ai.error();
  EXPECT_EQ(ai->file_name, "Logo Final.AI");
  EXPECT_EQ(ai->kind, "pdf");
  EXPECT_EQ(ai->converted_from, "ai");
  EXPECT_TRUE(ai->path.starts_with((kit.kit() / "Logo-Final-").string())) << ai->path;
  EXPECT_TRUE(ai->path.ends_with(".pdf"));
  // Here the header starts at offset 1020, so "%PDF" ends at 1023 but the dash falls on 1024, just
  // past the first 1024 bytes. At offset 1000, as above, the whole "%PDF-1.6" fits.
  EXPECT_EQ(brandkit_import_file(
                kit.data(), "c1",
                KitFixture::write(kit.outside() / "late.ai", std::string(1020, ' ') + "%PDF-1.6"))
                .error(),
            "ไฟล์ .ai นี้ไม่ได้บันทึกแบบ PDF Compatible — ใน Illustrator ให้ Save As PDF หรือ Export "
            "เป็น SVG / PNG");

  const auto bmp = brandkit_import_file(kit.data(), "c1", make_picture(kit.outside() / "mark.bmp"));
  ASSERT_TRUE(bmp) << bmp.error();
  EXPECT_EQ(bmp->kind, "image");
  EXPECT_EQ(bmp->converted_from, "bmp");
  EXPECT_TRUE(bmp->path.ends_with(".png"));
  // The signature proves a real conversion and not a renamed copy; the size reported must then be
  // that of the PNG, not of the BMP.
  EXPECT_TRUE(read_bytes(bmp->path).starts_with("\x89PNG"));
  EXPECT_EQ(bmp->size, fs::file_size(bmp->path));

  // Only the stored files stay: no temporary file of a copy or a conversion.
  EXPECT_EQ(kit.kit_names().size(), 5u);

  // The picture itself is still made, as the source comes from the real ffmpeg; only the import's
  // conversion fails. The count afterwards stays at the five stored above: the PDF, the JPEG, the
  // text, the .ai and the BMP.
  fake().behave("ffmpeg", media::testing::FakeBehaviour::failing(1, "broken"));
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", make_picture(kit.outside() / "bad.gif")).error(),
            "แปลงรูปนี้เป็น PNG ไม่ได้ (ไฟล์อาจเสีย หรือเป็นรูปแบบที่อ่านไม่ได้) — ลองบันทึกเป็น PNG หรือ JPG "
            "แล้วเพิ่มใหม่");
  EXPECT_EQ(kit.kit_names().size(), 5u);
}

TEST_F(BrandFiles, StoredPathsAreJudgedByTheirCanonicalForm) {
  // One real kit file, then four near misses: a file outside, one a level too deep, one in the
  // channel's library, and a link that lies in the kit but points out of it.
  const auto logo = kit.put("logo.png", "png bytes");
  KitFixture::write(kit.outside() / "secret.png", "not the kit's");
  KitFixture::write(kit.kit() / "sub" / "deep.png", "too deep");
  KitFixture::write(kit.data() / "channels" / "c1" / "library" / "pic.png", "library");
  fs::create_symlink(kit.outside() / "secret.png", kit.kit() / "link.png");

  EXPECT_EQ(brandkit_read_file(kit.data(), logo), "png bytes");
  // A path with ".." is fine as long as it resolves to a file directly in the kit folder.
  EXPECT_EQ(brandkit_read_file(kit.data(), kit.kit() / ".." / "brandkit" / "logo.png"),
            "png bytes");
  // The link is refused because its target counts, not its own place. "gone.png" would be a kit
  // file and so is reported as missing, whereas "logo.png.part", equally absent, is refused by its
  // name before its existence matters.
  const struct {
    fs::path path;
    std::string text;
  } refused[] = {
      {kit.kit() / ".." / ".." / ".." / "home" / "secret.png", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
      {kit.outside() / "secret.png", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
      {kit.kit() / "sub" / "deep.png", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
      {kit.data() / "channels" / "c1" / "library" / "pic.png", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
      {kit.kit() / "link.png", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
      {kit.kit() / "gone.png", "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว"},
      {kit.kit() / "logo.png.part", "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(brandkit_read_file(kit.data(), c.path).error(), c.text) << c.path;
  }
  // The file is placed straight into the kit, past the import, so this shows that reading applies
  // the cap by itself.
  EXPECT_EQ(brandkit_read_file(kit.data(), sparse(kit.kit() / "huge.pdf", 104'857'601)).error(),
            "ไฟล์ใหญ่เกิน 100 MB");
}

TEST_F(BrandFiles, DataUrlsOnlyOfTheKitAndOfWhatAnOpenDialogReturned) {
  // The remembered dialog paths are shared by the whole process; they are cleared here and again
  // at the end so that no test sees another's grants.
  core::forget_dialog_paths_for_testing();
  const auto picked = KitFixture::write(kit.outside() / "picked.jpeg", "jpeg");
  const auto in_kit = kit.put("font.woff2", "wOF2");

  // The four bytes of "wOF2" encode to eight base64 characters, two of them padding; the media
  // type follows from the extension.
  EXPECT_EQ(brand_read_file(kit.data(), in_kit), "data:font/woff2;base64,d09GMg==");
  // A picture elsewhere that no dialog returned is refused, after the extension checks.
  EXPECT_EQ(brand_read_file(kit.data(), picked).error(), "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  // A path from a save dialog gives no right to read. The same path returned by an open dialog
  // does, as the next two steps show.
  core::record_dialog_paths(std::vector<std::string>{picked.string()}, core::DialogKind::saved);
  EXPECT_EQ(brand_read_file(kit.data(), picked).error(), "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  core::record_dialog_paths(std::vector<std::string>{picked.string()}, core::DialogKind::opened);
  EXPECT_EQ(brand_read_file(kit.data(), picked), "data:image/jpeg;base64,anBlZw==");

  // A kit file removed meanwhile is gone; a missing name elsewhere stays simply refused.
  EXPECT_EQ(brand_read_file(kit.data(), kit.kit() / "removed.png").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // The file no longer exists, so its path has to be resolved without it for the kit folder to be
  // recognised behind the "..".
  EXPECT_EQ(brand_read_file(kit.data(), kit.kit() / ".." / "brandkit" / "removed.png").error(),
            "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  // The answer is the same as for the existing picture that no dialog returned, so it does not
  // tell whether the file is there.
  EXPECT_EQ(brand_read_file(kit.data(), kit.outside() / "missing.png").error(),
            "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  EXPECT_EQ(brand_read_file(kit.data(), kit.kit() / "sub" / "missing.png").error(),
            "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  // Neither this path nor the next is in the kit or was picked, yet both get the message about
  // their extension: that check comes first. A GIF can be imported, since it becomes a PNG, but is
  // not handed to the page as it is.
  EXPECT_EQ(brand_read_file(kit.data(), kit.outside() / "noext").error(),
            "ไฟล์นี้ไม่ใช่ฟอนต์หรือรูปภาพที่รองรับ");
  EXPECT_EQ(brand_read_file(kit.data(), kit.outside() / "anim.gif").error(),
            "รองรับเฉพาะฟอนต์ .ttf .otf .woff .woff2 และรูป .png .jpg .webp .svg");
  // The page's cap is lower than the import's: 20 * 1024 * 1024 = 20'971'520 bytes, here passed by
  // one.
  EXPECT_EQ(brand_read_file(kit.data(), sparse(kit.kit() / "big.png", 20'971'521)).error(),
            "ไฟล์ใหญ่เกิน 20 MB");
  // Being returned by an open dialog is not enough: the path must also be a file, whatever its
  // name looks like.
  const auto folder = kit.outside() / "folder.png";
  fs::create_directories(folder);
  core::record_dialog_paths(std::vector<std::string>{folder.string()}, core::DialogKind::opened);
  EXPECT_EQ(brand_read_file(kit.data(), folder).error(), "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว");
  core::forget_dialog_paths_for_testing();
}

TEST_F(BrandFiles, RemovalOfStoredFilesOnly) {
  const auto logo = kit.put("logo.png", "png");
  const auto leftover = kit.put("logo-1.png.part", "half");
  const auto outside = KitFixture::write(kit.outside() / "mine.png", "mine");
  EXPECT_EQ(brandkit_remove_file(kit.data(), logo), true);
  EXPECT_FALSE(fs::exists(logo));
  // Removing a file that is already gone is no error; false only says that there was nothing to
  // remove. A path that is not a stored kit file is an error, even for a leftover lying in the kit
  // folder.
  EXPECT_EQ(brandkit_remove_file(kit.data(), logo), false);
  EXPECT_EQ(brandkit_remove_file(kit.data(), leftover).error(), "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  EXPECT_EQ(brandkit_remove_file(kit.data(), outside).error(), "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(BrandFiles, PicturesReceivedAsBytes) {
  const auto gif = make_picture(kit.outside() / "anim.gif");
  const auto ico = make_picture(kit.outside() / "favicon.ico");
  // Unlike an import, which reports the user's own file name, bytes are reported under the slug
  // with the extension of what was stored: "Brand Logo.gif" becomes "Brand-Logo.png".
  for (const auto& [source, ext] : {std::pair{gif, "gif"}, std::pair{ico, "ico"}}) {
    const auto saved = save_brand_image(kit.data(), "c1", "Brand Logo." + std::string(ext), ext,
                                        read_bytes(source));
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(saved->file_name, "Brand-Logo.png");
    EXPECT_EQ(saved->converted_from, ext);
    EXPECT_TRUE(read_bytes(saved->path).starts_with("\x89PNG"));
  }
  // The extension is matched without regard to case, and an SVG is stored as received: "<svg/>" is
  // 6 bytes and nothing is marked as converted.
  const auto svg = save_brand_image(kit.data(), "c1", "mark.svg", "SVG", "<svg/>");
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->file_name, "mark.svg");
  EXPECT_EQ(svg->size, 6u);
  EXPECT_FALSE(svg->converted_from);
  // The same name and bytes again give a second file; an earlier one is neither reused nor
  // overwritten.
  const auto again = save_brand_image(kit.data(), "c1", "mark.svg", "svg", "<svg/>");
  ASSERT_TRUE(again);
  EXPECT_NE(again->path, svg->path);
  EXPECT_EQ(kit.kit_names().size(), 4u) << "no raw or convert file stays";

  EXPECT_EQ(save_brand_image(kit.data(), "c1", "x", "tga", "x").error(), "ไม่ใช่ไฟล์รูปที่รองรับ");
  for (const std::string& channel :
       {std::string(65, 'c'), std::string("c.1"), std::string("c 1")}) {
    EXPECT_EQ(save_brand_image(kit.data(), channel, "x", "png", "x").error(),
              "รหัสช่องไม่ถูกต้อง: " + channel);
  }
  // The bytes are no PNG either, so getting the size message shows that the cap is checked before
  // the content.
  EXPECT_EQ(save_brand_image(kit.data(), "c1", "x", "png", std::string(104'857'601, 'x')).error(),
            "ไฟล์ใหญ่เกิน 100 MB");

  fake().behave("ffmpeg", media::testing::FakeBehaviour::failing(1, "broken"));
  EXPECT_EQ(save_brand_image(kit.data(), "c1", "bad.gif", "gif", read_bytes(gif)).error(),
            "แปลงรูปนี้เป็น PNG ไม่ได้ (ไฟล์อาจเสีย หรือเป็นรูปแบบที่อ่านไม่ได้) — ลองบันทึกเป็น PNG หรือ JPG "
            "แล้วเพิ่มใหม่");
  // Still the two converted pictures and the two SVGs: the failed conversion left neither its
  // input nor a partial output.
  EXPECT_EQ(kit.kit_names().size(), 4u);
}

// One text covers a broken picture and one whose content is not what its extension says; the tests
// below expect it for the second kind.
constexpr std::string_view kConvertFailed =
    "แปลงรูปนี้เป็น PNG ไม่ได้ (ไฟล์อาจเสีย หรือเป็นรูปแบบที่อ่านไม่ได้) — ลองบันทึกเป็น PNG หรือ JPG "
    "แล้วเพิ่มใหม่";

TEST_F(BrandFiles, PicturesAreConvertedOnlyAsTheKindTheirNameClaims) {
  for (const std::string ext : {"gif", "bmp", "ico", "tif", "avif"}) {
    const auto stored = brandkit_import_file(kit.data(), "c1", make_picture(dir() / ("p." + ext)));
    ASSERT_TRUE(stored) << ext << ": " << stored.error();
    EXPECT_TRUE(read_bytes(stored->path).starts_with("\x89PNG")) << ext;
  }
  // ffmpeg was told the demuxer of each kind and may open nothing but a file.
  for (const auto& run : fake().runs_of("ffmpeg")) {
    // ffmpeg applies an option to the file named after it, so only what stands before "-i" governs
    // how the input is opened. The same options later in the line would concern the output.
    const auto input = std::ranges::find(run.args, "-i");
    ASSERT_NE(input, run.args.end());
    const std::vector<std::string> before(run.args.begin(), input);
    // The two words are searched for as a neighbouring pair, since "file" counts only as the value
    // of that option.
    EXPECT_NE(std::ranges::search(before, std::vector<std::string>{"-protocol_whitelist", "file"})
                  .begin(),
              before.end());
    EXPECT_NE(std::ranges::find(before, "-f"), before.end());
  }
  // A sound PNG under a .gif name fails because the GIF demuxer is forced on it. The count stays
  // at five, one for each kind converted above.
  const auto png_as_gif = dir() / "real-png.gif";
  fs::copy_file(make_picture(dir() / "real.png"), png_as_gif);
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", png_as_gif).error(), kConvertFailed);
  EXPECT_EQ(kit.kit_names().size(), 5u);
}

// A playlist named like a picture names a clip elsewhere on the disk; ffmpeg left to guess the
// format would store that clip's first frame in the kit.
TEST_F(BrandFiles, APlaylistNamedLikeAPictureReadsNothingBeyondItself) {
  const auto clip = dir() / "red.ts";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=64x64:d=1", "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", clip.string()});
  const std::string playlist =
      "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\nfile:" + clip.string() +
      "\n#EXT-X-ENDLIST\n";
  const auto evil = KitFixture::write(kit.outside() / "evil.gif", playlist);
  const auto guessed = dir() / "guessed.png";
  // The control run: ffmpeg without a forced format does follow the playlist to the clip. Without
  // this proof the refusals below could pass merely because the playlist was malformed.
  media::testing::run_real_ffmpeg(
      {"-i", "file:" + evil.string(), "-frames:v", "1", "-update", "1", guessed.string()});
  ASSERT_TRUE(read_bytes(guessed).starts_with("\x89PNG")) << "the fixture reaches the clip";

  // The same bytes take the three ways into the kit: a file of the user's, a picture received as
  // bytes, and a picture inside a document.
  EXPECT_EQ(brandkit_import_file(kit.data(), "c1", evil).error(), kConvertFailed);
  EXPECT_EQ(save_brand_image(kit.data(), "c1", "evil.gif", "gif", playlist).error(),
            kConvertFailed);
  const auto doc = kit.put_zip(
      "brand.docx", {{"word/document.xml", "<w:document/>"}, {"word/media/evil.gif", playlist}});
  EXPECT_EQ(doc_save_image(kit.data(), "c1", doc, "word/media/evil.gif").error(), kConvertFailed);
  // Nor is it kept as it came under the name of a picture stored unchanged.
  for (const char* name : {"evil.png", "evil.jpg", "evil.webp", "evil.svg"}) {
    // These kinds are not converted, so no ffmpeg run would reject them; the content itself has to
    // be checked against the kind, which gives another message.
    EXPECT_EQ(
        brandkit_import_file(kit.data(), "c1", KitFixture::write(kit.outside() / name, playlist))
            .error(),
        "ไม่ใช่ไฟล์รูปที่รองรับ")
        << name;
  }
  EXPECT_EQ(save_brand_image(kit.data(), "c1", "evil.png", "png", playlist).error(),
            "ไม่ใช่ไฟล์รูปที่รองรับ");
  const auto logo_doc = kit.put_zip(
      "logo.docx", {{"word/document.xml", "<w:document/>"}, {"word/media/logo.png", playlist}});
  EXPECT_EQ(doc_save_image(kit.data(), "c1", logo_doc, "word/media/logo.png").error(),
            "ไม่ใช่ไฟล์รูปที่รองรับ");
  // Only the two documents the test put there remain. The names are sorted because the comparison
  // depends on their order.
  auto names = kit.kit_names();
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"brand.docx", "logo.docx"}));
}

// Imports running side by side may be given one free name; each must still end as a file of its
// own, never in place of another's.
TEST_F(BrandFiles, ConcurrentImportsOfOneNameKeepEveryFile) {
  constexpr int kRounds = 20;
  std::set<std::string> sources;
  // Both sides meet here at the start of each round, so their imports of "logo.png" overlap as
  // closely as possible.
  std::barrier start(2);
  const auto import_all = [&](int side) {
    for (int round = 0; round < kRounds; ++round) {
      const auto folder = kit.outside() / fmt::format("{}-{}", side, round);
      const auto source = folder / "logo.png";
      start.arrive_and_wait();
      const auto stored = brandkit_import_file(kit.data(), "c1", source);
      // This must stay an EXPECT: an ASSERT would leave the loop on failure, and the other side
      // would wait at the barrier for good.
      EXPECT_TRUE(stored) << stored.error();
    }
  };
  for (int side = 0; side < 2; ++side) {
    for (int round = 0; round < kRounds; ++round) {
      // The PNG signature gets the bytes past the content check, and side and round make each
      // content unique, so a stored file can be traced to its source. All sources are written
      // before the second thread starts.
      const std::string bytes = fmt::format("\x89PNG picture {} of round {}", side, round);
      KitFixture::write(kit.outside() / fmt::format("{}-{}", side, round) / "logo.png", bytes);
      sources.insert(bytes);
    }
  }
  std::thread other(import_all, 1);
  import_all(0);
  other.join();
  std::set<std::string> stored;
  for (const auto& name : kit.kit_names()) {
    stored.insert(read_bytes(kit.kit() / name));
  }
  // Two sides of 20 rounds make 40 files. Together with the equal sets this shows that each source
  // is stored exactly once: a lost file lowers the count, and one stored twice in place of another
  // leaves a gap in the set.
  EXPECT_EQ(kit.kit_names().size(), 2u * kRounds);
  EXPECT_EQ(stored, sources);
}

TEST(BrandFileSlug, Table) {
  // Characters that do not belong in a name become dashes, and dashes at the ends are dropped,
  // while those inside stay: "-a--b-" gives "a--b". Letters of other scripts and the underscore
  // are kept, percent escapes are not decoded, and a name with nothing left becomes "file".
  const struct {
    std::string_view base;
    std::string_view slug;
  } cases[] = {
      {"Logo Final", "Logo-Final"}, {"!!!", "file"},    {"", "file"},
      {"โลโก้ ใหม่", "โลโก้-ใหม่"},     {"-a--b-", "a--b"}, {"%E0%B8%81%20(1)", "E0-B8-81-20-1"},
      {"logo\u3000™", "logo-™"},    {"x_y.z", "x_y-z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(brand_file_slug(c.base), c.slug) << c.base;
  }
  EXPECT_EQ(brand_file_slug(std::string(70, 'a')), std::string(60, 'a'));
  // The limit is 60 characters, not bytes: "ก" takes three bytes in UTF-8, hence 180. The leading
  // dashes must go before the cut; cutting first would keep 30 dashes and only 30 letters, 90
  // bytes once trimmed.
  EXPECT_EQ(brand_file_slug(std::string(30, '-') +
                            [] {
                              std::string thai;
                              for (int i = 0; i < 70; ++i) {
                                thai += "ก";
                              }
                              return thai;
                            }())
                .size(),
            60u * 3);
}

}  // namespace
}  // namespace zorvik::brandkit
