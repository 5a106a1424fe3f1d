// Running an agent command: the environment it gets, its time limit, the cap on its output, and
// a cancel that ends it together with what it started.
#include "ai/local/cli_process.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "core/cancel.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <future>
#include <thread>

namespace zorvik::ai::local {
namespace {

using testing::ends_within;
using testing::LocalAgentTest;
using Type = aicore::AiErrorKind::Type;

class CliProcess : public LocalAgentTest {
 protected:
  CliRunInput input(const std::string& name) {
    CliRunInput in;
    in.executable = bin() / name;
    in.current_folder = temp();
    in.time_limit = std::chrono::seconds(20);
    return in;
  }
};

TEST_F(CliProcess, ChildLosesProviderKeysAndGetsTheSearchPathAndTheExtraVariable) {
  fake("agent", "cat");
  ::setenv("ANTHROPIC_API_KEY", "sk-secret", 1);
  ::setenv("claude_code_use_vertex", "1", 1);
  ::setenv("ClaudeCode", "1", 1);
  ::setenv("OPENAI_API_KEY", "sk-openai", 1);
  ::setenv("CLAUDE_CODE_GIT_BASH_PATH", "/usr/bin/bash", 1);
  ::setenv("CLAUDE_CODE_MAX_OUTPUT_TOKENS", "999", 1);
  auto in = input("agent");
  in.stdin_text = "สวัสดี\xff";
  in.extra_env.emplace("CLAUDE_CODE_MAX_OUTPUT_TOKENS", "64");
  const auto out = run_cli_process(std::move(in));
  for (const char* name :
       {"ANTHROPIC_API_KEY", "claude_code_use_vertex", "ClaudeCode", "OPENAI_API_KEY",
        "CLAUDE_CODE_GIT_BASH_PATH", "CLAUDE_CODE_MAX_OUTPUT_TOKENS"}) {
    ::unsetenv(name);
  }
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->exited);
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(out->stdout_text, "สวัสดี\uFFFD");
  EXPECT_EQ(env_value("agent", "ANTHROPIC_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value("agent", "claude_code_use_vertex"), std::nullopt);
  EXPECT_EQ(env_value("agent", "ClaudeCode"), std::nullopt);
  EXPECT_EQ(env_value("agent", "OPENAI_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value("agent", "CLAUDE_CODE_GIT_BASH_PATH"), "/usr/bin/bash");
  EXPECT_EQ(env_value("agent", "CLAUDE_CODE_MAX_OUTPUT_TOKENS"), "64");
  EXPECT_TRUE(env_value("agent", "PATH").value_or("").starts_with(bin().string() + ":"));
}

TEST_F(CliProcess, MissingProgramIsNotInstalled) {
  const auto out = run_cli_process(input("no-such-agent"));
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error(), aicore::AiErrorKind::of(Type::not_installed));
}

TEST_F(CliProcess, NeverEndingChildIsStoppedAtTheTimeLimitWithWhatItSaid) {
  fake("agent", "echo started; exec sleep 1000");
  auto in = input("agent");
  in.time_limit = std::chrono::seconds(1);
  const auto out = run_cli_process(std::move(in));
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->timed_out);
  EXPECT_FALSE(out->exited);
  EXPECT_EQ(out->stdout_text, "started\n");
}

TEST_F(CliProcess, FortyMebibytesAreCappedWithoutBlockingTheChild) {
  fake("agent", "head -c 41943040 /dev/zero | tr '\\0' 'a'; echo done >&2");
  const auto out = run_cli_process(input("agent"));
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->exited);
  EXPECT_EQ(out->exit_code, 0);
  EXPECT_EQ(out->stdout_text.size(), kCliStreamCapBytes);
  EXPECT_EQ(out->stderr_text, "done\n");
}

TEST_F(CliProcess, LinesReachTheSinkAlsoTheLastOneWithoutALineFeed) {
  fake("agent", "printf 'one\\ntwo'");
  std::vector<std::string> lines;
  auto in = input("agent");
  in.line_sink = [&](std::string_view line) { lines.emplace_back(line); };
  const auto out = run_cli_process(std::move(in));
  ASSERT_TRUE(out);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(out->stdout_text, "one\ntwo");
}

TEST_F(CliProcess, CancelEndsTheChildAndItsGrandchildThatHoldsThePipes) {
  // The grandchild keeps standard output open after its parent is gone.
  fake("agent",
       "sleep 1000 &\necho $! > \"$rec.grandchild\"\necho $$ > \"$rec.child\"\necho ready\n"
       "wait");
  core::CancelSource cancel;
  auto in = input("agent");
  in.cancel = cancel.flag();
  std::promise<void> ready;
  in.line_sink = [&, said = false](std::string_view line) mutable {
    if (line == "ready" && !said) {
      said = true;
      ready.set_value();
    }
  };
  std::optional<aicore::AiKindResult<CliRunOutput>> out;
  std::thread runner([&] { out = run_cli_process(std::move(in)); });
  ready.get_future().wait();
  const pid_t child = std::atoi(read(records() / "agent.child").c_str());
  const pid_t grandchild = std::atoi(read(records() / "agent.grandchild").c_str());
  ASSERT_GT(child, 0);
  ASSERT_GT(grandchild, 0);
  cancel.set();
  runner.join();
  ASSERT_TRUE(out && !*out);
  EXPECT_EQ(out->error(), aicore::AiErrorKind::of(Type::cancelled));
  EXPECT_TRUE(ends_within(child, testing::kPatience));
  EXPECT_TRUE(ends_within(grandchild, testing::kPatience));
}

}  // namespace
}  // namespace zorvik::ai::local
