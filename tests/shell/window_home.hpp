// The private home of a window test: the XDG folders and HOME under the test's own folder. The
// media registry (a cache of the machine's plug-ins) is kept beside the test program instead: a
// web process still starting when the test ends writes it a moment later, which would bring back
// part of the test's folder after it was removed.
#pragma once

#include <cstdlib>
#include <filesystem>

namespace zorvik::testing {

inline void use_window_test_home(const std::filesystem::path& home) {
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
    const auto folder = home / name;
    std::filesystem::create_directories(folder);
    ::setenv(name, folder.c_str(), 1);
  }
  ::setenv("HOME", home.c_str(), 1);
  const auto beside = std::filesystem::read_symlink("/proc/self/exe").parent_path();
  ::setenv("GST_REGISTRY", (beside / "gst-registry.bin").c_str(), 1);
}

}  // namespace zorvik::testing
