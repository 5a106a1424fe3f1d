// The command lines and prompts the runner builds.
#include "ai/local/local_runner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai::local {
namespace {

using RunnerArgs = std::vector<std::string>;

// How often `value` stands in `args`.
std::ptrdiff_t runner_arg_count(const RunnerArgs& args, std::string_view value) {
  return std::count(args.begin(), args.end(), value);
}

// Where `flag` stands; the test fails unless it stands there once.
std::size_t runner_arg_index(const RunnerArgs& args, std::string_view flag) {
  EXPECT_EQ(runner_arg_count(args, flag), 1) << flag;
  return static_cast<std::size_t>(std::find(args.begin(), args.end(), flag) - args.begin());
}

// The argument after `flag`, which must stand once.
std::string runner_arg_value(const RunnerArgs& args, std::string_view flag) {
  const auto at = runner_arg_index(args, flag);
  return at + 1 < args.size() ? args[at + 1] : std::string("<none>");
}

// `run` stands in `args` with its entries next to each other.
bool runner_args_hold(const RunnerArgs& args, const RunnerArgs& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

// The switches that keep Codex from acting: a read-only sandbox that never asks, nothing of the
// user's configuration, rules or repository checks, nothing saved, and JSON events without
// colour.
void expect_codex_held(const RunnerArgs& args, const std::string& work) {
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args.front(), "exec");
  EXPECT_EQ(runner_arg_value(args, "--sandbox"), "read-only");
  EXPECT_TRUE(runner_args_hold(args, {"-c", "approval_policy=never"}));
  for (const char* flag : {"--json", "--skip-git-repo-check", "--ephemeral", "--ignore-user-config",
                           "--ignore-rules"}) {
    EXPECT_EQ(runner_arg_count(args, flag), 1) << flag;
  }
  EXPECT_EQ(runner_arg_value(args, "--color"), "never");
  // The scratch folder, and the prompt on standard input, last.
  ASSERT_GE(args.size(), 3U);
  EXPECT_EQ(RunnerArgs(args.end() - 3, args.end()), (RunnerArgs{"-C", work, "-"}));
}

TEST(RunnerCommandLines, CodexArgumentsFollowModelEffortAndPictures) {
  const auto plain = codex_args("default", std::nullopt, {}, "/w");
  expect_codex_held(plain, "/w");
  // The model "default" is the agent's own choice; no effort, no pictures.
  EXPECT_EQ(runner_arg_count(plain, "-m"), 0);
  EXPECT_EQ(runner_arg_count(plain, "-i"), 0);
  EXPECT_EQ(runner_arg_count(plain, "-c"), 1);

  for (const char* model : {"Default", "gpt-6-luna"}) {
    const auto named = codex_args(model, std::nullopt, {}, "/w");
    expect_codex_held(named, "/w");
    EXPECT_EQ(runner_arg_value(named, "-m"), model);
  }

  const auto full = codex_args("Default", cli_effort(" high "), {"/p/a.png", "/p/b.jpg"}, "/w");
  expect_codex_held(full, "/w");
  EXPECT_TRUE(runner_args_hold(full, {"-c", "model_reasoning_effort=high"}));
  // The pictures in order, after the model and the effort, before the folder.
  const auto first_picture =
      static_cast<std::size_t>(std::find(full.begin(), full.end(), "-i") - full.begin());
  EXPECT_TRUE(runner_args_hold(full, {"-i", "/p/a.png", "-i", "/p/b.jpg", "-C"}));
  EXPECT_GT(first_picture, runner_arg_index(full, "-m"));
  EXPECT_GT(first_picture, runner_arg_index(full, "model_reasoning_effort=high"));

  // A model name or a picture's name that reads like a switch stays the value of its own flag:
  // the holding switches are all still there, once each.
  const std::string hostile = "--sandbox=danger-full-access";
  const auto odd = codex_args(hostile, std::nullopt, {"--dangerously-bypass-approvals"}, "/w");
  expect_codex_held(odd, "/w");
  EXPECT_EQ(runner_arg_value(odd, "-m"), hostile);
  EXPECT_EQ(runner_arg_value(odd, "-i"), "--dangerously-bypass-approvals");
}

// What keeps Claude Code to one answer: print mode, no tools, no MCP servers, no setting
// sources, no slash commands, no saved session, one turn, permission never granted by asking;
// the model and the system prompt file as the values of their flags.
void expect_claude_held(const RunnerArgs& args, const std::string& model,
                        const std::string& system_file) {
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args.front(), "-p");
  EXPECT_EQ(runner_arg_value(args, "--permission-mode"), "dontAsk");
  EXPECT_EQ(runner_arg_value(args, "--tools"), "");
  EXPECT_EQ(runner_arg_value(args, "--setting-sources"), "");
  for (const char* flag :
       {"--strict-mcp-config", "--disable-slash-commands", "--no-session-persistence"}) {
    EXPECT_EQ(runner_arg_count(args, flag), 1) << flag;
  }
  EXPECT_EQ(runner_arg_value(args, "--max-turns"), "1");
  EXPECT_EQ(runner_arg_value(args, "--model"), model);
  EXPECT_EQ(runner_arg_value(args, "--system-prompt-file"), system_file);
}

TEST(RunnerCommandLines, ClaudeArgumentsForWholeAndStreamedReplies) {
  // The prompt is never an argument: it goes on standard input, the system text in its file.
  const auto whole = claude_args("default", "/s/system-1-0.txt", std::nullopt);
  expect_claude_held(whole, "default", "/s/system-1-0.txt");
  EXPECT_EQ(runner_arg_value(whole, "--output-format"), "json");
  EXPECT_EQ(runner_arg_count(whole, "--effort"), 0);
  EXPECT_EQ(runner_arg_count(whole, "--verbose"), 0);

  // Streamed: the events of the reply, with the partial messages, as the agent writes them;
  // otherwise the same list.
  auto streamed = claude_stream_args("opus", "/s/f.txt", "xhigh");
  expect_claude_held(streamed, "opus", "/s/f.txt");
  ASSERT_GE(streamed.size(), 3U);
  EXPECT_EQ(RunnerArgs(streamed.begin(), streamed.begin() + 3),
            (RunnerArgs{"-p", "--verbose", "--include-partial-messages"}));
  EXPECT_EQ(runner_arg_value(streamed, "--output-format"), "stream-json");
  EXPECT_EQ(RunnerArgs(streamed.end() - 2, streamed.end()), (RunnerArgs{"--effort", "xhigh"}));
  auto as_whole = claude_args("opus", "/s/f.txt", "xhigh");
  streamed.erase(streamed.begin() + 1, streamed.begin() + 3);
  streamed[runner_arg_index(streamed, "--output-format") + 1] = "json";
  EXPECT_EQ(streamed, as_whole);

  // A model name that reads like a switch stays the value of "--model".
  const std::string hostile = "--dangerously-skip-permissions";
  const auto odd = claude_args(hostile, "/s/f.txt", std::nullopt);
  expect_claude_held(odd, hostile, "/s/f.txt");
  EXPECT_EQ(runner_arg_count(odd, hostile), 1);
}

TEST(RunnerCommandLines, EffortTokensAndPrompts) {
  EXPECT_EQ(cli_effort("HIGH"), std::nullopt);
  EXPECT_EQ(cli_effort("extreme"), std::nullopt);
  EXPECT_EQ(cli_effort(""), std::nullopt);
  EXPECT_EQ(cli_effort("\tlow\n"), "low");

  EXPECT_EQ(claude_output_tokens(std::nullopt), 16000u);
  EXPECT_EQ(claude_output_tokens(0), 1u);
  EXPECT_EQ(claude_output_tokens(32000), 32000u);
  EXPECT_EQ(claude_output_tokens(50000), 32000u);

  const std::vector<LlmMessage> one = {{ChatRole::user, "สวัสดี"}};
  EXPECT_EQ(build_cli_prompt(one, std::nullopt), "สวัสดี");
  EXPECT_EQ(build_cli_prompt(one, "be brief"), "<instructions>\nbe brief\n</instructions>\n\nสวัสดี");
  const std::vector<LlmMessage> two = {{ChatRole::user, "a"}, {ChatRole::assistant, "b"}};
  EXPECT_EQ(build_cli_prompt(two, std::nullopt),
            "Conversation so far:\n\n<turn role=\"user\">\na\n</turn>\n\n<turn "
            "role=\"assistant\">\nb\n</turn>\n\nWrite the assistant's reply to the last user "
            "turn. Output only the reply.");

  LlmRequest request;
  request.loaded_images = {{"/p/a.png", "image/png", "QUJD"}};
  EXPECT_EQ(
      claude_image_input_line(request, "look"),
      R"({"message":{"content":[{"source":{"data":"QUJD","media_type":"image/png","type":"base64"},"type":"image"},{"text":"look","type":"text"}],"role":"user"},"type":"user"})");
}

}  // namespace
}  // namespace zorvik::ai::local
