// The project's credits file: entries added and replaced, the reading rule (all or nothing), an
// unreadable file kept aside instead of replaced, updates that race, and the credit lines.
#include "broll/credits.hpp"
#include "broll/broll_test_support.hpp"

#include <nlohmann/json.hpp>

#include <future>
#include <thread>

namespace zorvik::broll {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The stamp defaults to 1, so two credits with the same provider and id differ only where a test
// passes another stamp, which is how a replaced entry is told from the old one.
Credit credit(std::string provider, std::string id, std::uint64_t at = 1) {
  Credit c;
  c.provider = std::move(provider);
  c.id = std::move(id);
  c.file = "broll/" + c.provider + "-" + c.id + ".mp4";
  c.author = "Ann";
  c.page_url = "https://example.org/" + c.id;
  c.license = "CC BY 4.0";
  c.downloaded_at = at;
  return c;
}

class CreditsTest : public testing::BrollTest {
 protected:
  fs::path file() const { return project() / "broll" / "credits.json"; }
  // Runs the real update on the project folder and hands back the whole file as it stands
  // afterwards, so tests can compare that value with what is on disk.
  core::Result<CreditsFile> append(const Credit& c) {
    return append_broll_credit(project(), c, "บันทึกเครดิตวิดีโอ", {});
  }
};

TEST_F(CreditsTest, EntriesAreAddedAndReplacedInPlace) {
  ASSERT_TRUE(append(credit("pexels", "1")));
  ASSERT_TRUE(append(credit("pexels", "2")));
  // Same provider and id as the first append, so it takes over that entry's slot: four appends
  // leave three items, with stamp 99 at index 0 and not at the end.
  ASSERT_TRUE(append(credit("pexels", "1", 99)));
  const auto both = append(credit("pexels", "I2"));
  ASSERT_TRUE(both);
  ASSERT_EQ(both->items.size(), 3u);
  EXPECT_EQ(both->items[0].downloaded_at, 99u);
  EXPECT_EQ(both->items[1].id, "2");
  EXPECT_EQ(both->items[2].id, "I2");
  // The returned value has to match a fresh read, otherwise callers would show credits that the
  // file does not hold.
  EXPECT_EQ(read_credits_file(file()), *both);

  const std::string text = read(file());
  // Pins the layout on disk: two-space indent, version before items, provider first in an entry. A
  // plain nlohmann::json object sorts its keys and would put items first, so the writer has to
  // keep its own order.
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"items\": [\n    {\n      \"provider\""));
  // An unset motion file is left out of the entry, not written as null or as an empty string.
  EXPECT_EQ(text.find("motionFile"), std::string::npos);
  // The folder holds nothing but the credits file, so an update may not leave a temporary or lock
  // file beside it.
  EXPECT_EQ(names_in(project() / "broll"), std::vector<std::string>{"credits.json"});
}

TEST_F(CreditsTest, AnUnreadableFileIsKeptAsideNotReplaced) {
  write(file(), "not json at all");
  const auto added = append(credit("pexels", "5"));
  ASSERT_TRUE(added);
  EXPECT_EQ(added->items.size(), 1u);
  // The indexes below rely on names in sorted order: "credits.json" is a prefix of the kept copy's
  // name and so comes first.
  const auto names = names_in(project() / "broll");
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], "credits.json");
  EXPECT_TRUE(names[1].starts_with("credits.json.bad-")) << names[1];
  EXPECT_EQ(read(project() / "broll" / names[1]), "not json at all");
}

// Each append reads, changes and rewrites one shared file. The eight ids differ, so no entry
// replaces another, and a writer that worked from a stale read would leave fewer than eight items.
TEST_F(CreditsTest, UpdatesAtTheSameTimeAreNeverLost) {
  std::vector<std::future<core::Result<CreditsFile>>> writers;
  for (int i = 0; i < 8; ++i) {
    writers.push_back(std::async(
        std::launch::async, [this, i] { return append(credit("pixabay", std::to_string(i))); }));
  }
  for (auto& writer : writers) {
    ASSERT_TRUE(writer.get());
  }
  EXPECT_EQ(read_credits_file(file()).items.size(), 8u);
}

TEST_F(CreditsTest, TheReadingRule) {
  // A complete entry that must be accepted as it is, with an empty authorUrl and an unknown key
  // "extra".
  const json entry = {{"provider", "pexels"}, {"id", "1"},         {"file", "broll/a.mp4"},
                      {"author", "A"},        {"authorUrl", ""},   {"pageUrl", "https://p/1"},
                      {"license", "L"},       {"downloadedAt", 5}, {"extra", {1, 2}}};
  // Returns a changed copy and leaves entry alone, so each row below differs from the valid entry
  // in one key.
  const auto with = [&](const char* key, json value) {
    json changed = entry;
    changed[key] = std::move(value);
    return changed;
  };
  json no_author = entry;
  no_author.erase("author");
  // One bad entry empties the whole result: entry beside no_author gives 0, not 1. Version 7 and
  // unknown keys are accepted, as is the positional form [1, [entry]]. A stamp of -5 or 1.5, an
  // unknown kind, or text after the closing brace gives 0.
  const struct {
    std::string text;
    std::size_t items;
  } cases[] = {
      {json{{"version", 7}, {"items", {entry}}, {"other", true}}.dump(), 1},
      {json{{"items", {entry, with("motionFile", nullptr)}}}.dump(), 2},
      {json::array({1, json::array({entry})}).dump(), 1},
      {"{}", 0},
      {json{{"items", {entry, no_author}}}.dump(), 0},
      {json{{"items", {with("downloadedAt", -5)}}}.dump(), 0},
      {json{{"items", {with("downloadedAt", 1.5)}}}.dump(), 0},
      {json{{"items", {with("kind", "audio")}}}.dump(), 0},
      {R"({"version":1,"version":1})", 0},
      {json{{"items", {entry}}}.dump() + " x", 0},
      {"word", 0},
  };
  for (const auto& c : cases) {
    write(file(), c.text);
    EXPECT_EQ(read_credits_file(file()).items.size(), c.items) << c.text;
  }
  // A missing file reads as a default CreditsFile, and broll_credits reports success with empty
  // lists, so a project without clips is no error.
  fs::remove(file());
  EXPECT_EQ(read_credits_file(file()), CreditsFile{});
  const auto absent = broll_credits(project().string());
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->items.empty());
  EXPECT_TRUE(absent->lines.empty());
  EXPECT_EQ(broll_credits("relative").error().message, "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม");
}

TEST(CreditLines, EachWording) {
  // The licence is filled in for every row, so the expected lines show which sources print it: the
  // wikimedia and openverse rows do, the pexels, pixabay and mysource rows do not.
  const auto c = [](std::string provider, MediaKind kind, std::string site, std::string title,
                    std::string license_url, std::string author = "Ann") {
    Credit credit;
    credit.provider = std::move(provider);
    credit.kind = kind;
    credit.site = std::move(site);
    credit.title = std::move(title);
    credit.license = "CC BY-SA 4.0";
    credit.license_url = std::move(license_url);
    credit.author = std::move(author);
    credit.page_url = "https://p/1";
    return credit;
  };
  // A site name takes the place of the provider's own, as "Stock Library" does for pixabay. The
  // title is trimmed before it is quoted, an unknown provider is printed as it stands, and an
  // empty author leaves two spaces in the line.
  const struct {
    Credit credit;
    std::string line;
  } cases[] = {
      {c("pexels", MediaKind::video, "", "", ""), "Video by Ann on Pexels: https://p/1"},
      {c("pixabay", MediaKind::image, "Stock Library", "", ""),
       "Photo by Ann on Stock Library: https://p/1"},
      {c("wikimedia", MediaKind::image, "", "  Sunset ", "https://cc/by-sa"),
       "Photo \"Sunset\" by Ann, CC BY-SA 4.0 (https://cc/by-sa), via Wikimedia Commons: "
       "https://p/1"},
      {c("openverse", MediaKind::image, "", "", ""),
       "Photo by Ann, CC BY-SA 4.0, via Openverse: https://p/1"},
      {c("openverse", MediaKind::image, "Flickr", "", ""),
       "Photo by Ann, CC BY-SA 4.0, via Flickr: https://p/1"},
      {c("mysource", MediaKind::video, "", "", ""), "Video by Ann on mysource: https://p/1"},
      {c("pexels", MediaKind::video, "", "", "", ""), "Video by  on Pexels: https://p/1"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(credit_line(k.credit), k.line);
  }
}

TEST(CreditLines, MadeFromAHitWithTextsCut) {
  BrollResult hit = testing::pexels_clip("1", {});
  hit.author.clear();
  // The letter is one code point of three UTF-8 bytes. 250 of them cut to 200 make 600 bytes, so
  // the limit counts characters and never splits one.
  for (int i = 0; i < 250; ++i) {
    hit.author += "ก";
  }
  hit.site = std::string(100, 's');
  hit.kind = MediaKind::image;
  const Credit made = credit_from_result(hit, "broll/pexels-1.jpg", "broll/m.mp4");
  EXPECT_EQ(made.author.size(), 200u * 3);
  EXPECT_EQ(made.site, std::string(80, 's'));
  EXPECT_EQ(made.kind, MediaKind::image);
  EXPECT_EQ(made.motion_file, "broll/m.mp4");
  EXPECT_GT(made.downloaded_at, 1'700'000'000u);
}

}  // namespace
}  // namespace zorvik::broll
