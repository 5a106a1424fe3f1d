// The clean-up: the trash folder and orphan project folders, measured and emptied.
#include "store/trash.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::store {
namespace {

namespace fs = std::filesystem;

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

  const auto all = store_trash_info({});
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(core::record::write(*all).dump(),
            R"({"bytes":7,"entries":2,"freedBytes":0,"leftovers":[]})");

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
  write(default_root() / "draft" / ".project.json.4242.1700000000000000000.tmp", "1");
  fs::create_directories(default_root() / "empty-draft");
  write(default_root() / "kept" / "media" / "x.bin", "1");

  const std::vector<std::string> keep = {"kept"};
  const auto emptied = store_empty_trash(keep);
  ASSERT_TRUE(emptied) << emptied.error();
  EXPECT_EQ(core::record::write(*emptied).dump(),
            R"({"bytes":0,"entries":0,"freedBytes":10,"leftovers":[]})");
  EXPECT_FALSE(fs::exists(trash()));
  EXPECT_EQ(names_in(default_root()), std::vector<std::string>{"kept"});

  const auto after = store_trash_info(keep);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->bytes, 0u);
  EXPECT_EQ(after->entries, 0u);
}

// A custom projects root may hold the user's own folders with names like project ids: one that
// holds anything the program does not write is reported and left whole. A link in the trash is
// refused and stays.
TEST_F(TrashTest, ForeignFoldersAndLinksAreReportedNotRemoved) {
  const auto camera = default_root() / "Camera";
  write(camera / "holiday.jpg", "photo");
  write(camera / "media" / "x.bin", "1");
  write(default_root() / "odd" / "media", "a file where the program makes a folder");
  write(temp() / "elsewhere" / "keep.bin", "keep");
  fs::create_directories(trash());
  fs::create_directory_symlink(temp() / "elsewhere", trash() / "link");

  const auto emptied = store_empty_trash({});
  ASSERT_TRUE(emptied) << emptied.error();
  auto leftovers = emptied->leftovers;
  std::ranges::sort(leftovers);  // the projects root lists in no fixed order
  EXPECT_EQ(leftovers,
            (std::vector<std::string>{
                (camera / "holiday.jpg").string(), (default_root() / "odd" / "media").string(),
                "ไม่ลบ: " + (trash() / "link").string() + " เป็นทางลัด (symlink) ไปที่อื่น"}));
  EXPECT_EQ(emptied->freed_bytes, 0u);
  EXPECT_EQ(emptied->entries, 3u);
  EXPECT_TRUE(fs::exists(camera / "media" / "x.bin"));
  EXPECT_TRUE(fs::exists(default_root() / "odd" / "media"));
  EXPECT_TRUE(fs::is_symlink(trash() / "link"));
  EXPECT_TRUE(fs::exists(temp() / "elsewhere" / "keep.bin"));
}

}  // namespace
}  // namespace zorvik::store
