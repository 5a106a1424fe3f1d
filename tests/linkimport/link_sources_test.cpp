/*
 * Follows a link from typed text to the stored record of where a clip came from. validate_link_url
 * either returns a normalised address or refuses with one fixed error; it takes the name lookup as
 * a callback, so the tests supply their own addresses and need no DNS. LinkSource is the result
 * written as JSON, and record_link_source merges one clip's origin into the sources.json of its
 * folder. Written JSON is mostly compared as text, because key order and layout are part of what
 * is checked.
 */
#include "linkimport/link_sources.hpp"

#include "core/scoped_temp_folder.hpp"
#include "linkimport/test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::linkimport {
namespace {

using testing::read_text;
using testing::write_text;

// Stands for a name that does not resolve. Such a name is not refused for that reason, so in the
// tests using this lookup the text of the link decides alone.
std::vector<std::string> no_dns(const std::string&) {
  return {};
}

TEST(ValidateLinkUrl, AcceptsAndNormalises) {
  // The host is lowered but the path keeps its case. A missing scheme becomes https, while a given
  // http stays. An empty port is dropped and 8443 is kept; a trailing dot on the host and the
  // fragment also survive.
  const std::pair<std::string, std::string> cases[] = {
      {"  https://www.YouTube.com/watch?v=abc  ", "https://www.youtube.com/watch?v=abc"},
      {"youtu.be/abc", "https://youtu.be/abc"},
      {"http://example.com", "http://example.com/"},
      {"https://example.com.:443/a#t=1", "https://example.com./a#t=1"},
      {"https://vm.tiktok.com:8443/x?y=1", "https://vm.tiktok.com:8443/x?y=1"},
  };
  for (const auto& [link, expected] : cases) {
    const auto result = validate_link_url(link, no_dns);
    ASSERT_TRUE(result) << link;
    EXPECT_EQ(*result, expected) << link;
  }
  const std::string long_link = "https://example.com/" + std::string(2048 - 20, 'a');
  ASSERT_EQ(long_link.size(), 2048u);
  EXPECT_TRUE(validate_link_url("  " + long_link + "\n", no_dns));
}

TEST(ValidateLinkUrl, RefusesEveryBadLinkWithOneMessage) {
  // One character over the limit.
  const std::string too_long = "https://example.com/" + std::string(2049 - 20, 'a');
  // A leading dash could be read as an option by the tool. Blanks inside a link are refused in
  // their Unicode forms too, U+00A0 and U+3000. Login details, names without a dot and addresses
  // in place of names are also out, including 0x7f.1, which is another spelling of 127.0.0.1. A
  // trailing dot or capitals do not hide localhost, and the last two links hold a control
  // character and a byte that is not valid UTF-8.
  const std::string refused[] = {
      "",
      "   \t ",
      too_long,
      "-o/etc/passwd",
      "https://example.com/a b",
      "https://example.com/a\tb",
      "https://example.com/a\u00a0b",
      "https://example.com/a\u3000b",
      "ftp://example.com/file",
      "file:///etc/passwd",
      "javascript://example.com/%0aalert(1)",
      "https://user@example.com/",
      "https://user:pw@example.com/",
      "https://intranet/",
      "https://localhost/",
      "https://LOCALHOST./",
      "https://127.0.0.1/",
      "https://10.0.0.1./",
      "https://0x7f.1/",
      "https://[::1]/",
      "https://example.com/\x01",
      "https://example.com/\xff",
  };
  for (const auto& link : refused) {
    const auto result = validate_link_url(link, no_dns);
    // On an unexpected pass, this prints the address that the link was turned into.
    ASSERT_FALSE(result) << link << " -> " << result.value_or("");
    EXPECT_EQ(result.error(), core::app_error_new("invalid_url", std::string(kInvalidUrlMessage)))
        << link;
  }
}

TEST(ValidateLinkUrl, RefusesANameThatLeadsOnlyInside) {
  // The inner lambda copies the list because it outlives the parameter it came from.
  const auto resolving_to = [](std::vector<std::string> addresses) {
    return [addresses](const std::string&) { return addresses; };
  };
  for (const auto& inside : std::vector<std::vector<std::string>>{{"127.0.0.1"},
                                                                  {"10.1.2.3", "192.168.1.1"},
                                                                  {"172.16.0.1"},
                                                                  {"169.254.1.1"},
                                                                  {"0.0.0.0"},
                                                                  {"::1"},
                                                                  {"fe80::1"},
                                                                  {"fd00::5"},
                                                                  {"::ffff:127.0.0.1"},
                                                                  {"::"}}) {
    EXPECT_FALSE(validate_link_url("https://rebind.example.com/", resolving_to(inside)))
        << inside.front();
  }
  // One public address among the answers is enough for the name to be accepted.
  EXPECT_TRUE(
      validate_link_url("https://mixed.example.com/", resolving_to({"10.0.0.1", "93.184.216.34"})));
  EXPECT_TRUE(validate_link_url("https://v6.example.com/", resolving_to({"2606:4700::1"})));
  EXPECT_TRUE(validate_link_url("https://172.example.com/", resolving_to({"172.32.0.1"})));
}

// A name in another script reaches the tool and the internal-address check in its ASCII form: the
// raw name never resolves, so the check would pass whatever the name leads to.
TEST(ValidateLinkUrl, AnInternationalNameIsCheckedAndPassedInAscii) {
  std::vector<std::string> asked;
  const auto inside_for_ascii = [&asked](const std::string& host) {
    asked.push_back(host);
    // Only the ASCII name leads to loopback here, so the refusal below shows that the lookup was
    // made with that form.
    return host == "xn--72c1a1bt4awk9o.xn--o3cw4h" ? std::vector<std::string>{"127.0.0.1"}
                                                   : std::vector<std::string>{};
  };
  EXPECT_FALSE(validate_link_url("https://ตัวอย่าง.ไทย/คลิป", inside_for_ascii));
  // The lookup is made exactly once, and never with the raw name.
  EXPECT_EQ(asked, std::vector<std::string>{"xn--72c1a1bt4awk9o.xn--o3cw4h"});
  // Only the host takes the ASCII name form. The path and query are percent-encoded byte by byte
  // from UTF-8, so the single letter in the query becomes %E0%B8%81.
  EXPECT_EQ(validate_link_url("ตัวอย่าง.ไทย/คลิป?ก=1", no_dns),
            "https://xn--72c1a1bt4awk9o.xn--o3cw4h/%E0%B8%84%E0%B8%A5%E0%B8%B4%E0%B8%9B?"
            "%E0%B8%81=1");
}

TEST(LinkSource, JsonKeysInOrderWithNulls) {
  LinkSource source;
  source.path = "/p/footage/a [x].mp4";
  source.file_name = "a [x].mp4";
  source.id = "x";
  source.title = "a";
  source.extractor = "Youtube";
  source.size = 3;
  // Fields that were not set are still written: optional ones as null, the duration as 0.0, the
  // page address as an empty string and cached as false.
  const auto record = core::record::write(source);
  EXPECT_EQ(record.dump(),
            R"({"path":"/p/footage/a [x].mp4","fileName":"a [x].mp4","id":"x","title":"a",)"
            R"("duration":0.0,"uploader":null,"extractor":"Youtube","webpageUrl":"",)"
            R"("license":null,"size":3,"cached":false})");

  source.title = "ทดสอบ คลิป";
  source.duration = 12.5;
  source.uploader = "ช่องของฉัน";
  source.webpage_url = "https://www.youtube.com/watch?v=x";
  source.license = "Creative Commons Attribution license (reuse allowed)";
  // This is 5 x 1,073,741,824 + 1, too large for 32 bits, so it shows that the size is neither cut
  // nor rounded.
  source.size = 5368709121;
  source.cached = true;
  EXPECT_EQ(core::record::write(source).dump(),
            R"({"path":"/p/footage/a [x].mp4","fileName":"a [x].mp4","id":"x",)"
            R"("title":"ทดสอบ คลิป","duration":12.5,"uploader":"ช่องของฉัน","extractor":"Youtube",)"
            R"("webpageUrl":"https://www.youtube.com/watch?v=x",)"
            R"x("license":"Creative Commons Attribution license (reuse allowed)",)x"
            R"("size":5368709121,"cached":true})");
}

TEST(RecordLinkSource, KeepsOtherClipsSortedAndSetsABrokenFileAside) {
  zorvik::testing::ScopedTempFolder temp;
  const auto footage = temp.path();
  SourceRecord record{.file_name = "b [2].mp4",
                      .id = "2",
                      .title = "B",
                      .extractor = "Youtube",
                      .url = "https://www.youtube.com/watch?v=2",
                      .uploader = "Someone",
                      .license = std::nullopt,
                      .downloaded_at_ms = 1700000000000};
  // The existing entries are out of order on purpose: z comes before a, and the new "b [2].mp4"
  // has to land between them.
  write_text(footage / "sources.json", R"({"z.mp4":{"id":"z"},"a.mp4":{"id":"a"}})");
  ASSERT_TRUE(record_link_source(footage, record));
  const std::string written = read_text(footage / "sources.json");
  // Entries and the keys inside them are sorted by name, indented by two blanks, with no newline
  // at the end. The entries of other clips pass through unchanged, and a missing licence is
  // written as null.
  EXPECT_EQ(written,
            "{\n"
            "  \"a.mp4\": {\n    \"id\": \"a\"\n  },\n"
            "  \"b [2].mp4\": {\n"
            "    \"downloadedAt\": 1700000000000,\n"
            "    \"extractor\": \"Youtube\",\n"
            "    \"id\": \"2\",\n"
            "    \"license\": null,\n"
            "    \"title\": \"B\",\n"
            "    \"uploader\": \"Someone\",\n"
            "    \"url\": \"https://www.youtube.com/watch?v=2\"\n"
            "  },\n"
            "  \"z.mp4\": {\n    \"id\": \"z\"\n  }\n"
            "}");

  // A first record: the file is made, uploader null, the licence written.
  const auto fresh = temp.path() / "fresh";
  std::filesystem::create_directories(fresh);
  ASSERT_TRUE(record_link_source(fresh, SourceRecord{.file_name = "ทดสอบ [t].mp4",
                                                     .id = "t",
                                                     .title = "ทดสอบ",
                                                     .extractor = "TikTok",
                                                     .url = "https://www.tiktok.com/@a/video/1",
                                                     .uploader = std::nullopt,
                                                     .license = "CC BY",
                                                     .downloaded_at_ms = 0}));
  EXPECT_EQ(read_text(fresh / "sources.json"),
            "{\n"
            "  \"ทดสอบ [t].mp4\": {\n"
            "    \"downloadedAt\": 0,\n"
            "    \"extractor\": \"TikTok\",\n"
            "    \"id\": \"t\",\n"
            "    \"license\": \"CC BY\",\n"
            "    \"title\": \"ทดสอบ\",\n"
            "    \"uploader\": null,\n"
            "    \"url\": \"https://www.tiktok.com/@a/video/1\"\n"
            "  }\n"
            "}");

  // This parses as JSON but is an array, not an object keyed by file name, so there is nothing to
  // merge into. The call still succeeds: the old content moves to sources.json.bad and a new file
  // starts with this one record.
  write_text(footage / "sources.json", "[1, 2]");
  ASSERT_TRUE(record_link_source(footage, record));
  const auto sources = nlohmann::json::parse(read_text(footage / "sources.json"));
  EXPECT_EQ(sources.size(), 1u);
  EXPECT_TRUE(sources.contains("b [2].mp4"));
  EXPECT_EQ(read_text(footage / "sources.json.bad"), "[1, 2]");
}

}  // namespace
}  // namespace zorvik::linkimport
