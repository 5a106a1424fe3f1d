// The font library against a fake of the maker's download endpoint: catalogue names, the
// catalogue's cache with its entity tag, verified downloads, previews, listing, reading and
// clearing the store.
#include "fontlib/font_library.hpp"
#include "core/http.hpp"
#include "core/http_test_routing.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/sha256.hpp"
#include "fakes/brand/fake_font_endpoint.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::fontlib {
namespace {

namespace fs = std::filesystem;
using fakes::FakeFontEndpoint;

std::string sha256_of(std::string_view bytes) {
  core::Sha256 sha;
  sha.update(bytes);
  return sha.hex();
}

// Binary mode keeps the bytes as stored. A missing file reads as an empty string, so tests that
// care about absence ask fs::exists instead.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary that closes at the end of its statement, so the bytes are written out
// before the caller's next step looks at the file.
void write_text(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(FontNames, CatalogueNamesAndEntries) {
  EXPECT_EQ(font_check_file_name("sarabun/Sarabun-400.ttf", {"ttf", "otf"}),
            fs::path("sarabun/Sarabun-400.ttf"));
  EXPECT_TRUE(font_check_file_name("noto_sans.th/NotoSans.OTF", {"ttf", "otf"}));
  // One broken rule per name: a capital in the folder, a file name starting with a dot, an
  // extension outside the list, no folder, two folders, no extension, and overlong parts. The last
  // two have a folder of 81 characters and a file name of 78 + 4 = 82.
  for (const std::string& name :
       {std::string("Sarabun/a.ttf"), std::string("a/..b.ttf"), std::string("a/b.woff"),
        std::string("ab.ttf"), std::string("a/b/c.ttf"), std::string("a/.b.ttf"),
        std::string("a/b"), std::string(81, 'a') + "/b.ttf",
        std::string("a/") + std::string(78, 'b') + ".ttf"}) {
    const auto refused = font_check_file_name(name, {"ttf", "otf"});
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error().code, "bad_path");
    EXPECT_EQ(refused.error().message, "ชื่อไฟล์ฟอนต์ไม่ถูกต้อง");
    EXPECT_EQ(refused.error().detail, name);
  }

  const std::string sha(64, 'a');
  // Digits in capitals are accepted in a digest; the two refusals below are one digit short and
  // one letter outside the hexadecimal range.
  EXPECT_TRUE(font_check_entry("a/b.ttf", std::string(64, 'A'), 1, {"ttf"}, kFontMaxBytes));
  EXPECT_EQ(
      font_check_entry("a/b.ttf", std::string(63, 'a'), 1, {"ttf"}, kFontMaxBytes).error().code,
      "bad_index");
  EXPECT_EQ(font_check_entry("a/b.ttf", std::string(63, 'a') + "g", 1, {"ttf"}, kFontMaxBytes)
                .error()
                .message,
            "ข้อมูลฟอนต์ไม่ครบ (sha256)");
  // One byte above 8 MiB and zero bytes share a code and a message, so the detail is what tells an
  // empty entry from a large one.
  for (const std::int64_t bytes : {std::int64_t{8'388'609}, std::int64_t{0}}) {
    const auto large = font_check_entry("a/b.ttf", sha, bytes, {"ttf"}, kFontMaxBytes);
    ASSERT_FALSE(large);
    EXPECT_EQ(large.error().code, "too_large");
    EXPECT_EQ(large.error().message, "ไฟล์ฟอนต์ใหญ่เกินกำหนด (สูงสุด 8 MB)");
    EXPECT_EQ(large.error().detail, std::to_string(bytes) + " bytes");
  }
  EXPECT_TRUE(font_check_entry("a/b.ttf", sha, 8'388'608, {"ttf"}, kFontMaxBytes));

  // The schema must be the integer 1, so 1.0 and the string "1" both fail. The families must be an
  // array and the outermost value an object.
  const struct {
    std::string_view text;
    bool valid;
  } catalogues[] = {
      {R"({"schema":1,"families":[]})", true},
      {R"({"schema":1.0,"families":[]})", false},
      {R"({"schema":"1","families":[]})", false},
      {R"({"schema":2,"families":[]})", false},
      {R"({"schema":1,"families":{}})", false},
      {R"([{"schema":1,"families":[]}])", false},
      {"not json", false},
  };
  for (const auto& c : catalogues) {
    EXPECT_EQ(font_index_valid(c.text), c.valid) << c.text;
  }
}

// Members are built in the order of declaration: routing needs the server of endpoint, and folder
// needs the path of temp. They are destroyed in reverse, so the routing ends before its server
// does. Each test gets a fresh fixture and therefore starts without a cache.
class FontLibrary : public ::testing::Test {
 protected:
  FakeFontEndpoint endpoint;
  fakes::ScopedTestRouting routing{endpoint.server()};
  zorvik::testing::ScopedTempFolder temp;
  fs::path folder = temp.path() / "fonts";

  // Two outcomes are kept apart: an error from font_lib_index fails the test, while an empty
  // optional means the call worked but there is no catalogue to give.
  std::optional<std::string> index() {
    const auto client = core::http::http_client();
    EXPECT_TRUE(client);
    auto text = font_lib_index(folder, **client, font_base_url());
    EXPECT_TRUE(text) << text.error().message;
    return text ? *text : std::nullopt;
  }
};

TEST_F(FontLibrary, TheCatalogueIsCachedWithItsEntityTag) {
  const std::string v1 = R"({"schema":1,"generated":"v1","families":[]})";
  EXPECT_EQ(index(), R"({"schema":1,"generated":"2026-01-01","families":[]})");
  // The endpoint's initial answer carries no tag, so no tag file is written and the second request
  // goes out unconditionally.
  EXPECT_FALSE(fs::exists(folder / "index.etag"));

  endpoint.set_index(v1, "\"v1\"");
  EXPECT_EQ(index(), v1);
  // The tag is stored with its quotation marks, exactly as it has to be sent back in
  // If-None-Match.
  EXPECT_EQ(read_text(folder / "index.etag"), "\"v1\"");
  // Both cache files: the request names the tag, the 304 answers the cached text.
  EXPECT_EQ(index(), v1);
  auto requests = endpoint.requests_of(FakeFontEndpoint::kIndexPath);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1].header("If-None-Match"), "");
  EXPECT_EQ(requests[2].header("If-None-Match"), "\"v1\"");

  // A bad release leaves the cache as it was.
  endpoint.set_index(R"({"schema":2,"families":[]})", "\"v2\"");
  EXPECT_EQ(index(), v1);
  // Valid but for its size: 2,097,152 letters plus 35 bytes of JSON around them make 2,097,187, so
  // the length is the reason for refusal.
  endpoint.set_index(R"({"schema":1,"families":[],"pad":")" + std::string(2'097'152, 'x') + "\"}",
                     "\"v3\"");
  EXPECT_EQ(index(), v1);
  // The tag must keep matching the cached text. Had the tag of a refused release been stored, a
  // later 304 would confirm the old catalogue as if it were the new one.
  EXPECT_EQ(read_text(folder / "index.etag"), "\"v1\"");

  // Without the tag file no If-None-Match goes out; an answer without a tag (or with a tag that
  // is not plain ASCII) removes the old one.
  fs::remove(folder / "index.etag");
  const std::string v4 = R"({"schema":1,"generated":"v4","families":[]})";
  endpoint.set_index(v4, "\"v\xC3\xA9\"");
  EXPECT_EQ(index(), v4);
  EXPECT_EQ(endpoint.requests_of(FakeFontEndpoint::kIndexPath).back().header("If-None-Match"), "");
  // The accented tag is not stored although its catalogue is accepted, so the next request would
  // again ask for the full text.
  EXPECT_FALSE(fs::exists(folder / "index.etag"));
  EXPECT_EQ(read_text(folder / "index.json"), v4);
}

TEST_F(FontLibrary, NoCatalogueYetAndNoNetwork) {
  endpoint.set_index(R"({"schema":2})", std::nullopt);
  // An unusable answer with nothing cached is not an error, just no catalogue.
  EXPECT_EQ(index(), std::nullopt);
  write_text(folder / "index.json", R"({"schema":1,"families":[1]})");
  // The download host refuses every connection now.
  core::http::testing::set_test_routing({std::string(FakeFontEndpoint::kHost) + ":443:127.0.0.1:1"},
                                        endpoint.server().ca_file().string());
  // The text can only come from the disk, as the endpoint never served it. The lone 1 in families
  // passes because the validity check does not look into the array.
  EXPECT_EQ(index(), R"({"schema":1,"families":[1]})");
}

TEST_F(FontLibrary, FontsArriveVerifiedAndAreListedReadAndCleared) {
  const std::string font = "OTTO font bytes";
  const std::string sha = sha256_of(font);
  endpoint.put("sarabun/Sarabun-400.ttf", font);
  ASSERT_TRUE(font_lib_download(folder, font_base_url(), "sarabun/Sarabun-400.ttf", sha,
                                static_cast<std::int64_t>(font.size())));
  EXPECT_EQ(read_text(folder / "sarabun" / "Sarabun-400.ttf"), font);
  // Stored with its digest: not asked for again.
  ASSERT_TRUE(font_lib_download(folder, font_base_url(), "sarabun/Sarabun-400.ttf", sha,
                                static_cast<std::int64_t>(font.size())));
  // Still one request after two calls: the second found a file whose digest matched.
  EXPECT_EQ(endpoint.requests_of("/zorvik/fonts/sarabun/Sarabun-400.ttf").size(), 1u);
  // Altered on disk: fetched again, yet listed as it is meanwhile.
  write_text(folder / "sarabun" / "Sarabun-400.ttf", "OTTO font bytez");
  // The altered text has the same 15 bytes in length, so only the digest gives it away. Listing
  // does not compute digests, whereas the download below does and fetches a second time.
  EXPECT_EQ(font_lib_installed(folder), (std::vector<std::string>{"sarabun/Sarabun-400.ttf"}));
  ASSERT_TRUE(font_lib_download(folder, font_base_url(), "sarabun/Sarabun-400.ttf", sha,
                                static_cast<std::int64_t>(font.size())));
  EXPECT_EQ(endpoint.requests_of("/zorvik/fonts/sarabun/Sarabun-400.ttf").size(), 2u);

  endpoint.put("kanit/Kanit-700.otf", "other bytes");
  // The served bytes and the expected ones are both 11 long and differ in the last letter, so the
  // size passes and the digest fails.
  const auto wrong = font_lib_download(folder, font_base_url(), "kanit/Kanit-700.otf",
                                       sha256_of("other bytez"), 11);
  ASSERT_FALSE(wrong);
  EXPECT_EQ(wrong.error().code, "checksum");
  EXPECT_FALSE(fs::exists(folder / "kanit" / "Kanit-700.otf"));

  const std::string picture = "\x89PNG preview";
  endpoint.put("sarabun/preview.png", picture);
  EXPECT_EQ(font_lib_preview(folder, font_base_url(), "sarabun/preview.png", sha256_of(picture),
                             static_cast<std::int64_t>(picture.size())),
            "data:image/png;base64,iVBORyBwcmV2aWV3");
  // The name is refused for its extension: a preview has to be a picture, even though the same
  // name would suit a font.
  EXPECT_EQ(font_lib_preview(folder, font_base_url(), "sarabun/preview.ttf", sha256_of(picture), 1)
                .error()
                .code,
            "bad_path");

  write_text(folder / "stray.ttf", "top level");
  write_text(folder / "kanit" / "Kanit-400.ttf.part", "half");
  write_text(folder / "kanit" / "Kanit-500.otf", "kanit");
  // The list leaves out the file at the top level, the unfinished .part file and the preview
  // picture.
  EXPECT_EQ(font_lib_installed(folder),
            (std::vector<std::string>{"kanit/Kanit-500.otf", "sarabun/Sarabun-400.ttf"}));
  EXPECT_EQ(font_lib_read(folder, "kanit/Kanit-500.otf"), "a2FuaXQ=");
  // The name is well formed, so the failure is reported as one of reading, not as bad_path.
  EXPECT_EQ(font_lib_read(folder, "kanit/none.otf").error().code, "io");

  write_text(folder / "index.json", "{}");
  write_text(folder / "index.etag", "\"t\"");
  const auto cleared = font_lib_clear(folder);
  // Sarabun's font and preview, Kanit's font and part file.
  EXPECT_EQ(cleared.files, 4u);
  // In the order of the comment above: 15 for the font, 12 for the preview, 5 and 4 for Kanit's
  // font and part file, 36 in total.
  EXPECT_EQ(cleared.bytes, 15u + 12u + 4u + 5u);
  // Clearing works on the folders below the store. Files at its top level stay and are not
  // counted, which keeps the catalogue usable offline.
  EXPECT_TRUE(fs::exists(folder / "index.json"));
  EXPECT_TRUE(fs::exists(folder / "index.etag"));
  EXPECT_TRUE(fs::exists(folder / "stray.ttf"));
  EXPECT_FALSE(fs::exists(folder / "sarabun"));
  EXPECT_FALSE(fs::exists(folder / "previews"));
  EXPECT_TRUE(font_lib_installed(folder).empty());
}

}  // namespace
}  // namespace zorvik::fontlib
