/*
 * Checks how a target is handed to the desktop's opener by planting a shell script named xdg-open
 * in a temporary folder and pointing PATH at it, so no real program starts. The script answers
 * through a FIFO, which both carries the argument back and holds the test until the child has
 * written. A second, independent test checks the path reported for the running binary.
 */
#include "core/desktop_open.hpp"

#include "core/current_executable.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;

// PATH replaced for the length of a test.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& value) {
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    if (const char* old = std::getenv("PATH")) {
      old_ = old;
    }
    ::setenv("PATH", value.c_str(), 1);
  }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string old_;
};

TEST(DesktopOpen, HandsTheTargetToXdgOpenAsOneArgument) {
  // A stand-in opener writes its argument into a FIFO; reading the FIFO waits for it.
  const testing::ScopedTempFolder folder;
  const auto bin = folder.path() / "bin";
  fs::create_directories(bin);
  const auto fifo = folder.path() / "opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << fifo.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);

  const std::string target = "https://example.com/a b?c=d";
  {
    const ScopedPath path(bin.string() + ":/usr/bin:/bin");
    ASSERT_TRUE(open_with_desktop(target));
  }
  std::ifstream opened(fifo);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(opened), {}), target);

  // This folder does not exist, so the lookup of the opener has to fail.
  const ScopedPath empty((folder.path() / "none").string());
  const auto missing = open_with_desktop(target);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, SpawnError::Kind::program_not_found);
}

TEST(CurrentExecutable, IsThisTestBinary) {
  const auto executable = current_executable();
  ASSERT_TRUE(executable) << executable.error();
  EXPECT_TRUE(executable->is_absolute());
  EXPECT_EQ(executable->filename(), "zorvik_core_tests");
}

}  // namespace
}  // namespace zorvik::core
