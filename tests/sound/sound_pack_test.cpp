// The built-in sound pack: its manifest's rules, its listing and the resolution of sound
// references. The pack's folder is set once per process; CTest runs each test in its own.
#include "sound/sound_pack.hpp"
#include "core/record.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A valid manifest entry with `changes` laid over it, so each case below shows just the member it
// alters. A null is not removed here: it stays in the JSON as a null for the manifest reader to
// deal with.
json entry(std::string id, std::string file, json changes = json::object()) {
  json out = {{"id", std::move(id)},
              {"file", std::move(file)},
              {"name", {{"th", "วูบ"}, {"en", "Whoosh"}}},
              {"category", "transition"},
              {"license", "CC0"},
              {"source", "studio"},
              {"durationSec", 0.5}};
  // update() replaces whole top-level members, so a changed "name" has to bring both of its
  // languages.
  out.update(changes);
  return out;
}

// resources() is the folder handed to record_builtin_sound_pack, and pack() is the "sfx" folder
// inside it, where the manifest and the sounds are looked for.
class SoundPack : public zorvik::testing::StoreTest {
 protected:
  fs::path resources() const { return temp() / "resources"; }
  fs::path pack() const { return resources() / "sfx"; }
  void write_manifest(const json& manifest) { write(pack() / "manifest.json", manifest.dump()); }
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    // Reads the manifest from the given folder and needs no recorded pack, so a test can rewrite
    // the file and read it again.
    for (const auto& e : sfx_read_manifest(pack())) {
      out.push_back(e.id);
    }
    return out;
  }
};

TEST_F(SoundPack, TheManifestKeepsValidEntriesInOrder) {
  // A bad value costs only its own entry. Ids refuse capitals, underscores and 65 characters; file
  // names refuse both kinds of slash, a leading dot, the manifest's own name and an empty string.
  // The category must match in case, and a blank licence or blank Thai name also drops the entry.
  write_manifest(
      {{"version", 1},
       {"sounds",
        {entry("whoosh", "whoosh.wav"), entry("pop-2", "pop.wav"),
         entry("whoosh", "other.wav"),  // the first of an id wins
         entry("Upper", "u.wav"), entry("under_score", "u.wav"),
         entry(std::string(65, 'a'), "a.wav"), entry("slash", "a/b.wav"), entry("back", "a\\b.wav"),
         entry("dot", ".hidden.wav"), entry("manifest", "manifest.json"), entry("empty", ""),
         entry("cat", "c.wav", {{"category", "Transition"}}),
         entry("blank-licence", "b.wav", {{"license", " \t"}}),
         entry("blank-name", "b.wav", {{"name", {{"th", " "}, {"en", "x"}}}}),
         entry("no-length", "n.wav", {{"durationSec", nullptr}})}}});
  // A null length is no reason to drop an entry: the duration is optional.
  EXPECT_EQ(ids(), (std::vector<std::string>{"whoosh", "pop-2", "no-length"}));
  EXPECT_EQ(sfx_read_manifest(pack())[0].file, "whoosh.wav");

  // A manifest that is not one leaves the pack empty.
  for (const char* text :
       {R"({"sounds": []})", R"({"version": -1, "sounds": []})",
        R"({"version": 1.5, "sounds": []})", R"({"version": 1, "sounds": [{"id": "a"}]})",
        R"({"version": 1, "sounds": []} x)", "not json"}) {
    // An entry that lacks required members, such as the one with an id alone, spoils the whole
    // manifest, unlike the bad values above.
    write(pack() / "manifest.json", text);
    EXPECT_TRUE(ids().empty()) << text;
  }
}

TEST_F(SoundPack, WithoutAPackNothingIsListedAndPackSoundsAreMissing) {
  EXPECT_FALSE(record_builtin_sound_pack(temp() / "nowhere"));
  // The path exists but is a directory, so a check for mere existence would wrongly accept this
  // pack.
  fs::create_directories(temp() / "folder" / "sfx" / "manifest.json");  // a folder, not a file
  EXPECT_FALSE(record_builtin_sound_pack(temp() / "folder"));
  EXPECT_FALSE(builtin_sfx_dir());
  EXPECT_TRUE(sfx_bundled_list().empty());
  // Spaces around the reference and after the colon are dropped, so the id in the message is
  // "boom".
  const auto missing = sfx_resolve_file(" bundled: boom ");
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message,
            "ไม่พบเสียงมาตรฐานของแอป \"boom\" (แอปรุ่นนี้ไม่มีเสียงนี้ หรือไฟล์ติดตั้งไม่ครบ — "
            "เลือกเสียงใหม่ หรือติดตั้งแอปใหม่)");
  // With no pack to match against, a plain path comes back as given, even though no such file
  // exists.
  EXPECT_EQ(sfx_resolve_file("/a/sfx/boom.wav"), fs::path("/a/sfx/boom.wav"));
}

TEST_F(SoundPack, ListingAndResolution) {
  write_manifest({{"version", 1},
                  {"sounds",
                   {entry("whoosh", "Whoosh.wav"), entry("gone", "gone.wav"),
                    entry("plain", "plain.wav", {{"durationSec", nullptr}})}}});
  // Only two of the three listed files are written. Four bytes are enough, as listing and
  // resolving do not look at whether the content is audio.
  write(pack() / "Whoosh.wav", "RIFF");
  write(pack() / "plain.wav", "RIFF");
  ASSERT_TRUE(record_builtin_sound_pack(resources()));
  write(temp() / "later" / "sfx" / "manifest.json", "{}");
  // A second call reports success because a pack is recorded, but the first folder stays in use.
  EXPECT_TRUE(record_builtin_sound_pack(temp() / "later"));
  EXPECT_EQ(builtin_sfx_dir(), pack());  // recorded once

  const auto listed = core::record::write(sfx_bundled_list());
  ASSERT_EQ(listed.size(), 2u);  // the entry whose file is gone is left out
  const nlohmann::ordered_json whoosh = {
      {"id", "whoosh"},           {"path", (pack() / "Whoosh.wav").string()},
      {"nameTh", "วูบ"},           {"nameEn", "Whoosh"},
      {"category", "transition"}, {"license", "CC0"},
      {"source", "studio"},       {"durationSec", 0.5}};
  // Comparing the dumped text also fixes the order of the members, which ordered_json keeps as
  // written.
  EXPECT_EQ(listed[0].dump(), whoosh.dump());
  // An unknown length is left out of the listing, not written as null.
  EXPECT_FALSE(listed[1].contains("durationSec"));

  const fs::path base = temp() / "project";
  // Only the exact lower-case "bundled:" prefix asks for a pack sound, and its id must match in
  // case. Any other reference is a path, kept with its spaces and joined to the base if there is
  // one. A path to a missing file in a folder named sfx is pointed at the pack's file of the same
  // name, ignoring case; under "sounds", or with a name the pack lacks, it stays as it is.
  const struct {
    std::string reference;
    std::optional<fs::path> base;
    std::optional<fs::path> file;  // none: the not-found error
    std::string missing_id = {};
  } cases[] = {
      {"bundled:whoosh", std::nullopt, pack() / "Whoosh.wav"},
      {" \tbundled:  whoosh \n", std::nullopt, pack() / "Whoosh.wav"},
      {"bundled:Whoosh", std::nullopt, std::nullopt, "Whoosh"},
      {"bundled:", std::nullopt, std::nullopt, ""},
      {"bundled:gone", std::nullopt, std::nullopt, "gone"},
      {"bundled:nothing", std::nullopt, std::nullopt, "nothing"},
      {"Bundled:whoosh", base, base / "Bundled:whoosh"},
      {"/old/install/SFX/WHOOSH.WAV", std::nullopt, pack() / "Whoosh.wav"},
      {"/old/install/sounds/whoosh.wav", std::nullopt, fs::path("/old/install/sounds/whoosh.wav")},
      {"/old/install/sfx/unknown.wav", std::nullopt, fs::path("/old/install/sfx/unknown.wav")},
      {" clip.wav ", base, base / " clip.wav "},
      {" clip.wav ", std::nullopt, fs::path(" clip.wav ")},
  };
  for (const auto& c : cases) {
    const auto resolved = sfx_resolve_file(c.reference, c.base);
    if (c.file) {
      ASSERT_TRUE(resolved) << c.reference;
      EXPECT_EQ(*resolved, *c.file) << c.reference;
    } else {
      ASSERT_FALSE(resolved) << c.reference;
      EXPECT_STREQ(resolved.error().code, "not_found");
      // The quotes are part of the search, so the id has to be exact: for "bundled:" the message
      // must hold an empty pair of quotes.
      EXPECT_NE(resolved.error().message.find("\"" + c.missing_id + "\""), std::string::npos)
          << resolved.error().message;
    }
  }
  // A file that is there under the pack's name is the file itself.
  write(temp() / "old" / "sfx" / "whoosh.wav", "RIFF");
  // The pack has a whoosh too, but it stands in only for files that are missing.
  EXPECT_EQ(sfx_resolve_file((temp() / "old" / "sfx" / "whoosh.wav").string()),
            temp() / "old" / "sfx" / "whoosh.wav");
}

}  // namespace
}  // namespace zorvik::sound
