// The start-up sweep: what a killed run left in the data folder and the cache folder (the folders
// of their lists) and in every folder of each project goes; the user's files, names of the same
// look in the wrong place, and whatever lies behind a link inside a project stay.
#include "app/leftover_files.hpp"

#include "core/clock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/temp_output.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;

void plant(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

TEST(StartUp, LeftoverTempFilesGoFromTheListedFoldersAndEveryProjectFolder) {
  // A process id that is certainly gone: a child's, collected.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const std::string pid = std::to_string(gone);
  // Named as the writer names them, with the time it begins (the files are planted right after).
  const std::string named = std::to_string(core::unix_nanos_now());
  const auto writer_temp = [&](std::string_view target) {
    return "." + std::string(target) + "." + pid + "." + named + ".tmp";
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
      data / "channels" / "c1" / "library" /
          ("." + std::to_string(core::unix_nanos_now() / 1'000'000) + "-" + pid + ".thumb.jpg"),
      data / "looks" / writer_temp("0123456789abcdef0123456789abcdef.cube"),
      project / "cards" / writer_temp("card.json"),
      project / "assets" / "pasted" / writer_temp("scene_1.png"),
      project / "broll" / writer_temp("credits.json"),
      // Wherever the page wrote: a cover killed in its write, a frame of a clip, a render's.
      project / "covers" / writer_temp("big.png"),
      project / "render" / "c1" / "frames" / "160x90" / writer_temp("f1.png"),
      project / "render" / "v1" / writer_temp("cut.json"),
      source / ("poster." + pid + "-3.part.jpg"),
      source / ("still." + pid + "-4.heic.part.jpg"),
      source / ("stt_chunk_0." + pid + "-1.part.flac"),
      project / "render" / "thumbs" / ("thumb-v-1-1." + pid + "-2.part.jpg"),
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
      // The writer's shape, but a time its last write does not fit: a user's file.
      project / "media" / ".notes.123.456.tmp",
      project / "render" / ("." + std::string("cut.json.") + pid + ".1770000000000000000.tmp"),
      data / "stt" / "models" / "ggml-base.bin.part",
      // A folder the cache folder's list does not name.
      cache / "webkit" / writer_temp("state.json"),
  };
  for (const auto& path : removed) {
    plant(path, "half");
  }
  for (const auto& path : kept) {
    plant(path, "kept");
  }
  plant(project / "project.json", "{}");
  // A project's folder that is a link out of it is never followed.
  const auto outside = temp.path() / "outside";
  plant(outside / writer_temp("mine.json"), "not the program's to sweep");
  plant(root / "p2" / "project.json", "{}");
  fs::create_directory_symlink(outside, root / "p2" / "cards");
  fs::create_directory_symlink(outside, project / "media" / "linked");
  // A project folder that is itself a link leads elsewhere, and a folder without the store's
  // document is the user's (a root they chose): neither is looked into.
  const auto linked = temp.path() / "linked-project";
  plant(linked / "project.json", "{}");
  plant(linked / "covers" / writer_temp("linked.png"), "the user's");
  fs::create_directory_symlink(linked, root / "p3");
  plant(root / "clips" / "covers" / writer_temp("cut.png"), "the user's");
  // Deeper than any path of the project-file commands, nothing is looked at.
  fs::path deep = project;
  for (std::size_t depth = 1; depth <= 33; ++depth) {
    deep /= "d";
    plant(deep / writer_temp("at-" + std::to_string(depth)), "half");
  }

  EXPECT_EQ(remove_leftover_temp_files(data, root, cache), std::size(removed) + 32);
  EXPECT_TRUE(fs::exists(linked / "covers" / writer_temp("linked.png")));
  EXPECT_TRUE(fs::exists(root / "clips" / "covers" / writer_temp("cut.png")));
  EXPECT_FALSE(fs::exists(deep.parent_path() / writer_temp("at-32")));
  EXPECT_TRUE(fs::exists(deep / writer_temp("at-33")));
  for (const auto& path : removed) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const auto& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
  EXPECT_TRUE(fs::exists(outside / writer_temp("mine.json")));
}

// A cloud transcription's audio chunk is a temporary output of its run: one left by a run whose
// process died (killed before its clean-up) goes at the next start; one of a run still going,
// this process's, stays.
TEST(StartUp, ASpeechChunkGoesWithItsDeadRunAndStaysWhileItsRunLives) {
  testing::ScopedTempFolder temp;
  const auto root = temp.path() / "projects";
  const auto source = root / "p1" / "media" / "0123456789abcdef0123456789abcdef";
  fs::create_directories(source);
  const auto chunk_of_this_run = [&] {
    auto chunk = core::TempOutput::create(source / "stt_chunk_0.flac", "part.flac",
                                          core::TempNaming::per_process);
    EXPECT_TRUE(chunk);
    std::ofstream(chunk->path()) << "fLaC";
    return chunk;
  };
  // The dead run: a child that makes its chunk and dies without cleaning up.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) {
    auto chunk = chunk_of_this_run();
    ::_exit(chunk ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  ASSERT_EQ(status, 0);
  const auto live = chunk_of_this_run();
  ASSERT_TRUE(live);
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(source)) {
    left.push_back(entry.path());
  }
  ASSERT_EQ(left.size(), 2u);

  EXPECT_EQ(remove_leftover_temp_files(temp.path() / "data", root), 1u);
  for (const auto& chunk : left) {
    EXPECT_EQ(fs::exists(chunk), chunk == live->path()) << chunk;
  }
}

// A render the last run was closed or killed in leaves its work folder ".render/<job>" whole:
// the next start removes it once no process owns it, and keeps those of renders still going.
TEST(StartUp, WorkFoldersOfRendersNoProcessOwnsGo) {
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);

  testing::ScopedTempFolder temp;
  const auto root = temp.path() / "projects";
  const auto work = root / "p1" / ".render";
  const auto owned_by = [&](const std::string& job, pid_t pid, std::uint64_t at) {
    plant(work / job / "seg_0000.wav", "sound");
    plant(work / job / "owner", std::to_string(pid) + " " + std::to_string(at) + "\n");
  };
  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  owned_by("render-dead", gone, now);
  owned_by("render-live", ::getpid(), now);
  // Older folders have no marker: one last changed long before this run started goes, one of
  // this run (a render that has not written its marker yet) stays.
  plant(work / "render-old" / "seg_0000.mp4", "picture");
  fs::last_write_time(work / "render-old",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  plant(work / "render-new" / "seg_0000.mp4", "picture");
  // A link in the work folders is neither followed nor removed.
  const auto outside = temp.path() / "outside";
  plant(outside / "mine.txt", "the user's");
  fs::create_directory_symlink(outside, work / "render-link");
  // A second project whose only work folder is ownerless loses ".render" too.
  const auto other = root / "p2" / ".render";
  plant(other / "render-x" / "owner", std::to_string(gone) + " 1\n");
  plant(root / "p1" / "project.json", "{}");
  plant(root / "p2" / "project.json", "{}");
  // The user's folders in a root they chose: "clips" holds no project document, "p3" is a link
  // to a project-like folder elsewhere; what looks like work folders there stays.
  plant(root / "clips" / "cut.mp4", "the user's");
  plant(root / "clips" / ".render" / "old" / "x.mp4", "the user's");
  fs::last_write_time(root / "clips" / ".render" / "old",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  plant(outside / "project.json", "{}");
  plant(outside / ".render" / "old" / "seg.wav", "the user's");
  fs::last_write_time(outside / ".render" / "old",
                      fs::file_time_type::clock::now() - std::chrono::hours(48));
  fs::create_directory_symlink(outside, root / "p3");

  EXPECT_EQ(remove_leftover_temp_files(temp.path() / "data", root, {}), 3u);
  EXPECT_TRUE(fs::exists(root / "clips" / ".render" / "old" / "x.mp4"));
  EXPECT_TRUE(fs::exists(outside / ".render" / "old" / "seg.wav"));
  EXPECT_FALSE(fs::exists(work / "render-dead"));
  EXPECT_FALSE(fs::exists(work / "render-old"));
  EXPECT_TRUE(fs::exists(work / "render-live" / "seg_0000.wav"));
  EXPECT_TRUE(fs::exists(work / "render-new" / "seg_0000.mp4"));
  EXPECT_TRUE(fs::is_symlink(work / "render-link"));
  EXPECT_TRUE(fs::exists(outside / "mine.txt"));
  EXPECT_FALSE(fs::exists(other));
  EXPECT_TRUE(fs::exists(root / "p2"));
}

// A render killed in its final encode leaves its output half written ("<stem>.part.mp4" beside
// the target, anywhere in the project's `render` folder) and the next render writes a new version
// folder: the next start removes it. One this run's render is writing (younger than the run), a
// finished render, and the same name outside `render` (the user's, or a proxy's) stay.
TEST(StartUp, ARendersHalfWrittenOutputOfAnEarlierRunGoes) {
  testing::ScopedTempFolder temp;
  const auto root = temp.path() / "projects";
  const auto project = root / "p1";
  plant(project / "project.json", "{}");
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(48);
  const fs::path dead[] = {project / "render" / "v3" / "out.part.mp4",
                           project / "render" / "c1" / "v1" / "clip.part.mp4"};
  for (const auto& path : dead) {
    plant(path, "");
    fs::last_write_time(path, old_time);
  }
  const fs::path kept[] = {project / "render" / "v3" / "out.mp4",
                           project / "render" / "v4" / "out.part.mp4",  // this run's
                           project / "footage" / "old.part.mp4",
                           project / "media" / "abc" / "proxy.part.mp4"};
  for (const auto& path : kept) {
    plant(path, "kept");
    if (path.parent_path().filename() != "v4") {
      fs::last_write_time(path, old_time);
    }
  }

  EXPECT_EQ(remove_leftover_temp_files(temp.path() / "data", root, {}), std::size(dead));
  for (const auto& path : dead) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const auto& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
}

}  // namespace
}  // namespace zorvik::app
