/*
 * Checks that the media helpers pass their grants to whichever asset scope is installed, and that
 * they never throw. A fake scope writes each grant down as a prefixed string, so one comparison
 * covers the kind, the path and the order. The installed scope is shared by the whole process, so
 * the fixture removes it after each test.
 */
#include "media/asset_scope.hpp"

#include "core/asset_scope.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

// Records what was allowed, or refuses everything.
class RecordingScope final : public core::AssetScope {
 public:
  explicit RecordingScope(bool refuse = false) : refuse_(refuse) {}
  void allow_file(const std::filesystem::path& file) override { add("file " + file.string()); }
  void allow_directory(const std::filesystem::path& folder, core::DirectoryScope scope) override {
    add((scope == core::DirectoryScope::recursive ? "tree " : "entries ") + folder.string());
  }
  std::vector<std::string> allowed() const {
    std::lock_guard lock(mutex_);
    return allowed_;
  }

 private:
  void add(std::string entry) {
    // Throws before anything is recorded, standing in for a scope that rejects a path.
    if (refuse_) {
      throw std::runtime_error("refused");
    }
    std::lock_guard lock(mutex_);
    allowed_.push_back(std::move(entry));
  }
  bool refuse_;
  // Mutable so that the const allowed() can lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> allowed_;
};

class AssetScopeTest : public ::testing::Test {
 protected:
  void TearDown() override { core::install_asset_scope(nullptr); }
};

TEST_F(AssetScopeTest, AddsFilesAndWholeFoldersToTheInstalledScope) {
  const auto scope = std::make_shared<RecordingScope>();
  core::install_asset_scope(scope);
  allow_asset_scope("/p/media/ab/poster.jpg");
  allow_asset_folder("/p/media");
  core::asset_scope_allow_directory("/data/channels/c1/library", core::DirectoryScope::entries);
  EXPECT_EQ(scope->allowed(),
            (std::vector<std::string>{"file /p/media/ab/poster.jpg", "tree /p/media",
                                      "entries /data/channels/c1/library"}));
}

TEST_F(AssetScopeTest, NeverFailsWithoutAScopeOrWhenTheScopeRefuses) {
  // No scope is installed at this point. These calls have no EXPECT of their own: an exception
  // that escaped from one would fail the test.
  allow_asset_scope("/p/a.mp4");
  allow_asset_folder("/p");
  core::install_asset_scope(std::make_shared<RecordingScope>(/*refuse=*/true));
  allow_asset_scope("/p/a.mp4");
  allow_asset_folder("/p");
  core::install_asset_scope(nullptr);
  EXPECT_EQ(core::installed_asset_scope(), nullptr);
}

}  // namespace
}  // namespace zorvik::media
