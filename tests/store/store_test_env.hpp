// A fresh temporary home for one test: XDG folders and HOME point into it, the projects root
// cache is emptied, and everything is removed afterwards.
#pragma once

#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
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
    std::filesystem::remove_all(temp_, ec);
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
