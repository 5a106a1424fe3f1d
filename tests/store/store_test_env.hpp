// A fresh temporary home for one test: XDG folders and HOME point into it, the projects root
// cache is emptied, and everything is removed afterwards.
#pragma once

#include "core/folder_walk.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::testing {

// The error text of a result, or "" when it succeeded.
template <typename Result>
std::string error_of(const Result& result) {
  return result ? std::string() : result.error();
}

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-store-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    ::setenv("HOME", (temp_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (temp_ / "cache").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
    ::unsetenv("ZORVIK_DEV_FIXTURES");
    ::unsetenv("ROROV_PELLACOR_DEV_FIXTURES");
    storage::forget_projects_root_for_testing();
  }

  void TearDown() override {
    storage::forget_projects_root_for_testing();
    std::error_code ec;
    std::filesystem::permissions(temp_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    // Through descriptors: a test may leave a tree deeper than any path can name.
    (void)core::remove_tree_at(AT_FDCWD, temp_);
  }

  const std::filesystem::path& temp() const { return temp_; }
  std::filesystem::path data_dir() const { return temp_ / "data" / "com.velquorin.zorvik"; }
  std::filesystem::path default_root() const { return data_dir() / "projects"; }

  static void write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // `levels` folders "a" one inside the other below `top` (made when missing), with the file
  // "deep.txt" holding `bytes` in the deepest; made through descriptors, so that with more than
  // 2,048 levels ("a/" each) it is a tree whose bottom no path can name.
  static void make_deep_tree(const std::filesystem::path& top, int levels, std::string_view bytes) {
    std::filesystem::create_directories(top);
    int folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (int level = 0; level < levels; ++level) {
      ASSERT_EQ(::mkdirat(folder, "a", 0755), 0);
      const int inner = ::openat(folder, "a", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(folder);
      ASSERT_GE(inner, 0);
      folder = inner;
    }
    const int file = ::openat(folder, "deep.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ::close(folder);
    ASSERT_GE(file, 0);
    EXPECT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(file);
  }

  // Names in `folder`, sorted, so a test can see that nothing else was left behind.
  static std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    return names;
  }

 private:
  std::filesystem::path temp_;
};

}  // namespace zorvik::testing
