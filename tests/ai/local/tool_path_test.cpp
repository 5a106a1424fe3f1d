// The agents' search path and lookup, and the command lines and prompts the runner builds.
#include "ai/local/tool_path.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "ai/local/local_runner.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace zorvik::ai::local {
namespace {

using testing::LocalAgentTest;

// Adds nothing to the base and only gives these tests their own suite name. The tests set PATH and
// NVM_BIN, which hold for the whole process and not just for one call.
class ToolPath : public LocalAgentTest {};

// Writes a file that the lookup accepts as a program. The temporary stream closes at the end of
// its statement, so the content is on disk before the mode changes. Without the execute bits the
// lookup would pass the file over.
void make_program(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\n";
  ::chmod(file.c_str(), 0755);
}

// PATH here repeats the leading folder with a trailing slash, holds /usr/bin twice, and spells the
// home's .local/bin with a "/./" inside. Folders are compared after such spellings are cleaned up,
// so each appears once in the result.
TEST_F(ToolPath, LeadingFolderFirstEachFolderOnceAndOurPathLast) {
  const std::string h = home().string();
  ::setenv("PATH", ("/opt/tools/claude/:/usr/bin:" + h + "/./.local/bin:/usr/bin").c_str(), 1);
  ::setenv("NVM_BIN", "  ", 1);
  // The result runs from the leading folder through the usual folders to what is left of PATH. So
  // .local/bin stands in its usual place, ahead of /usr/bin, although PATH lists it after. NVM_BIN
  // holds only spaces and adds no entry.
  const auto path = build_tool_path_env(std::filesystem::path("/opt/tools/claude"));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, "/opt/tools/claude:" + h + "/.local/bin:" + h + "/.claude/local:" + h +
                       "/.bun/bin:" + h + "/.volta/bin:" + h +
                       "/.npm-global/bin:/usr/local/bin:/usr/bin");
  ::setenv("NVM_BIN", "/opt/nvm/bin", 1);
  // With a real value, the NVM folder stands directly before /usr/local/bin. The call also shows
  // that the leading folder may be left out.
  EXPECT_NE(build_tool_path_env()->find(":/opt/nvm/bin:/usr/local/bin"), std::string::npos);
  ::unsetenv("NVM_BIN");

  // A folder with ":" cannot be carried in a search path: the child keeps ours.
  EXPECT_EQ(build_tool_path_env(std::filesystem::path("/opt/a:b")), std::nullopt);
}

// "first" holds only things that must be passed over: a folder named claude and an npm without
// execute bits. Each lookup therefore has to go on to "second" instead of stopping at the first
// matching name.
TEST_F(ToolPath, LookupTakesTheFirstExecutableFileInPathThenTheUsualFolders) {
  const auto first = temp() / "first";
  const auto second = temp() / "second";
  std::filesystem::create_directories(first / "claude");  // a folder is never the program
  make_program(second / "claude");
  make_program(home() / ".local" / "bin" / "codex");
  std::ofstream(first / "npm") << "not executable";
  make_program(second / "npm");
  ::setenv("PATH", (first.string() + ":" + second.string()).c_str(), 1);
  EXPECT_EQ(find_tool_on_path("claude"), second / "claude");
  // Neither PATH folder has a codex yet, so this one can only come from the usual folders under
  // the home.
  EXPECT_EQ(find_tool_on_path("codex"), home() / ".local" / "bin" / "codex");
  EXPECT_EQ(find_tool_on_path("npm"), second / "npm");
  EXPECT_EQ(find_tool_on_path("node-that-is-not-anywhere"), std::nullopt);

  // The same name is looked up again after a new file appears, so an answer remembered from the
  // earlier call would fail here.
  make_program(first / "codex");
  EXPECT_EQ(find_tool_on_path("codex"), first / "codex") << "PATH comes before the usual folders";
}

TEST_F(ToolPath, AgentVariablesAreNamedInAnyLetterCase) {
  for (const char* name : {"ANTHROPIC_API_KEY", "anthropic_base_url", "Claude_Code_Use_Bedrock",
                           "claudecode", "OPENAI_API_KEY", "CODEX_ACCESS_TOKEN"}) {
    EXPECT_TRUE(is_agent_env_var(name)) << name;
  }
  // A shared beginning is not enough to count as an agent variable: CLAUDE_CODE_GIT_BASH_PATH,
  // OPENAI_PROJECT and the bare CLAUDE all stay out, though names close to them are in the list
  // above.
  for (const char* name : {"CLAUDE_CODE_GIT_BASH_PATH", "OPENAI_PROJECT", "PATH", "CLAUDE"}) {
    EXPECT_FALSE(is_agent_env_var(name)) << name;
  }
}

TEST(RunnerCommandLines, CodexArgumentsFollowModelEffortAndPictures) {
  // The fixed part of each Codex command line. The whole vector is compared, so an added, missing
  // or moved argument fails the test.
  const std::vector<std::string> head = {"exec",
                                         "--json",
                                         "--sandbox",
                                         "read-only",
                                         "-c",
                                         "approval_policy=never",
                                         "--skip-git-repo-check",
                                         "--ephemeral",
                                         "--ignore-user-config",
                                         "--ignore-rules",
                                         "--color",
                                         "never"};
  auto expected = head;
  expected.insert(expected.end(), {"-C", "/w", "-"});
  // The model "default" adds no "-m", so only the folder and the final "-" follow the fixed part.
  EXPECT_EQ(codex_args("default", std::nullopt, {}, "/w"), expected);

  // "Default" with a capital is not the special word and is passed on as a model name. The effort
  // " high " is trimmed to "high", and each picture gets its own "-i", in the order given.
  expected = head;
  expected.insert(expected.end(), {"-m", "Default", "-c", "model_reasoning_effort=high", "-i",
                                   "/p/a.png", "-i", "/p/b.jpg", "-C", "/w", "-"});
  EXPECT_EQ(codex_args("Default", cli_effort(" high "), {"/p/a.png", "/p/b.jpg"}, "/w"), expected);
}

TEST(RunnerCommandLines, ClaudeArgumentsForWholeAndStreamedReplies) {
  // Unlike the Codex list, the model "default" is passed on here as the value of "--model".
  // Without an effort there is no "--effort" pair, and the list ends with the system prompt file.
  const std::vector<std::string> whole = {"-p",
                                          "--output-format",
                                          "json",
                                          "--permission-mode",
                                          "dontAsk",
                                          "--tools",
                                          "",
                                          "--strict-mcp-config",
                                          "--setting-sources",
                                          "",
                                          "--disable-slash-commands",
                                          "--no-session-persistence",
                                          "--max-turns",
                                          "1",
                                          "--model",
                                          "default",
                                          "--system-prompt-file",
                                          "/s/system-1-0.txt"};
  EXPECT_EQ(claude_args("default", "/s/system-1-0.txt", std::nullopt), whole);
  auto streamed = claude_stream_args("opus", "/s/f.txt", "xhigh");
  // Guards the iterator arithmetic below: begin() + 5 on a shorter vector would be undefined.
  ASSERT_GE(streamed.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(streamed.begin(), streamed.begin() + 5),
            (std::vector<std::string>{"-p", "--verbose", "--include-partial-messages",
                                      "--output-format", "stream-json"}));
  EXPECT_EQ(std::vector<std::string>(streamed.end() - 2, streamed.end()),
            (std::vector<std::string>{"--effort", "xhigh"}));
}

TEST(RunnerCommandLines, EffortTokensAndPrompts) {
  // Only surrounding white space is forgiven. Letter case is not folded, so "HIGH" gives no
  // effort, while "\tlow\n" gives "low".
  EXPECT_EQ(cli_effort("HIGH"), std::nullopt);
  EXPECT_EQ(cli_effort("extreme"), std::nullopt);
  EXPECT_EQ(cli_effort(""), std::nullopt);
  EXPECT_EQ(cli_effort("\tlow\n"), "low");

  // No wish gives 16000. A given number is held between 1 and 32000, so 0 becomes 1 and 50000
  // becomes 32000.
  EXPECT_EQ(claude_output_tokens(std::nullopt), 16000u);
  EXPECT_EQ(claude_output_tokens(0), 1u);
  EXPECT_EQ(claude_output_tokens(32000), 32000u);
  EXPECT_EQ(claude_output_tokens(50000), 32000u);

  // A single message is sent as its bare text, without turn tags. Instructions, when given, go in
  // front in their own block.
  const std::vector<LlmMessage> one = {{ChatRole::user, "สวัสดี"}};
  EXPECT_EQ(build_cli_prompt(one, std::nullopt), "สวัสดี");
  EXPECT_EQ(build_cli_prompt(one, "be brief"), "<instructions>\nbe brief\n</instructions>\n\nสวัสดี");
  // From two messages on, each turn is tagged with its role and a closing request asks for the
  // reply alone.
  const std::vector<LlmMessage> two = {{ChatRole::user, "a"}, {ChatRole::assistant, "b"}};
  EXPECT_EQ(build_cli_prompt(two, std::nullopt),
            "Conversation so far:\n\n<turn role=\"user\">\na\n</turn>\n\n<turn "
            "role=\"assistant\">\nb\n</turn>\n\nWrite the assistant's reply to the last user "
            "turn. Output only the reply.");

  // The line is compared as text, so the order of keys matters: they stand alphabetically, as
  // nlohmann's default object type keeps them. The picture comes before the text, and its data is
  // passed through unchanged.
  LlmRequest request;
  request.loaded_images = {{"/p/a.png", "image/png", "QUJD"}};
  EXPECT_EQ(
      claude_image_input_line(request, "look"),
      R"({"message":{"content":[{"source":{"data":"QUJD","media_type":"image/png","type":"base64"},"type":"image"},{"text":"look","type":"text"}],"role":"user"},"type":"user"})");
}

}  // namespace
}  // namespace zorvik::ai::local
