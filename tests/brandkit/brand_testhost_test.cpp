// The brand kit's and the font library's commands end to end through the real test host: files
// imported, read back as bytes and removed, a document read, the fake brand site fetched under
// the guard (its names given test addresses with --resolve), and the font library's round.
#include "brandkit/kit_fixture.hpp"
#include "core/sha256.hpp"
#include "fakes/brand/fake_brand_site.hpp"
#include "fakes/brand/fake_font_endpoint.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::brandkit {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The host runs ffmpeg through this process's fake-ffmpeg folder, which each test resets.
class BrandKitTestHost : public media::testing::MediaTest {};

// One host process serves all the steps below, so they share its data folder and their order
// matters. The picture imported first is read by several later steps and removed at the end, and
// the imported document supplies the picture that is saved into a second channel.
TEST_F(BrandKitTestHost, FilesDocumentsAndTheBrandSite) {
  fakes::FakeBrandSite site;
  // Eight signature bytes and 64 filler bytes, 72 in all. This has the start of a PNG but is no
  // decodable picture, so it serves only where bytes are passed through and compared.
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(64, 'p');
  site.serve("/", "<title>Acme</title>", "text/html; charset=utf-8");
  site.serve("/logo.png", png, "image/png");
  // The site is declared before the host and handed over by pointer, so it is destroyed after the
  // host and outlives each request made here.
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "brand-host",
                                                .route_to = &site.server(),
                                                .args = fakes::FakeBrandSite::host_args()});
  ASSERT_TRUE(started) << started.error();
  // The first star opens the result and the second the pointer in it, which is why the assertion
  // has to come first. The reference only borrows, so the result must stay in scope.
  const auto& host = **started;
  testing::KitFixture mine;
  const auto bmp = mine.outside() / "Mark.bmp";
  // The import has to convert this file, so it must be a real bitmap that a decoder accepts;
  // filler bytes would not do.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "testsrc2=size=24x24", "-frames:v", "1", bmp.string()});
  const auto docx = mine.outside() / "Guide.docx";
  testing::write_zip(docx, [&] {
    auto entries = testing::docx_entries("<w:p><w:r><w:t>สวัสดี</w:t></w:r></w:p>");
    entries.push_back({"word/media/image1.png", png});
    return entries;
  }());

  // The stored file is converted, but the name shown to the user stays that of the source, with
  // the old format in its own field.
  const json picture = host.invoke("brandkit_import", {{"channelId", "c1"}, {"src", bmp.string()}});
  ASSERT_EQ(picture["ok"], true) << picture.dump();
  EXPECT_EQ(picture["value"]["kind"], "image");
  EXPECT_EQ(picture["value"]["convertedFrom"], "bmp");
  EXPECT_EQ(picture["value"]["fileName"], "Mark.bmp");
  const std::string stored = picture["value"]["path"];
  EXPECT_EQ(fs::path(stored).parent_path(), host.data_dir() / "channels" / "c1" / "brandkit");
  const auto bytes = host.invoke_bytes("brandkit_read", {{"path", stored}});
  ASSERT_TRUE(bytes.bytes) << bytes.envelope;
  EXPECT_TRUE(bytes.bytes->starts_with("\x89PNG"));
  // The eight signature bytes fill ten base64 characters and part of an eleventh. That last one is
  // "o" because the next byte of a real PNG is zero.
  EXPECT_TRUE(
      host.invoke("brand_read_file", {{"path", stored}})["value"].get<std::string>().starts_with(
          "data:image/png;base64,iVBORw0KGgo"));
  // The bitmap also lies outside the kit, yet the answer is about its type, so the type is judged
  // before the place.
  EXPECT_EQ(host.invoke("brand_read_file", {{"path", bmp.string()}})["error"],
            "รองรับเฉพาะฟอนต์ .ttf .otf .woff .woff2 และรูป .png .jpg .webp .svg");
  // With an accepted extension the same call gets as far as the place of the file, and is refused
  // for that instead.
  const auto outside_png = testing::KitFixture::write(mine.outside() / "other.png", png);
  EXPECT_EQ(host.invoke("brand_read_file", {{"path", outside_png.string()}})["error"],
            "ไฟล์นี้ไม่ใช่ไฟล์ของ Brand kit");

  const json document =
      host.invoke("brandkit_import", {{"channelId", "c1"}, {"src", docx.string()}});
  ASSERT_EQ(document["ok"], true) << document.dump();
  const std::string doc_path = document["value"]["path"];
  const json read = host.invoke("brandkit_doc_read", {{"path", doc_path}});
  ASSERT_EQ(read["ok"], true) << read.dump();
  EXPECT_EQ(read["value"]["format"], "docx");
  EXPECT_EQ(read["value"]["text"], "สวัสดี");
  EXPECT_EQ(read["value"]["images"], json::array());  // under the listing's 1,500-byte floor
  // The 72-byte picture is too small to be listed but can still be fetched by its entry name: the
  // floor applies to the listing, not to the fetch.
  const auto image = host.invoke_bytes("brandkit_doc_image",
                                       {{"path", doc_path}, {"entry", "word/media/image1.png"}});
  ASSERT_TRUE(image.bytes) << image.envelope;
  EXPECT_EQ(*image.bytes, png);
  // The whole envelope is compared as text, which fixes the order of its keys as well as the
  // message.
  EXPECT_EQ(
      host.invoke_bytes("brandkit_doc_image", {{"path", doc_path}, {"entry", "word/../x.png"}})
          .envelope,
      R"({"ok":false,"error":"ไม่ใช่รูปในไฟล์นี้"})");
  // The document belongs to c1 and the picture goes to c2: the target channel need not be the
  // document's own. The file name is the last part of the entry.
  const json kept =
      host.invoke("brandkit_doc_save_image",
                  {{"channelId", "c2"}, {"path", doc_path}, {"entry", "word/media/image1.png"}});
  ASSERT_EQ(kept["ok"], true) << kept.dump();
  EXPECT_EQ(kept["value"]["fileName"], "image1.png");

  // A bare host name is completed to an https address with a closing slash, and the page comes
  // back as raw markup with its tags.
  const json page = host.invoke("brandkit_web_page", {{"url", "brand.example"}});
  ASSERT_EQ(page["ok"], true) << page.dump();
  EXPECT_EQ(page["value"],
            (json{{"url", "https://brand.example/"}, {"text", "<title>Acme</title>"}}));
  EXPECT_EQ(host.invoke("brandkit_web_page", {{"url", "https://intranet.brand.example/"}})["error"],
            "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้ดึงข้อมูล");
  const auto logo =
      host.invoke_bytes("brandkit_web_image", {{"url", "https://cdn.brand.example/logo.png"}});
  ASSERT_TRUE(logo.bytes) << logo.envelope;
  EXPECT_EQ(*logo.bytes, png);
  const json saved = host.invoke("brandkit_web_save",
                                 {{"channelId", "c1"}, {"url", "https://brand.example/logo.png"}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  EXPECT_EQ(saved["value"]["fileName"], "logo.png");

  // Removing a file that is already gone answers false and is no error. These steps come last
  // because the checks above still read the stored picture.
  EXPECT_EQ(host.invoke("brandkit_remove", {{"path", stored}})["value"], true);
  EXPECT_EQ(host.invoke("brandkit_remove", {{"path", stored}})["value"], false);
  EXPECT_EQ(host.invoke_bytes("brandkit_read", {{"path", stored}}).envelope,
            R"({"ok":false,"error":"ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว"})");
}

// The library goes from empty to one installed font and back to empty, and each step relies on the
// state left by the one before.
TEST_F(BrandKitTestHost, TheFontLibrary) {
  fakes::FakeFontEndpoint endpoint;
  // Eleven bytes opening with OTTO, the tag of OpenType fonts with CFF outlines. The digest and
  // the size in the catalogue are both taken from this string, so changing it keeps them in step.
  const std::string font = "OTTO a font";
  core::Sha256 digest;
  digest.update(font);
  const std::string sha = digest.hex();
  const std::string catalogue = fakes::font_catalogue("sarabun/Sarabun-400.ttf", sha, font.size());
  endpoint.set_index(catalogue, "\"c1\"");
  endpoint.put("sarabun/Sarabun-400.ttf", font);
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "fonts-host",
                                                .route_to = &endpoint.server()});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;

  EXPECT_EQ(host.invoke("font_lib_index")["value"], catalogue);
  EXPECT_EQ(host.invoke("font_lib_installed")["value"], json::array());
  const json args = {{"file", "sarabun/Sarabun-400.ttf"}, {"sha256", sha}, {"bytes", font.size()}};
  const json downloaded = host.invoke("font_lib_download", args);
  // Success carries a null value, so the listing that follows is what shows that the font was
  // stored.
  EXPECT_EQ(downloaded, (json{{"ok", true}, {"value", nullptr}})) << downloaded.dump();
  EXPECT_EQ(host.invoke("font_lib_installed")["value"], json::array({"sarabun/Sarabun-400.ttf"}));
  EXPECT_EQ(host.invoke("font_lib_read", {{"file", "sarabun/Sarabun-400.ttf"}})["value"],
            "T1RUTyBhIGZvbnQ=");
  // The font commands answer errors as an object with a code and a detail, where the brand kit
  // commands above give a plain string.
  EXPECT_EQ(host.invoke("font_lib_read", {{"file", "../x.ttf"}})["error"]["code"], "bad_path");
  EXPECT_EQ(host.invoke("font_lib_download",
                        {{"file", "a/b.ttf"}, {"sha256", sha}, {"bytes", 0}})["error"]["detail"],
            "0 bytes");
  // Only the one good download is counted, as 1 file and 11 bytes. The refused one added nothing,
  // and the index, which is still on disk afterwards, is not part of the sum.
  EXPECT_EQ(host.invoke("font_lib_clear")["value"], (json{{"files", 1}, {"bytes", font.size()}}));
  EXPECT_EQ(host.invoke("font_lib_installed")["value"], json::array());
  EXPECT_TRUE(fs::exists(host.data_dir() / "fonts" / "index.json"));
}

}  // namespace
}  // namespace zorvik::brandkit
