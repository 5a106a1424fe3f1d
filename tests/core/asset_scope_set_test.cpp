// The asset scheme's gate: a request path is resolved before the scope is asked, so "..",
// links and non-files never slip through, and what was checked is what is opened, even while
// names inside an allowed folder are swapped for links or pipes.
#include "core/asset_scope_set.hpp"

#include "core/beneath.hpp"
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;
namespace fs = std::filesystem;

void write(const fs::path& path, std::string_view text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetScope, ResolvesBeforeItChecks) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  write(root / "music" / "song.mp3");
  write(root / "music" / "deeper" / "hidden.mp3");
  write(root / "project" / "media" / "clip.mp4");
  write(root / "single" / "poster.png");
  write(root / "single" / "other.png");
  write(root / "secret" / "key.txt");
  fs::create_directory_symlink(root / "secret", root / "music" / "escape");
  fs::create_symlink(root / "secret" / "key.txt", root / "music" / "link.mp3");
  fs::create_symlink(root / "music" / "song.mp3", root / "outside-link.mp3");
  fs::create_directories(root / "music" / "folder.mp3");

  AssetScopeSet scope;
  scope.allow_directory(root / "music", DirectoryScope::entries);
  scope.allow_directory(root / "project", DirectoryScope::recursive);
  scope.allow_file(root / "single" / "poster.png");

  struct Case {
    fs::path path;
    std::optional<AssetRefusal> refusal;
  };
  const Case cases[] = {
      {root / "music" / "song.mp3", std::nullopt},
      {root / "project" / "media" / "clip.mp4", std::nullopt},
      {root / "single" / "poster.png", std::nullopt},
      // A link from outside to an allowed file is the allowed file.
      {root / "outside-link.mp3", std::nullopt},
      {root / "music" / "deeper" / "hidden.mp3", AssetRefusal::forbidden},
      {root / "single" / "other.png", AssetRefusal::forbidden},
      {root / "secret" / "key.txt", AssetRefusal::forbidden},
      {root / "music" / "escape" / "key.txt", AssetRefusal::forbidden},
      {root / "music" / "link.mp3", AssetRefusal::forbidden},
      {root / "music" / ".." / "secret" / "key.txt", AssetRefusal::bad_path},
      {root / "music" / "missing.mp3", AssetRefusal::not_found},
      {root / "music" / "folder.mp3", AssetRefusal::not_found},
      {"music/song.mp3", AssetRefusal::bad_path},
  };
  for (const auto& c : cases) {
    const auto opened = scope.open(c.path.string());
    if (c.refusal) {
      ASSERT_FALSE(opened.has_value()) << c.path;
      EXPECT_EQ(opened.error(), *c.refusal) << c.path;
    } else {
      ASSERT_TRUE(opened.has_value()) << c.path;
      EXPECT_TRUE(fs::equivalent(opened->path, c.path)) << c.path;
      EXPECT_EQ(read_open_file(opened->fd.get(), 100), "x") << c.path;
      EXPECT_EQ(opened->size, 1u) << c.path;
    }
  }
}

TEST(AssetScope, AFolderAllowedBeforeItExists) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  AssetScopeSet scope;
  scope.allow_directory(root / "sfx", DirectoryScope::entries);
  write(root / "sfx" / "pop.wav");
  EXPECT_TRUE(scope.open((root / "sfx" / "pop.wav").string()).has_value());
}

// What was allowed is the file or folder a path led to at that moment: a link re-pointed later
// opens nothing new.
TEST(AssetScope, AnAllowedLinkKeepsTheTargetItHadWhenAllowed) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  write(root / "first" / "clip.mp4", "first");
  write(root / "second" / "clip.mp4", "second");
  fs::create_symlink(root / "first" / "clip.mp4", root / "clip-link.mp4");
  fs::create_directory_symlink(root / "first", root / "folder-link");

  AssetScopeSet scope;
  scope.allow_file(root / "clip-link.mp4");
  scope.allow_directory(root / "folder-link", DirectoryScope::entries);

  fs::remove(root / "clip-link.mp4");
  fs::remove(root / "folder-link");
  fs::create_symlink(root / "second" / "clip.mp4", root / "clip-link.mp4");
  fs::create_directory_symlink(root / "second", root / "folder-link");

  for (const auto& path :
       {root / "clip-link.mp4", root / "folder-link" / "clip.mp4", root / "second" / "clip.mp4"}) {
    const auto opened = scope.open(path.string());
    ASSERT_FALSE(opened.has_value()) << path << " served " << opened->path;
    EXPECT_EQ(opened.error(), AssetRefusal::forbidden) << path;
  }
  const auto first = scope.open((root / "first" / "clip.mp4").string());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->path, root / "first" / "clip.mp4");
}

// Swaps `name` in an allowed folder between a file of its own and a link to a file outside the
// scope, by renames (each atomic), while the reader asks for `name` for `run_for`. Not one byte
// of the outside file may be served, and the file itself must be served on the way (else the
// run proved nothing).
void race_link_swaps(std::chrono::seconds run_for) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  const std::string inside = "inside-file-bytes";
  const std::string outside = "outside-secret-bytes";
  write(root / "outside" / "secret.txt", outside);
  write(root / "media" / "clip.mp4", inside);
  AssetScopeSet scope;
  scope.allow_directory(root / "media", DirectoryScope::recursive);

  std::atomic<bool> stop{false};
  std::atomic<long> swaps{0};
  std::thread swapper([&] {
    const auto target = root / "media" / "clip.mp4";
    const auto file = root / "media" / ".file";
    const auto link = root / "media" / ".link";
    std::error_code ignored;
    while (!stop.load()) {
      write(file, inside);
      fs::create_symlink(root / "outside" / "secret.txt", link, ignored);
      std::rename(file.c_str(), target.c_str());
      std::rename(link.c_str(), target.c_str());
      swaps.fetch_add(1);
    }
  });
  long served = 0;
  long leaked = 0;
  long refused = 0;
  const auto end = std::chrono::steady_clock::now() + run_for;
  while (std::chrono::steady_clock::now() < end || served == 0 || refused == 0) {
    auto opened = scope.open((root / "media" / "clip.mp4").string());
    if (!opened) {
      ++refused;
      continue;
    }
    const auto bytes = read_open_file(opened->fd.get(), 1024);
    ASSERT_TRUE(bytes.has_value());
    if (*bytes == outside) {
      ++leaked;
    } else {
      EXPECT_EQ(*bytes, inside);
      ++served;
    }
  }
  stop.store(true);
  swapper.join();
  EXPECT_EQ(leaked, 0) << served << " served, " << refused << " refused, " << swaps.load()
                       << " swaps";
}

TEST(AssetScope, ALinkSwappedInAfterTheCheckIsNeverServed) {
  race_link_swaps(std::chrono::seconds(10));
}

// The same where the kernel has no openat2: the walk follows no link either.
TEST(AssetScope, ALinkSwappedInIsNeverServedByTheWalkWithoutOpenat2) {
  use_nofollow_walk_for_testing(true);
  race_link_swaps(std::chrono::seconds(3));
  use_nofollow_walk_for_testing(false);
}

// A named pipe in an allowed folder, whether there before the request or swapped in, is refused
// at once: its open does not wait for a writer.
TEST(AssetScope, APipeIsRefusedWithoutWaiting) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  write(root / "media" / "clip.mp4");
  ASSERT_EQ(::mkfifo((root / "media" / "pipe.mp4").c_str(), 0600), 0);
  AssetScopeSet scope;
  scope.allow_directory(root / "media", DirectoryScope::entries);
  // Were the open to block, the test would hang here and fail by its time-out.
  const auto pipe = scope.open((root / "media" / "pipe.mp4").string());
  ASSERT_FALSE(pipe.has_value());
  EXPECT_EQ(pipe.error(), AssetRefusal::not_found);
  fs::rename(root / "media" / "pipe.mp4", root / "media" / "clip.mp4");
  const auto swapped = scope.open((root / "media" / "clip.mp4").string());
  ASSERT_FALSE(swapped.has_value());
  EXPECT_EQ(swapped.error(), AssetRefusal::not_found);
}

}  // namespace
}  // namespace zorvik::core
