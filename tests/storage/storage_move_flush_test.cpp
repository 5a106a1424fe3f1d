// How often the storage move flushes to the disk. This binary puts its own fsync and syncfs in
// front of the C library's (the program's code is linked into it, so its calls land here) and
// counts them: a move flushes its staging once, whatever the number of files, rather than once
// per file.
#include "storage/storage_move.hpp"

#include "storage/move_test_env.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace {

std::atomic<int> g_fsyncs{0};
std::atomic<int> g_syncfs{0};

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int fd) {
  static const auto real = next_definition<int (*)(int)>("fsync");
  g_fsyncs.fetch_add(1);
  return real(fd);
}

extern "C" int syncfs(int fd) {
  static const auto real = next_definition<int (*)(int)>("syncfs");
  g_syncfs.fetch_add(1);
  return real(fd);
}

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;

class StorageMoveFlushTest : public testing::MoveTest {};

TEST_F(StorageMoveFlushTest, TheStagingIsFlushedOnceWhateverTheNumberOfFiles) {
  constexpr int kFiles = 300;
  const fs::path root = default_root();
  write_project(root, "p1", {{"media", (root / "p1" / "a.mp4").string()}});
  for (int i = 0; i < kFiles; ++i) {
    // Half are JSON that names the old root, so each is re-pointed and written anew.
    write(root / "p1" / "media" / ("m" + std::to_string(i) + ".json"),
          nlohmann::json{{"path", (root / "p1" / "media").string()}}.dump());
    write(root / "p1" / "media" / ("m" + std::to_string(i) + ".bin"), "data");
  }
  std::string shm_pattern = "/dev/shm/zorvik-flush-XXXXXX";
  ASSERT_NE(::mkdtemp(shm_pattern.data()), nullptr);
  const fs::path shm = shm_pattern;

  for (const fs::path& chosen : {temp() / "disk", shm}) {
    SCOPED_TRACE(chosen.string());
    g_fsyncs = 0;
    g_syncfs = 0;
    testing::RecordingSink events;
    const auto moved = storage_move(chosen.string(), events);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_EQ(g_syncfs.load(), 1);
    // The move's own records (its staging record, written again before the renames, and
    // `storage.json`, each file and folder) and the folder the project is renamed into: a
    // handful, never one per file.
    EXPECT_LE(g_fsyncs.load(), 8);
    EXPECT_EQ(nlohmann::json::parse(read(chosen / "Zorvik" / "p1" / "media" / "m7.json"))["path"],
              (chosen / "Zorvik" / "p1" / "media").string());
  }
  std::error_code ignored;
  fs::remove_all(shm, ignored);
}

}  // namespace
}  // namespace zorvik::storage
