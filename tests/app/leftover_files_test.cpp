// The start-up sweep over the program's folder lists: what a killed run left in the data folder,
// the cache folder and every listed folder of each project goes; the user's files, names of the
// same look in the wrong place, and whatever lies behind a link stay.
#include "app/leftover_files.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <string>
#include <string_view>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;

void plant(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(StartUp, LeftoverTempFilesGoFromEveryListedFolderAndNowhereElse) {
  // A process id that is certainly gone: a child's, collected.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const std::string pid = std::to_string(gone);
  const auto writer_temp = [&](std::string_view target) {
    return "." + std::string(target) + "." + pid + ".1770000000000000000.tmp";
  };

  testing::ScopedTempFolder temp;
  const auto data = temp.path() / "data";
  const auto cache = temp.path() / "cache";
  const auto root = temp.path() / "projects";
  const auto project = root / "p1";
  const auto source = project / "media" / "0123abcd";
  const fs::path removed[] = {
      cache / writer_temp("index.json"),
      cache / "updates" / writer_temp("latest.json"),
      data / "stt" / "engine" / "cpu-b1" / writer_temp(".engine-ok"),
      data / "channels" / "c1" / "library" / (".1770000000000-" + pid + ".thumb.jpg"),
      project / "cards" / writer_temp("card.json"),
      project / "assets" / "pasted" / writer_temp("scene_1.png"),
      project / "broll" / writer_temp("credits.json"),
      source / ("poster." + pid + "-3.part.jpg"),
      source / ("still." + pid + "-4.heic.part.jpg"),
      source / ("stt_chunk_" + pid + "-1_0.flac"),
  };
  const fs::path kept[] = {
      // The user's, or the program's without a process id to tell who is writing them.
      project / "cards" / ("trip." + pid + "-3.part.jpg"),
      project / "footage" / "clip.part.mp4",
      project / "broll" / "pexels-1.mp4.part",
      project / "render" / "clip.part-1.mp4",
      source / "proxy.part.mp4",
      source / "poster.part.jpg",
      source / "stt_chunk_0.flac",
      source / ("notes." + pid + ".tmp"),
      data / "stt" / "models" / "ggml-base.bin.part",
      // Folders that are not on the lists.
      cache / "webkit" / writer_temp("state.json"),
      project / "render" / "v1" / writer_temp("cut.json"),
  };
  for (const auto& path : removed) {
    plant(path, "half");
  }
  for (const auto& path : kept) {
    plant(path, "kept");
  }
  // A project's folder that is a link out of it is never followed.
  const auto outside = temp.path() / "outside";
  plant(outside / writer_temp("mine.json"), "not the program's to sweep");
  fs::create_directories(root / "p2");
  fs::create_directory_symlink(outside, root / "p2" / "cards");
  fs::create_directory_symlink(outside, project / "media" / "linked");

  EXPECT_EQ(remove_leftover_temp_files(data, root, cache), std::size(removed));
  for (const auto& path : removed) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const auto& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  EXPECT_TRUE(fs::exists(outside / writer_temp("mine.json")));
}

}  // namespace
}  // namespace zorvik::app
