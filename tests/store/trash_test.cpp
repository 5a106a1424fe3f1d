// The clean-up: the trash folder and orphan project folders, measured and emptied.
#include "store/trash.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string_view>

namespace zorvik::store {
namespace {

namespace fs = std::filesystem;

// Builds small trees of files under the temporary data folder, runs the clean-up over them and
// compares its report with what is left on disk. Sizes come from the length of the strings
// written, so each expected byte total is a sum of those lengths. store_trash_info measures
// without removing and store_empty_trash removes; both take the ids the page knows and answer with
// the same record. The base fixture gives each test its own home, so the trash and the default
// projects root start out missing.
class TrashTest : public testing::StoreTest {
 protected:
  fs::path trash() const { return data_dir() / "trash"; }
};

TEST_F(TrashTest, AnOrphanIsCountedUnlessThePageKnowsIt) {
  write(default_root() / "p-new" / "media" / "h1" / "poster.jpg", "12345");
  write(default_root() / "saved" / "project.json", "{}");
  write(default_root() / "not an id" / "x.bin", "123");
  write(default_root() / "loose.bin", "123");
  write(trash() / "old" / "a.bin", "12");

  // With no ids to keep, 5 bytes of "p-new" and 2 of "old" make 7 in two entries. "saved" is left
  // out because it holds a project.json. The folder whose name is no id and the loose file are
  // passed over without a mention in `kept`.
  const auto all = store_trash_info({});
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(core::record::write(*all).dump(),
            R"({"bytes":7,"entries":2,"freedBytes":0,"leftovers":[],"kept":[]})");

  const std::vector<std::string> keep = {"p-new"};
  const auto kept = store_trash_info(keep);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->entries, 1u);
  EXPECT_EQ(kept->bytes, 2u);
}

TEST_F(TrashTest, EmptyingRemovesEverythingAndThenTheEmptyTrashFolder) {
  write(trash() / "old-project" / "render" / "a.mp4", "1234");
  write(trash() / "stray.bin", "12");
  write(default_root() / "draft" / "media" / "h1" / "source.json", "123");
  // A leftover temporary of a project.json write counts as the program's own, so it must not hold
  // the draft back as a folder with foreign files.
  write(default_root() / "draft" / ".project.json.4242.1700000000000000000.tmp", "1");
  fs::create_directories(default_root() / "empty-draft");
  write(default_root() / "kept" / "media" / "x.bin", "1");

  const std::vector<std::string> keep = {"kept"};
  const auto emptied = store_empty_trash(keep);
  ASSERT_TRUE(emptied) << emptied.error();
  // Freed bytes are 4 + 2 from the trash and 3 + 1 from "draft", 10 in all; "empty-draft" adds
  // nothing to the sum but still has to go.
  EXPECT_EQ(core::record::write(*emptied).dump(),
            R"({"bytes":0,"entries":0,"freedBytes":10,"leftovers":[],"kept":[]})");
  EXPECT_FALSE(fs::exists(trash()));
  EXPECT_EQ(names_in(default_root()), std::vector<std::string>{"kept"});

  // The trash folder is gone by now, and measuring must still succeed with zeros.
  const auto after = store_trash_info(keep);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->bytes, 0u);
  EXPECT_EQ(after->entries, 0u);
}

// A custom projects root may hold the user's own folders with names like project ids: one that
// holds anything the program does not write, at any depth, is neither counted nor removed but
// named with why, and so is a link in the trash or the root. What is counted is what goes.
TEST_F(TrashTest, OnlyWhatIsWhollyTheProgramsIsCountedAndRemoved) {
  const auto footage = default_root() / "footage";
  write(footage / "media" / "y.mp4", "user's clip");  // our folder names, the user's file below
  const auto camera = default_root() / "Camera";
  write(camera / "holiday.jpg", "photo");
  write(camera / "media" / "x.bin", "1");
  write(default_root() / "odd" / "media", "a file where the program makes a folder");
  write(default_root() / "deep" / "media" / "h1" / "own" / "x.bin", "a folder we never make");
  write(default_root() / "draft" / "media" / "h1" / "poster.jpg", "12345");
  write(default_root() / "draft" / "render" / "thumbs" / "t.jpg", "12");
  // Four bytes behind both links: following either one would raise the byte total above 7 or lose
  // this file.
  write(temp() / "elsewhere" / "keep.bin", "keep");
  fs::create_directories(trash());
  fs::create_directory_symlink(temp() / "elsewhere", trash() / "link");
  fs::create_directory_symlink(temp() / "elsewhere", default_root() / "linked");

  const auto kept_json = [&](const TrashInfo& info) {
    auto kept = core::record::write(info)["kept"];
    std::sort(kept.begin(), kept.end());  // the projects root lists in no fixed order
    return kept;
  };
  const auto entry = [](const fs::path& path, std::string_view reason) {
    return nlohmann::json{{"path", path.string()}, {"reason", reason}};
  };
  auto expected_kept = nlohmann::json::array({
      entry(camera, "มีไฟล์ที่ไม่ใช่ของแอป"),
      entry(default_root() / "deep", "มีไฟล์ที่ไม่ใช่ของแอป"),
      entry(footage, "มีไฟล์ที่ไม่ใช่ของแอป"),
      entry(default_root() / "linked", "เป็นทางลัด (symlink) ไปที่อื่น"),
      entry(default_root() / "odd", "มีไฟล์ที่ไม่ใช่ของแอป"),
      entry(trash() / "link", "เป็นทางลัด (symlink) ไปที่อื่น"),
  });
  std::sort(expected_kept.begin(), expected_kept.end());

  const auto offered = store_trash_info({});
  ASSERT_TRUE(offered) << offered.error();
  // Only "draft" qualifies, 5 + 2 bytes; folders that are kept add to neither figure.
  EXPECT_EQ(offered->entries, 1u);
  EXPECT_EQ(offered->bytes, 7u);
  EXPECT_EQ(kept_json(*offered), expected_kept);

  const auto emptied = store_empty_trash({});
  ASSERT_TRUE(emptied) << emptied.error();
  EXPECT_EQ(emptied->freed_bytes, offered->bytes);
  EXPECT_EQ(emptied->leftovers, std::vector<std::string>{});
  EXPECT_EQ(emptied->entries, 0u);
  EXPECT_EQ(kept_json(*emptied), expected_kept);
  EXPECT_FALSE(fs::exists(default_root() / "draft"));
  EXPECT_TRUE(fs::exists(footage / "media" / "y.mp4"));
  EXPECT_TRUE(fs::exists(camera / "media" / "x.bin"));
  EXPECT_TRUE(fs::exists(default_root() / "odd" / "media"));
  EXPECT_TRUE(fs::exists(default_root() / "deep" / "media" / "h1" / "own" / "x.bin"));
  // Asks about the link itself, since fs::exists follows it and would answer for the target.
  EXPECT_TRUE(fs::is_symlink(trash() / "link"));
  EXPECT_TRUE(fs::exists(temp() / "elsewhere" / "keep.bin"));
}

}  // namespace
}  // namespace zorvik::store
