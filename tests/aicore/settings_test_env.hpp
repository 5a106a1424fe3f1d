// A fresh data folder for one settings test: XDG_DATA_HOME and HOME point into a temporary
// folder, the Rorov endpoint variables are unset, and everything is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace zorvik::aicore::testing {

// Only the top folder is created by SetUp; the home and data folders inside it do not exist until
// something makes them, so a test starts with no settings.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, so the string has to be writable and holds
    // the real path afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-ai-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    ::setenv("HOME", (temp_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    ::unsetenv("ZV_ROROV_ACCOUNT_API");
    ::unsetenv("ZV_ROROV_RELAY");
  }

  void TearDown() override {
    ::unsetenv("ZV_ROROV_ACCOUNT_API");
    ::unsetenv("ZV_ROROV_RELAY");
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed cleanup cannot fail the test.
    std::filesystem::remove_all(temp_, ignored);
  }

  std::filesystem::path data_dir() const { return temp_ / "data" / "com.velquorin.zorvik"; }
  std::filesystem::path settings_file() const { return data_dir() / "ai-settings.json"; }

  void write_settings(std::string_view bytes) const {
    // Needed because an ofstream does not create missing folders.
    std::filesystem::create_directories(data_dir());
    std::ofstream(settings_file(), std::ios::binary | std::ios::trunc) << bytes;
  }

  // A missing file reads as an empty string, the same as an empty one.
  std::string read_settings() const {
    std::ifstream in(settings_file(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  const std::filesystem::path& temp() const { return temp_; }

 private:
  std::filesystem::path temp_;
};

}  // namespace zorvik::aicore::testing
