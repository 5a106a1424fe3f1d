// A data folder of a test's own with one channel's brand-kit folder, where a test lays files the
// brand kit then finds as stored ones.
#pragma once

#include "brandkit/zip_fixture.hpp"
#include "core/scoped_temp_folder.hpp"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::brandkit::testing {

class KitFixture {
 public:
  KitFixture() { std::filesystem::create_directories(kit()); }

  const std::filesystem::path& data() const { return temp_.path(); }
  std::filesystem::path kit(const std::string& channel = "c1") const {
    return data() / "channels" / channel / "brandkit";
  }
  // A folder outside the data folder, for the user's own files.
  std::filesystem::path outside() const {
    const auto folder = data() / "home";
    std::filesystem::create_directories(folder);
    return folder;
  }

  static std::filesystem::path write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path;
  }
  std::filesystem::path put(const std::string& name, const std::string& bytes) const {
    return write(kit() / name, bytes);
  }
  std::filesystem::path put_zip(const std::string& name,
                                const std::vector<ZipEntry>& entries) const {
    const auto path = kit() / name;
    write_zip(path, entries);
    return path;
  }

  // The names in the channel's brand-kit folder.
  std::vector<std::string> kit_names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kit())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

 private:
  zorvik::testing::ScopedTempFolder temp_;
};

}  // namespace zorvik::brandkit::testing
