#include "core/temp_sweep.hpp"

#include "core/atomic_file.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Kills processes in the middle of `write_file_replace` calls on `target` until one of them has
// left its temporary file behind; answers that process's id (collected, so gone), or 0.
pid_t leave_temp_of_killed_writer(const std::filesystem::path& target) {
  const std::string content(4 * 1024 * 1024, 'x');
  for (int attempt = 0; attempt < 50; ++attempt) {
    int progress[2];
    if (::pipe(progress) != 0) {
      return 0;
    }
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(progress[0]);
      while (write_file_replace(target, content)) {
        const char done = 'w';
        if (::write(progress[1], &done, 1) != 1) {
          break;
        }
      }
      ::_exit(1);
    }
    ::close(progress[1]);
    char done = 0;
    const bool wrote = child > 0 && ::read(progress[0], &done, 1) == 1;
    ::close(progress[0]);
    if (child > 0) {
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
    }
    if (!wrote) {
      return 0;
    }
    const std::string prefix = "." + target.filename().string() + "." + std::to_string(child) + ".";
    for (const auto& name : folder_names(target.parent_path())) {
      if (name.starts_with(prefix)) {
        return child;
      }
    }
  }
  return 0;
}

std::string temp_name(std::string_view target, pid_t pid, std::uint64_t nanos) {
  return "." + std::string(target) + "." + std::to_string(pid) + "." + std::to_string(nanos) +
         ".tmp";
}

TEST(RemoveStaleTempFiles, AKilledWritersLeftoversGoWhatMayBeLiveOrUnrelatedStays) {
  ScopedTempFolder folder;
  const auto root = folder.path() / "root";
  const auto project = root / "p1";
  std::filesystem::create_directories(project);
  const pid_t dead = leave_temp_of_killed_writer(project / "project.json");
  ASSERT_NE(dead, 0) << "no writer was killed in the middle of a write";
  const auto killed_leftovers = folder_names(project);

  const auto now =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
  const auto touch = [](const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  };
  // Left behind: the killed writer's, and one a process with our id named and wrote a day ago
  // (the id has been handed on to us since).
  touch(root / temp_name("channels.json", dead, now));
  touch(project / "media" / "h1" / temp_name("source.json", dead, now));
  constexpr std::uint64_t kDay = 86'400'000'000'000ULL;
  const auto yesterday = project / temp_name("project.json", ::getpid(), now - kDay);
  touch(yesterday);
  std::filesystem::last_write_time(
      yesterday, std::filesystem::last_write_time(yesterday) - std::chrono::hours(24));
  // Kept: a writer that may still run, names of other shapes, what is not a regular file, what
  // lies outside the named folders or behind a link.
  const std::vector<std::string> kept_names = {
      temp_name("project.json", ::getpid(), now),
      "project.json",
      "notes.tmp",
      ".project.json.12x." + std::to_string(now) + ".tmp",
      "." + std::to_string(dead) + "." + std::to_string(now) + ".tmp",
      ".project.json.0." + std::to_string(now) + ".tmp",
      // The writer's shape with a time the file's last write does not fit: a user's file.
      temp_name("notes", dead, 456),
      temp_name("cut.json", dead, now - kDay),
  };
  for (const auto& name : kept_names) {
    touch(project / name);
  }
  std::filesystem::create_directories(project / temp_name("folder", dead, now));
  std::filesystem::create_symlink(project / "project.json", project / temp_name("link", dead, now));
  touch(project / "render" / temp_name("cut.json", dead, now));
  touch(folder.path() / "outside" / temp_name("x.json", dead, now));
  std::filesystem::create_directory_symlink(folder.path() / "outside", root / "linked");

  const std::array<ProgramFolder, 1> below = {{{"media/*"}}};
  const auto removed = remove_stale_temp_files(root, below, "*");

  EXPECT_EQ(removed, killed_leftovers.size() - 1 + 3);  // all but project.json, and the three
  EXPECT_EQ(folder_names(root), (std::vector<std::string>{"linked", "p1"}));
  EXPECT_TRUE(folder_names(project / "media" / "h1").empty());
  auto expected = kept_names;
  expected.insert(expected.end(), {temp_name("folder", dead, now), temp_name("link", dead, now),
                                   "media", "render"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(folder_names(project), expected);
  EXPECT_EQ(folder_names(project / "render").size(), 1u);
  EXPECT_EQ(folder_names(folder.path() / "outside").size(), 1u);
}

TEST(RemoveStaleTempFiles, NamesWithoutATimeAreJudgedByWhenTheFileWasWritten) {
  ScopedTempFolder folder;
  const auto source = folder.path() / "media" / "h1";
  std::filesystem::create_directories(source);
  const std::string us = std::to_string(::getpid());
  const auto touch = [&](const std::string& name, bool long_ago) {
    std::ofstream(source / name) << "x";
    if (long_ago) {
      // Written long before this process started: whoever had our id then is gone.
      const timespec times[2] = {{1000, 0}, {1000, 0}};
      ::utimensat(AT_FDCWD, (source / name).c_str(), times, 0);
    }
  };
  touch("poster." + us + "-1.part.jpg", false);           // ours, maybe still being written
  touch("poster." + us + "-2.part.jpg", true);            // an earlier process's
  touch("stt_chunk_0." + us + "-7.part.flac", true);      // likewise
  touch("." + us + ".1000-" + us + ".thumb.jpg", false);  // no such shape
  const std::array<ProgramFolder, 2> folders = {{{"media"}, {"media/*", true}}};
  EXPECT_EQ(remove_stale_temp_files(folder.path(), folders), 2u);
  EXPECT_EQ(folder_names(source), (std::vector<std::string>{"." + us + ".1000-" + us + ".thumb.jpg",
                                                            "poster." + us + "-1.part.jpg"}));

  // The same names where no child writes its outputs are someone else's.
  touch("poster." + us + "-2.part.jpg", true);
  const std::array<ProgramFolder, 1> plain = {{{"media/*"}}};
  EXPECT_EQ(remove_stale_temp_files(folder.path(), plain), 0u);
}

}  // namespace
}  // namespace zorvik::core
