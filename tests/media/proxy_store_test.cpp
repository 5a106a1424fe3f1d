// Finding, counting, evicting and clearing proxies across project folders (files made by the
// test; sizes are sparse).
#include "media/proxy_store.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

class ProxyStoreTest : public ::testing::Test {
 protected:
  // A source folder of `project` with its record.
  fs::path source(const std::string& project, const std::string& id) {
    const fs::path folder = root() / project / "media" / id;
    fs::create_directories(folder);
    std::ofstream(root() / project / "project.json") << "{}";
    std::ofstream(folder / "source.json") << "{}";
    return folder;
  }

  // A tier's video of `size` bytes and, unless `last_use` is none, its record.
  void proxy(const fs::path& folder, ProxyTier tier, std::uint64_t size,
             std::optional<std::uint64_t> last_use) {
    const fs::path video = folder / proxy_file_names(tier).video;
    std::ofstream(video).close();
    fs::resize_file(video, size);
    if (last_use) {
      ProxyMeta meta;
      meta.key = "k";
      meta.size = size;
      meta.created_at = *last_use;
      meta.used_at = 0;
      ASSERT_TRUE(write_proxy_meta(folder, tier, meta));
    }
  }

  const fs::path& root() const { return temp_.path(); }

  zorvik::testing::ScopedTempFolder temp_;
};

constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;

TEST_F(ProxyStoreTest, UsageCountsEveryFinishedVideoOfImportedSources) {
  EXPECT_TRUE(list_proxies(root() / "missing").empty());
  const auto a = source("p1", "aa");
  proxy(a, ProxyTier::full, 300, 10);
  proxy(a, ProxyTier::quick, 40, std::nullopt);  // no record: counted by its file time
  std::ofstream(a / "proxy.part.mp4") << "encoding";
  const auto b = source("p2", "bb");
  std::ofstream(b / "proxy360.json") << "{}";  // a record without its video
  // A proxy-named file in a folder that is no imported source is the user's own.
  fs::create_directories(root() / "p3" / "media" / "cc");
  std::ofstream(root() / "p3" / "media" / "cc" / "proxy.mp4") << "mine";
  // A folder of the root without the store's document is the user's, and a link to a folder
  // elsewhere is no project: neither is walked. Links inside a project (its media folder, a
  // source) are not walked either.
  fs::create_directories(root() / "mine" / "media" / "ff");
  std::ofstream(root() / "mine" / "media" / "ff" / "source.json") << "{}";
  std::ofstream(root() / "mine" / "media" / "ff" / "proxy.mp4") << "the user's";
  const zorvik::testing::ScopedTempFolder elsewhere;
  const auto linked = elsewhere.path() / "project";
  fs::create_directories(linked / "media" / "dd");
  std::ofstream(linked / "project.json") << "{}";
  std::ofstream(linked / "media" / "dd" / "source.json") << "{}";
  std::ofstream(linked / "media" / "dd" / "proxy.mp4") << "theirs";
  fs::create_directory_symlink(linked, root() / "p4");
  fs::create_directory_symlink(linked, root() / "p5");
  fs::create_directories(elsewhere.path() / "other" / "media" / "ee");
  std::ofstream(elsewhere.path() / "other" / "media" / "ee" / "source.json") << "{}";
  std::ofstream(elsewhere.path() / "other" / "media" / "ee" / "proxy.mp4") << "not ours";
  fs::create_directories(root() / "p6");
  std::ofstream(root() / "p6" / "project.json") << "{}";
  fs::create_directory_symlink(elsewhere.path() / "other" / "media", root() / "p6" / "media");
  fs::create_directories(root() / "p7" / "media");
  std::ofstream(root() / "p7" / "project.json") << "{}";
  fs::create_directory_symlink(elsewhere.path() / "other" / "media" / "ee",
                               root() / "p7" / "media" / "ee");

  const auto entries = list_proxies(root());
  ASSERT_EQ(entries.size(), 2u);
  const auto usage = proxy_usage(root());
  EXPECT_EQ(usage.files, 2u);
  EXPECT_EQ(usage.bytes, 340u);
  const auto quick = std::find_if(entries.begin(), entries.end(),
                                  [](const ProxyEntry& e) { return e.tier == ProxyTier::quick; });
  EXPECT_GT(quick->last_use, 1'000'000'000'000u);

  const auto cleared = clear_proxies(root());
  EXPECT_EQ(cleared.files, 2u);
  EXPECT_EQ(cleared.bytes, 340u);
  for (const char* name : {"proxy.mp4", "proxy.json", "proxy360.mp4"}) {
    EXPECT_FALSE(fs::exists(a / name)) << name;
  }
  EXPECT_TRUE(fs::exists(a / "proxy.part.mp4"));
  EXPECT_TRUE(fs::exists(b / "proxy360.json"));
  EXPECT_TRUE(fs::exists(root() / "p3" / "media" / "cc" / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(linked / "media" / "dd" / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(root() / "mine" / "media" / "ff" / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(elsewhere.path() / "other" / "media" / "ee" / "proxy.mp4"));
}

TEST_F(ProxyStoreTest, EvictionRemovesTheLeastRecentlyUsedButNeverTheCurrentSource) {
  const auto oldest = source("p1", "a1");
  const auto current = source("p1", "a2");
  const auto middle = source("p2", "b1");
  const auto stray = root() / "p2" / "media" / "b2";
  fs::create_directories(stray);
  std::ofstream(stray / "proxy.mp4").close();
  fs::resize_file(stray / "proxy.mp4", 4 * kGiB);
  proxy(oldest, ProxyTier::full, 2 * kGiB, 100);
  proxy(current, ProxyTier::full, 2 * kGiB, 300);
  proxy(middle, ProxyTier::full, 2 * kGiB, 200);

  // 6 GiB over a 5 GiB cap: the oldest goes and that is enough.
  evict_proxies(root(), current);
  EXPECT_FALSE(fs::exists(oldest / "proxy.mp4"));
  EXPECT_FALSE(fs::exists(oldest / "proxy.json"));
  EXPECT_TRUE(fs::exists(middle / "proxy.mp4"));

  // A smaller cap: the next oldest goes; the current source stays even above the cap.
  evict_proxies(root(), current, kGiB);
  EXPECT_FALSE(fs::exists(middle / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(current / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(stray / "proxy.mp4"));
}

// A project folder that is a link is no project of the root: its proxies are neither counted
// against the cap nor evicted (no command works in one, so it never gains one of this program's).
TEST_F(ProxyStoreTest, ALinkedProjectIsNotWalked) {
  const zorvik::testing::ScopedTempFolder elsewhere;
  const auto target = elsewhere.path() / "project";
  fs::create_directories(target);
  fs::create_directory_symlink(target, root() / "linked");
  const auto linked = source("linked", "a1");
  const auto other = source("p2", "b1");
  proxy(linked, ProxyTier::full, 3, 100);
  proxy(other, ProxyTier::full, 3, 200);

  evict_proxies(root(), other, 1);
  EXPECT_TRUE(fs::exists(linked / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(other / "proxy.mp4")) << "the current source stays";
  EXPECT_EQ(proxy_usage(root()).files, 1u);
}

TEST_F(ProxyStoreTest, EqualLastUsesAreEvictedInWalkOrder) {
  const auto a = source("p1", "a1");
  proxy(a, ProxyTier::full, 3, 50);
  proxy(a, ProxyTier::quick, 3, 50);
  evict_proxies(root(), root() / "p1" / "media" / "other", 4);
  // The full tier is walked first.
  EXPECT_FALSE(fs::exists(a / "proxy.mp4"));
  EXPECT_TRUE(fs::exists(a / "proxy360.mp4"));
  EXPECT_EQ(core::record::write(proxy_usage(root())).dump(),
            R"({"files":1,"bytes":3,"capBytes":5368709120})");
}

}  // namespace
}  // namespace zorvik::media
