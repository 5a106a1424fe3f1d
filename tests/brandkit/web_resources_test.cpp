// The brand web commands' work against the fake site: the page (its link completed and judged),
// style sheets, pictures recognised by their bytes, and the logo kept in the brand kit.
#include "brandkit/web_resources.hpp"
#include "brandkit/kit_fixture.hpp"
#include "fakes/brand/fake_brand_site.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::brandkit {
namespace {

using fakes::FakeBrandSite;

// Pages have their own wording for local addresses, about fetching data; style sheets pass on the
// guard's text, as checked further down.
constexpr std::string_view kLocalForPages =
    "ไม่อนุญาตให้ดึงข้อมูลจากเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) "
    "ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น";

// The site is declared before routing because routing is built from it, and it outlives routing
// since members are destroyed in reverse order.
class WebResources : public media::testing::MediaTest {
 protected:
  FakeBrandSite site;
  fakes::ScopedBrandSite routing{site};
};

TEST_F(WebResources, PagesAndStyleSheets) {
  site.serve("/about", "<title>Acme</title>", "text/html");
  site.serve("/thai", std::string("<p>\xCA\xC7\xD1</p>"), "text/html; charset=tis-620");
  site.serve("/site.css", "body{color:#123456}", "text/css");

  EXPECT_EQ(brandkit_web_page("  \t").error(), "ใส่ลิงก์เว็บไซต์ของแบรนด์ก่อน");
  // The spaces are trimmed and the missing scheme is added before the fetch, and the result
  // reports the completed link.
  const auto bare = brandkit_web_page(" brand.example/about ");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->url, FakeBrandSite::url("/about"));
  EXPECT_EQ(bare->text, "<title>Acme</title>");
  const auto thai = brandkit_web_page(FakeBrandSite::url("/thai"));
  ASSERT_TRUE(thai);
  // The charset in the header is not applied: the text is read as UTF-8, and each of the three
  // Thai bytes becomes one U+FFFD.
  EXPECT_EQ(thai->text, "<p>\uFFFD\uFFFD\uFFFD</p>");
  EXPECT_EQ(brandkit_web_css(FakeBrandSite::url("/site.css"))->text, "body{color:#123456}");

  // Subdomains such as www count as the service itself. The second link has no scheme, so a link
  // is completed before it is judged.
  const struct {
    std::string link;
    std::string refusal;
  } closed[] = {
      {"https://www.figma.com/file/abc",
       "ลิงก์ Figma ต้องล็อกอิน ดึงตรง ๆ ไม่ได้ — ใน Figma กด Export เป็น PDF / PNG / SVG แล้วเพิ่มไฟล์แทน"},
      {"canva.com/design/x",
       "ลิงก์ Canva ต้องล็อกอิน ดึงตรง ๆ ไม่ได้ — ใน Canva กด แชร์ → ดาวน์โหลด เป็น PDF แล้วเพิ่มไฟล์แทน"},
      {"https://docs.google.com/document/d/x/pub",
       "ลิงก์ไฟล์บนคลาวด์ดึงตรง ๆ ไม่ได้ — ดาวน์โหลดไฟล์มาก่อน แล้วเพิ่มเป็นไฟล์ CI"},
      {"https://acme.sharepoint.com/x",
       "ลิงก์ไฟล์บนคลาวด์ดึงตรง ๆ ไม่ได้ — ดาวน์โหลดไฟล์มาก่อน แล้วเพิ่มเป็นไฟล์ CI"},
      {"http://localhost:3000/", std::string(kLocalForPages)},
  };
  for (const auto& c : closed) {
    EXPECT_EQ(brandkit_web_page(c.link).error(), c.refusal) << c.link;
  }
  // Style sheets keep the guard's own wording, and get no scheme put in front.
  EXPECT_EQ(brandkit_web_css("http://localhost:3000/a.css").error(),
            "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) "
            "ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น");
  // The same kind of bare link that works for a page is refused here.
  EXPECT_EQ(brandkit_web_css("brand.example/site.css").error(),
            "ลิงก์ไม่ถูกต้อง ใส่ลิงก์เต็มที่ขึ้นต้นด้วย https://");
  // The three are /about, /thai and /site.css; the blank link was refused without a request as
  // well.
  EXPECT_EQ(site.requests().size(), 3u) << "no closed or local link was fetched";
}

TEST(WebImages, RecognisedByTheirFirstBytes) {
  // Lengths are given where the bytes contain zeros, since a string built from a plain literal
  // would stop at the first one. The "ftyp" literals are split because the f would otherwise be
  // read as another digit of the hex escape. WEBP with nothing after its 12-byte header is not
  // recognised. In the last svg case the tag starts at 21 + 2048 = 2069, too far in to be found.
  const struct {
    std::string bytes;
    std::optional<std::string> ext;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), "png"},
      {std::string("\xFF\xD8\xFF\xE0", 4), "jpg"},
      {std::string("\xFF\xD8\xFF", 3), "jpg"},
      {"GIF89a", "gif"},
      {"BM", "bmp"},
      {"BM" + std::string(20, '\0'), "bmp"},
      {std::string("\0\0\1\0\1\0", 6), "ico"},
      {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), "webp"},
      {std::string("RIFF\x10\0\0\0WEBP", 12), std::nullopt},
      {std::string("\0\0\0\x1C"
                   "ftypavif\0",
                   13),
       "avif"},
      {std::string("\0\0\0\x1C"
                   "ftypavis\0",
                   13),
       "avif"},
      // Kinds only a stored picture may be; a web page's logo is never one.
      {std::string("II*\0\x08\0\0\0", 8), "tiff"},
      {std::string("MM\0*\0\0\0\x08", 8), "tiff"},
      {std::string("\0\0\0\x18"
                   "ftypheic\0",
                   13),
       "heif"},
      {"\xEF\xBB\xBF  \n<?xml version=\"1.0\"?><SVG viewBox=\"0 0 1 1\"/>", "svg"},
      {"<?xml version=\"1.0\"?>" + std::string(2048, ' ') + "<svg/>", std::nullopt},
      {"<html><body>not a picture</body></html>", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(media::recognise_picture(c.bytes), c.ext) << c.bytes;
  }
}

TEST_F(WebResources, PicturesAndTheLogoKeptInTheKit) {
  testing::KitFixture kit;
  const std::string png = "\x89PNG\r\n\x1a\n" + std::string(100, 'p');
  // The declared type says nothing about a picture, yet the extension is found from the bytes.
  site.serve("/logos/.*", png, "application/octet-stream");
  site.serve("/", png, "image/png");
  site.serve("/error", "<html>sorry</html>", "text/html");
  site.serve("/fake.png", "<html>sorry</html>", "image/png");
  const auto fetched = fetch_web_image(FakeBrandSite::url("/logos/My%20Logo%20(1).png"));
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(fetched->ext, "png");
  EXPECT_EQ(fetched->bytes, png);
  // Two stages give two texts: this answer is refused for being declared as HTML, the next one
  // claims image/png and fails on its bytes.
  EXPECT_EQ(fetch_web_image(FakeBrandSite::url("/error")).error(), "ไม่ใช่ไฟล์รูป");
  EXPECT_EQ(fetch_web_image(FakeBrandSite::url("/fake.png")).error(), "ไฟล์จากเว็บไม่ใช่รูปที่รองรับ");
  site.serve("/scan.tif", std::string("II*\0\x08\0\0\0", 8) + std::string(100, 't'), "image/tiff");
  // recognise_picture knows this format, so the refusal comes from the narrower set of kinds
  // accepted from the web.
  EXPECT_EQ(fetch_web_image(FakeBrandSite::url("/scan.tif")).error(), "ไฟล์จากเว็บไม่ใช่รูปที่รองรับ");

  const auto named =
      brandkit_web_save(kit.data(), "c1", FakeBrandSite::url("/logos/My%20Logo%20(1).png"));
  ASSERT_TRUE(named) << named.error();
  // The percent signs are not decoded: each turns into a hyphen and leaves its 20 behind. The
  // opening bracket becomes a hyphen too, and the closing one before the dot disappears.
  EXPECT_EQ(named->file_name, "My-20Logo-20-1.png");
  EXPECT_FALSE(named->converted_from);
  const auto root = brandkit_web_save(kit.data(), "c1", FakeBrandSite::url("/"));
  ASSERT_TRUE(root);
  // The root path offers no file name, so one is made up that begins with "logo-".
  EXPECT_TRUE(std::filesystem::path(root->path).filename().string().starts_with("logo-"));

  // A GIF is kept as PNG.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=16x16", "-frames:v", "1",
                                   (kit.outside() / "a.gif").string()});
  // A real GIF is needed because saving converts it. It is made outside the kit folder so that it
  // does not lie among the stored logos.
  std::ifstream in(kit.outside() / "a.gif", std::ios::binary);
  site.serve("/anim", {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()},
             "image/gif");
  const auto gif = brandkit_web_save(kit.data(), "c1", FakeBrandSite::url("/anim"));
  ASSERT_TRUE(gif) << gif.error();
  EXPECT_EQ(gif->converted_from, "gif");
  // The name comes from the last part of the link, and the extension from the converted picture.
  EXPECT_EQ(gif->file_name, "anim.png");

  // The channel is judged only after the picture was fetched.
  const auto before = site.requests().size();
  EXPECT_EQ(brandkit_web_save(kit.data(), "c.1", FakeBrandSite::url("/")).error(),
            "รหัสช่องไม่ถูกต้อง: c.1");
  // The one additional request is the picture itself, fetched before the dot in the channel name
  // led to the refusal.
  EXPECT_EQ(site.requests().size(), before + 1);
}

}  // namespace
}  // namespace zorvik::brandkit
