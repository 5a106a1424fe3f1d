// Where command-line programs are looked for, the search path their children get, and the
// agents' variables a child never inherits.
#include "platform/tool_path.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zorvik::platform {
namespace {

// A fresh home folder and a PATH of the test's own, both given back afterwards.
class ToolPath : public ::testing::Test {
 protected:
  // The old values are read before any variable is changed. PATH is only saved here, and tests
  // that depend on it set their own. NVM_BIN is cleared so that a value from the developer's shell
  // cannot add a folder.
  void SetUp() override {
    saved_home_ = read_env("HOME");
    saved_path_ = read_env("PATH");
    saved_nvm_ = read_env("NVM_BIN");
    std::filesystem::create_directories(home());
    ::setenv("HOME", home().c_str(), 1);
    ::unsetenv("NVM_BIN");
  }
  void TearDown() override {
    restore("HOME", saved_home_);
    restore("PATH", saved_path_);
    restore("NVM_BIN", saved_nvm_);
  }

  std::filesystem::path temp() const { return folder_.path(); }
  std::filesystem::path home() const { return folder_.path() / "home"; }

 private:
  static std::optional<std::string> read_env(const char* name) {
    const char* value = std::getenv(name);
    // The value is copied because a later setenv may invalidate the pointer from getenv. An unset
    // variable stays distinct from an empty one, so restore can remove it again.
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  zorvik::testing::ScopedTempFolder folder_;
  std::optional<std::string> saved_home_;
  std::optional<std::string> saved_path_;
  std::optional<std::string> saved_nvm_;
};

void make_program(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  ::chmod(file.c_str(), 0755);
}

TEST_F(ToolPath, LeadingFolderFirstEachFolderOnceAndOurPathLast) {
  const std::string h = home().string();
  ::setenv("PATH", ("/opt/tools/claude/:/usr/bin:" + h + "/./.local/bin:/usr/bin").c_str(), 1);
  ::setenv("NVM_BIN", "  ", 1);
  const auto path = build_tool_path_env(std::filesystem::path("/opt/tools/claude"));
  ASSERT_TRUE(path);
  // The trailing slash and "/./" are normalised away before folders are compared, so
  // "/opt/tools/claude/" and the .local/bin entry from PATH are seen as repeats. Of PATH only
  // /usr/bin is new, and it comes last, once. The blank NVM_BIN adds nothing.
  EXPECT_EQ(*path, "/opt/tools/claude:" + h + "/.local/bin:" + h + "/.claude/local:" + h +
                       "/.bun/bin:" + h + "/.volta/bin:" + h +
                       "/.npm-global/bin:/usr/local/bin:/usr/bin");
  ::setenv("NVM_BIN", "/opt/nvm/bin", 1);
  // Without a leading folder the call still gives a path, and the NVM_BIN folder goes just before
  // /usr/local/bin.
  EXPECT_NE(build_tool_path_env()->find(":/opt/nvm/bin:/usr/local/bin"), std::string::npos);
  ::unsetenv("NVM_BIN");

  // A folder with ":" cannot be carried in a search path: the child keeps ours.
  EXPECT_EQ(build_tool_path_env(std::filesystem::path("/opt/a:b")), std::nullopt);
}

TEST_F(ToolPath, LookupTakesTheFirstExecutableFileInPathThenTheUsualFolders) {
  const auto first = temp() / "first";
  const auto second = temp() / "second";
  std::filesystem::create_directories(first / "claude");  // a folder is never the program
  make_program(second / "claude");
  make_program(home() / ".local" / "bin" / "codex");
  // A file made by ofstream has no execute permission, so the lookup must pass over this one and
  // go on to the second folder.
  std::ofstream(first / "npm") << "not executable";
  make_program(second / "npm");
  ::setenv("PATH", (first.string() + ":" + second.string()).c_str(), 1);
  EXPECT_EQ(find_tool_on_path("claude"), second / "claude");
  // Neither PATH folder holds codex at this point, so it is found in a usual folder under HOME.
  EXPECT_EQ(find_tool_on_path("codex"), home() / ".local" / "bin" / "codex");
  EXPECT_EQ(find_tool_on_path("npm"), second / "npm");
  EXPECT_EQ(find_tool_on_path("node-that-is-not-anywhere"), std::nullopt);

  make_program(first / "codex");
  EXPECT_EQ(find_tool_on_path("codex"), first / "codex") << "PATH comes before the usual folders";
}

TEST_F(ToolPath, AgentVariablesAreNamedInAnyLetterCase) {
  for (const char* name : {"ANTHROPIC_API_KEY", "anthropic_base_url", "Claude_Code_Use_Bedrock",
                           "claudecode", "OPENAI_API_KEY", "CODEX_ACCESS_TOKEN"}) {
    EXPECT_TRUE(is_agent_env_var(name)) << name;
  }
  // A matching prefix is not enough: OPENAI_PROJECT passes although OPENAI_API_KEY does not, and
  // CLAUDE_CODE_GIT_BASH_PATH passes although Claude_Code_Use_Bedrock is held back.
  for (const char* name : {"CLAUDE_CODE_GIT_BASH_PATH", "OPENAI_PROJECT", "PATH", "CLAUDE"}) {
    EXPECT_FALSE(is_agent_env_var(name)) << name;
  }
}

}  // namespace
}  // namespace zorvik::platform
