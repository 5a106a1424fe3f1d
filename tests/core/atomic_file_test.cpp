#include "core/atomic_file.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

std::string read_all(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Writer = FileWriteResult (*)(const std::filesystem::path&, std::string_view);

TEST(WriteFileReplace, CreatesMissingFoldersAndReplacesWholeFiles) {
  ScopedTempFolder folder;
  const auto target = folder.path() / "a" / "b" / "project.json";
  ASSERT_TRUE(write_file_replace(target, "first, longer content").has_value());
  ASSERT_TRUE(write_file_replace(target, "second").has_value());
  EXPECT_EQ(read_all(target), "second");
  EXPECT_EQ(folder_names(target.parent_path()), std::vector<std::string>{"project.json"});
}

TEST(WriteFileReplace, TemporaryNameCarriesNamePidAndClock) {
  const auto temp = replace_temp_path("/data/ไฟล์.json");
  EXPECT_EQ(temp.parent_path(), "/data");
  const std::regex shape("\\.ไฟล์\\.json\\." + std::to_string(::getpid()) + "\\.[0-9]{19,}\\.tmp");
  EXPECT_TRUE(std::regex_match(temp.filename().string(), shape)) << temp;
  EXPECT_TRUE(replace_temp_path("/data/\xff.bin").filename().string().starts_with(".file."));
}

TEST(WriteFileReplace, FailuresNameTheirStepAndLeaveNoTemporaryFile) {
  ScopedTempFolder folder;
  // The target is a folder holding a file: the rename is refused.
  const auto busy = folder.path() / "busy";
  std::filesystem::create_directories(busy);
  std::ofstream(busy / "keep") << "kept";
  // A file where a folder is needed.
  const auto blocker = folder.path() / "blocker";
  std::ofstream(blocker) << "x";

  const struct {
    std::filesystem::path target;
    FileWriteStep step;
  } cases[] = {
      {"", FileWriteStep::no_parent_folder},
      {"/", FileWriteStep::no_parent_folder},
      {blocker / "inner" / "f.json", FileWriteStep::create_folder},
      {busy, FileWriteStep::replace},
  };
  for (const auto& c : cases) {
    const auto result = write_file_replace(c.target, "data");
    ASSERT_FALSE(result.has_value()) << c.target;
    EXPECT_EQ(result.error().step, c.step) << c.target;
    EXPECT_EQ(result.error().os_text().empty(), c.step == FileWriteStep::no_parent_folder);
  }
  EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"blocker", "busy"}));
  EXPECT_EQ(read_all(busy / "keep"), "kept");
}

TEST(WriteAtomic, WritesThroughThePartFileBesideTheTarget) {
  ScopedTempFolder folder;
  const auto target = folder.path() / "source.json";
  ASSERT_TRUE(write_atomic(target, "{}").has_value());
  EXPECT_EQ(read_all(target), "{}");
  EXPECT_EQ(folder_names(folder.path()), std::vector<std::string>{"source.json"});

  // A folder in the place of "source.part" shows which name is written first.
  std::filesystem::create_directories(folder.path() / "source.part");
  const auto result = write_atomic(target, "[]");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().step, FileWriteStep::write);
  EXPECT_EQ(result.error().path, folder.path() / "source.part");
  EXPECT_EQ(read_all(target), "{}");
}

// The content of version `n`: large enough that a kill lands in the middle of a write, and
// self-checking, so a mix of two versions or a cut file is seen.
std::string version_content(int n) {
  std::string body = "version " + std::to_string(n) + "\n";
  while (body.size() < 4 * 1024 * 1024) {
    body += "line of version " + std::to_string(n) + "\n";
  }
  return body + "end " + std::to_string(n) + "\n";
}

TEST(AtomicWriters, AKilledWriterLeavesOneWholeVersion) {
  for (const Writer writer : {Writer{&write_file_replace}, Writer{&write_atomic}}) {
    ScopedTempFolder folder;
    const auto target = folder.path() / "state.json";
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      for (int n = 0;; ++n) {
        if (!writer(target, version_content(n))) {
          ::_exit(1);
        }
        const char done = 'w';
        if (::write(progress[1], &done, 1) != 1) {
          ::_exit(1);
        }
      }
    }
    ::close(progress[1]);
    // Let a few versions land, then kill the writer in the middle of the next one.
    char done = 0;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(::read(progress[0], &done, 1), 1);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(progress[0]);
    EXPECT_TRUE(WIFSIGNALED(status));

    const std::string content = read_all(target);
    const auto first_line = content.substr(0, content.find('\n'));
    ASSERT_TRUE(first_line.starts_with("version ")) << first_line;
    const int n = std::stoi(first_line.substr(8));
    EXPECT_GE(n, 2);
    EXPECT_TRUE(content == version_content(n)) << "version " << n << " is not whole";
  }
}

}  // namespace
}  // namespace zorvik::core
