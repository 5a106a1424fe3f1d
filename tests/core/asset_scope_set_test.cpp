// The asset scheme's gate: a request path is resolved before the scope is asked, so "..",
// links and non-files never slip through, and byte ranges are read the way media players ask.
#include "core/asset_scope_set.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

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
    const auto resolved = scope.resolve(c.path.string());
    if (c.refusal) {
      ASSERT_FALSE(resolved.has_value()) << c.path;
      EXPECT_EQ(resolved.error(), *c.refusal) << c.path;
    } else {
      ASSERT_TRUE(resolved.has_value()) << c.path;
      EXPECT_TRUE(fs::equivalent(*resolved, c.path)) << c.path;
    }
  }
}

TEST(AssetScope, AFolderAllowedBeforeItExists) {
  ScopedTempFolder temp;
  const auto root = fs::canonical(temp.path());
  AssetScopeSet scope;
  scope.allow_directory(root / "sfx", DirectoryScope::entries);
  write(root / "sfx" / "pop.wav");
  EXPECT_TRUE(scope.resolve((root / "sfx" / "pop.wav").string()).has_value());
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
    const auto resolved = scope.resolve(path.string());
    ASSERT_FALSE(resolved.has_value()) << path << " served " << *resolved;
    EXPECT_EQ(resolved.error(), AssetRefusal::forbidden) << path;
  }
  const auto first = scope.resolve((root / "first" / "clip.mp4").string());
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, root / "first" / "clip.mp4");
}

}  // namespace
}  // namespace zorvik::core
