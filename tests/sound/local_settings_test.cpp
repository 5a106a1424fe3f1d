// The user's sound folders and corrections: the file read leniently, the settings saved after
// their rules, and the path key.
#include "sound/local_settings.hpp"
#include "core/record.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

using nlohmann::json;

// Drives the settings functions against one real file, sfx-local.json in the test's data folder.
// Some tests write text straight into that file and read it with sfx_local_get; others turn JSON
// into settings with settings_of and hand them to sfx_local_set. compact gives the settings as one
// line of text, so whole values compare at once. The refusal tests first put known content in the
// file.
class LocalSettings : public zorvik::testing::StoreTest {
 protected:
  std::filesystem::path file() const { return data_dir() / "sfx-local.json"; }
  static std::string compact(const LocalSfxSettings& settings) {
    return core::record::write_text(settings);
  }
  // The JSON must already have the right field types, because value() is taken without a check.
  // Rules about content, such as full paths and limits, are left for sfx_local_set to apply.
  static LocalSfxSettings settings_of(const json& value) {
    return core::record::read<LocalSfxSettings>(value).value();
  }
};

TEST(PathKeys, SlashesWhiteSpaceAndDotSegmentsButNotCase) {
  EXPECT_EQ(to_forward_slashes("  D:\\Sounds\\boom.wav \n"), "D:/Sounds/boom.wav");
  EXPECT_EQ(to_forward_slashes("D:/./Sounds"), "D:/Sounds");
  // The first "/./" becomes "/", and the search goes on behind it with "./b", which no longer
  // holds a match. A second call would therefore give a different key, "a/b".
  EXPECT_EQ(to_forward_slashes("a/././b"), "a/./b");  // one pass
  EXPECT_NE(to_forward_slashes("D:\\Sounds"), to_forward_slashes("d:/sounds"));
}

TEST_F(LocalSettings, AMissingOrBrokenFileReadsAsTheDefaults) {
  const std::string defaults = R"({"folders":[],"overrides":{},"aiVoice":false})";
  EXPECT_EQ(compact(sfx_local_get().value()), defaults);
  // Each text fails in its own way: not an object, a field of the wrong type, no JSON, a repeated
  // key. One bad field costs the whole file, so nothing is kept from the readable rest.
  for (const char* text : {"[1,2]", R"({"folders":"/a"})", "not json",
                           R"({"aiVoice":true,"aiVoice":false})", R"({"overrides":[]})"}) {
    write(file(), text);
    EXPECT_EQ(compact(sfx_local_get().value()), defaults) << text;
  }
  // An unknown member does no harm, and fields that are absent take their defaults.
  write(file(), R"({"aiVoice":true,"other":1})");
  EXPECT_EQ(compact(sfx_local_get().value()), R"({"folders":[],"overrides":{},"aiVoice":true})");
}

TEST_F(LocalSettings, SavingNormalisesAndWritesTheFileIndented) {
  json overrides = json::object();
  overrides["b"] = {{"category", "ui"}};
  overrides["a"] = {{"voice", true}};
  // A key of white space alone is dropped, but the next one keeps its outer spaces: override keys
  // are not trimmed as folders are.
  overrides["  "] = {{"voice", true}};
  overrides[" /s/x.wav "] = {{"explicit", true}};
  // Only objects survive as overrides, so this text, the list and the null all go.
  overrides["text"] = "ui";
  overrides["list"] = json::array();
  overrides["null"] = nullptr;
  // Compact text of exactly 399 bytes, and one of 400.
  overrides["fits"] = {{"k", std::string(391, 'x')}};
  // The wrapping {"k":""} takes 8 bytes, so 391 letters make 399 and 392 make 400. The entry is
  // dropped from 400 on.
  overrides["long"] = {{"k", std::string(392, 'x')}};
  ASSERT_EQ(overrides["fits"].dump().size(), 399u);
  const auto saved = sfx_local_set(settings_of(
      {{"folders", {"  /media/Sounds  ", "/media/./Sounds", "", "/home/a/Sounds", "/media/Sounds"}},
       {"overrides", overrides}}));
  ASSERT_TRUE(saved) << saved.error().message;
  // Five entries become two: three are the same path once trimmed and cleaned, and the empty one
  // goes. The first appearance sets the order.
  EXPECT_EQ(saved->folders, (std::vector<std::string>{"/media/Sounds", "/home/a/Sounds"}));
  std::vector<std::string> keys;
  for (const auto& [key, value] : saved->overrides) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{" /s/x.wav ", "a", "b", "fits"}));
  EXPECT_FALSE(saved->ai_voice);

  const std::string text = read(file());
  EXPECT_TRUE(text.starts_with("{\n  \"folders\": [\n    \"/media/Sounds\","));
  EXPECT_FALSE(text.ends_with("\n"));
  EXPECT_EQ(compact(sfx_local_get().value()), compact(*saved));
}

TEST_F(LocalSettings, FoldersThatAreNotFullPathsAreRefusedAndLeaveTheFile) {
  // Written without indentation, so even a save of the same folder would change the text and be
  // noticed below.
  write(file(), R"({"folders":["/home/a/Sounds"]})");
  const std::string before = read(file());
  using namespace std::string_literals;
  // The s suffix keeps the whole length of the last entry. As a plain C string it would end at the
  // zero byte and read as "/home/a", a full path.
  for (const std::string& folder : {"../.."s, "Sounds"s, "."s, "D:\\Sounds"s, "/home/a\0/etc"s}) {
    // A good folder stands before the bad one: a single bad entry refuses the whole save.
    const auto refused = sfx_local_set(settings_of({{"folders", {"/home/a/Sounds", folder}}}));
    ASSERT_FALSE(refused) << folder;
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "ต้องระบุโฟลเดอร์เสียงเป็น path เต็ม");
  }
  EXPECT_EQ(read(file()), before);
}

TEST_F(LocalSettings, TheLimitsRefuseAndLeaveTheFile) {
  write(file(), R"({"aiVoice":true})");
  json folders = json::array();
  for (int i = 0; i < 20; ++i) {
    folders.push_back("/s/" + std::to_string(i));
  }
  // Becomes "/s/0", which is already listed. The limit counts folders after cleaning and removing
  // repeats, so 22 entries pass as 20.
  folders.push_back("\\s\\0");
  folders.push_back("/s/./1");  // two other ways of writing earlier ones: 20 remain
  const auto twenty = sfx_local_set(settings_of({{"folders", folders}}));
  ASSERT_TRUE(twenty);
  EXPECT_EQ(twenty->folders.size(), 20u);
  folders.push_back("/s/20");
  const auto too_many = sfx_local_set(settings_of({{"folders", folders}}));
  ASSERT_FALSE(too_many);
  EXPECT_STREQ(too_many.error().code, "invalid_request");
  EXPECT_EQ(too_many.error().message, "เพิ่มโฟลเดอร์เสียงได้สูงสุด 20 โฟลเดอร์");

  json overrides = json::object();
  // Here the limit counts entries as they arrive. All 6000 are text and will be dropped, yet one
  // more is refused although nothing of it would be saved.
  for (int i = 0; i < 6000; ++i) {
    overrides["k" + std::to_string(i)] = "dropped";
  }
  const auto all_dropped = sfx_local_set(settings_of({{"overrides", overrides}}));
  ASSERT_TRUE(all_dropped);
  EXPECT_TRUE(all_dropped->overrides.empty());
  const std::string before = read(file());
  overrides["k6000"] = "dropped";
  const auto refused = sfx_local_set(settings_of({{"overrides", overrides}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "การแก้หมวดเสียงมีมากเกินไป");
  EXPECT_EQ(read(file()), before);
}

}  // namespace
}  // namespace zorvik::sound
