// Model turns through the fake agents: the connection test's exact command line, environment and
// verdict, the local branch of the model-call commands, and cancelling a streamed turn.
#include "ai/local/local_runner.hpp"
#include "ai/llm/model_calls.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "ai/local/local_test.hpp"
#include "ai/settings_changes.hpp"
#include "ai/stream_registry.hpp"
#include "aicore/ai_settings_file.hpp"
#include "fakes/recording_channel.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace zorvik::ai::local {
namespace {

using testing::ends_within;
using testing::kClaudeBody;
using testing::kCodexBody;
using testing::LocalAgentTest;

using fakes::RecordingChannel;

class LocalRunner : public LocalAgentTest {};

TEST_F(LocalRunner, ConnectionTestOfClaudeRunsTheFastModelWithoutProviderKeys) {
  fake("claude", kClaudeBody);
  ::setenv("ANTHROPIC_API_KEY", "sk-ant-secret", 1);
  ::setenv("OPENAI_API_KEY", "sk-openai-secret", 1);
  const auto result = local_test("claude", std::nullopt);
  ::unsetenv("ANTHROPIC_API_KEY");
  ::unsetenv("OPENAI_API_KEY");
  ASSERT_TRUE(result) << result.error();
  EXPECT_TRUE(result->ok);
  EXPECT_EQ(result->code, "ok");
  EXPECT_EQ(result->message.substr(0, result->message.find("ใช้เวลา")),
            "Claude Code (haiku) ตอบว่า \"พร้อม\" ");
  EXPECT_TRUE(result->message.ends_with(" วินาที"));

  const auto all = calls("claude");
  ASSERT_EQ(all.size(), 1u);
  const auto& args = all.front();
  ASSERT_EQ(args.size(), 18u);
  EXPECT_EQ(
      std::vector<std::string>(args.begin(), args.end() - 1),
      (std::vector<std::string>{"-p", "--output-format", "json", "--permission-mode", "dontAsk",
                                "--tools", "", "--strict-mcp-config", "--setting-sources", "",
                                "--disable-slash-commands", "--no-session-persistence",
                                "--max-turns", "1", "--model", "haiku", "--system-prompt-file"}));
  const std::filesystem::path prompt_file = args.back();
  EXPECT_EQ(prompt_file.parent_path(), scratch() / "prompts");
  EXPECT_TRUE(prompt_file.filename().string().starts_with("system-" + std::to_string(::getpid())));
  EXPECT_FALSE(std::filesystem::exists(prompt_file)) << "removed after the run";
  EXPECT_EQ(read(records() / "claude.stdin"), "ตอบคำว่า พร้อม");
  EXPECT_EQ(env_value("claude", "ANTHROPIC_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value("claude", "OPENAI_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value("claude", "CLAUDE_CODE_MAX_OUTPUT_TOKENS"), "64");
  std::string pwd = read(records() / "claude.cwd");
  pwd = pwd.substr(0, pwd.find('\n'));
  EXPECT_TRUE(pwd.starts_with((scratch() / "work").string())) << pwd;
  EXPECT_FALSE(std::filesystem::exists(pwd)) << "each run's folder goes with it";
}

TEST_F(LocalRunner, ConnectionTestVerdictsAndRefusals) {
  EXPECT_EQ(local_test("Claude", std::nullopt).error(), "ไม่รู้จักโปรแกรม Claude");
  EXPECT_EQ(local_test("codex", "Reason").error(), "ไม่รู้จักประเภทงาน Reason");

  const auto missing = local_test("codex", std::nullopt);
  ASSERT_TRUE(missing);
  EXPECT_FALSE(missing->ok);
  EXPECT_EQ(missing->code, "not_installed");
  EXPECT_EQ(missing->message, "ยังไม่พบโปรแกรม Codex ในเครื่องนี้ ติดตั้งแล้วกดตรวจสถานะอีกครั้ง");
  EXPECT_EQ(missing->ms, 0u);

  fake("codex", kCodexBody);
  ASSERT_TRUE(set_role_model(aicore::AiSource::local_codex, AiRole::reason, "default"));
  const auto reasoned = local_test("codex", "reason");
  ASSERT_TRUE(reasoned);
  EXPECT_TRUE(reasoned->message.starts_with("Codex (รุ่นที่ Codex เลือก) ตอบว่า \"พร้อม\""));
  const auto args = calls("codex").back();
  EXPECT_EQ(std::find(args.begin(), args.end(), "-m"), args.end());
  EXPECT_NE(std::find(args.begin(), args.end(), "model_reasoning_effort=high"), args.end());
  EXPECT_TRUE(read(records() / "codex.stdin").starts_with("<instructions>\nYou are a helpful"));

  fake("claude", "echo 'Error: Not logged in · Please run /login' >&2; exit 1");
  const auto signed_out = local_test("claude", std::nullopt);
  ASSERT_TRUE(signed_out);
  EXPECT_FALSE(signed_out->ok);
  EXPECT_EQ(signed_out->code, "not_logged_in");

  EXPECT_EQ(test_answer_message("Claude Code", "sonnet", "  พร้อม\n", 2449),
            "Claude Code (sonnet) ตอบว่า \"พร้อม\" ใช้เวลา 2.4 วินาที");
  EXPECT_EQ(test_answer_message("Codex", "m", std::string(100, 'a'), 0),
            "Codex (m) ตอบว่า \"" + std::string(40, 'a') + "\" ใช้เวลา 0.0 วินาที");
}

TEST_F(LocalRunner, RunnerTimesOutAndEmptiesLeftoversOfEarlierRuns) {
  fake("claude", "exec sleep 1000");
  std::filesystem::create_directories(scratch() / "work" / "run-999999999-0-abcdef");
  std::ofstream(scratch() / "work" / "left-over.txt") << "x";
  LlmRequest request;
  request.messages.push_back({ChatRole::user, "hi"});
  LocalRun run{
      aicore::LocalTool::claude, bin() / "claude", "sonnet", std::chrono::seconds(1), {}, {}};
  const auto result = run_local_cli(run, request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), aicore::AiErrorKind::of(aicore::AiErrorKind::Type::timeout));
  EXPECT_TRUE(std::filesystem::is_empty(scratch() / "work"));
  EXPECT_TRUE(std::filesystem::is_empty(scratch() / "prompts"));
  EXPECT_EQ(std::filesystem::status(scratch()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
}

TEST_F(LocalRunner, ScratchFolderPlantedAsALinkIsRefused) {
  fake("claude", kClaudeBody);
  std::filesystem::create_directories(temp() / "elsewhere");
  std::filesystem::create_directory_symlink(temp() / "elsewhere", scratch());
  LlmRequest request;
  request.messages.push_back({ChatRole::user, "hi"});
  LocalRun run{
      aicore::LocalTool::claude, bin() / "claude", "sonnet", std::chrono::seconds(20), {}, {}};
  const auto result = run_local_cli(run, request);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().type, aicore::AiErrorKind::Type::internal);
  EXPECT_TRUE(result.error().text.starts_with("สร้างโฟลเดอร์ชั่วคราวไม่ได้ ("));
  EXPECT_TRUE(std::filesystem::is_empty(temp() / "elsewhere"));
}

TEST_F(LocalRunner, ModelCallsInLocalModeStreamFromTheAgent) {
  fake("claude", kClaudeBody);
  fake("codex", kCodexBody);
  ASSERT_TRUE(set_ai_mode(aicore::AiMode::local));
  ASSERT_TRUE(set_local_brain(aicore::LocalTool::claude));
  LlmRequest request;
  request.messages.push_back({ChatRole::user, "สวัสดี"});

  auto channel = std::make_shared<RecordingChannel>();
  const auto streamed = llm_stream(request, "local-1", channel);
  ASSERT_TRUE(streamed) << streamed.error().message;
  EXPECT_EQ(streamed->text, "พร้อม");
  EXPECT_EQ(streamed->provider, "local-claude");
  EXPECT_EQ(streamed->model, "claude-haiku-5-5");
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{R"({"type":"mode","streaming":true})",
                                                           R"({"type":"delta","text":"พร้"})",
                                                           R"({"type":"delta","text":"อม"})"}));
  EXPECT_NE(std::ranges::find(calls("claude").back(), "--include-partial-messages"),
            calls("claude").back().end());

  ASSERT_TRUE(set_local_brain(aicore::LocalTool::codex));
  const auto complete = llm_complete(request);
  ASSERT_TRUE(complete) << complete.error().message;
  EXPECT_EQ(complete->provider, "local-codex");
  EXPECT_EQ(complete->input_tokens, 20u);

  fake("codex", "echo \"ERROR: You've hit your usage limit.\" >&2; exit 1");
  const auto limited = llm_complete(request);
  ASSERT_FALSE(limited);
  EXPECT_EQ(std::string(limited.error().code), "usage_limit");
  EXPECT_NE(limited.error().message.find("Codex"), std::string::npos);
}

TEST_F(LocalRunner, CancellingAStreamedTurnEndsTheAgentAndItsGrandchild) {
  fake("claude",
       "sleep 1000 &\necho $! > \"$rec.grandchild\"\necho $$ > \"$rec.child\"\n"
       "echo '{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"delta\":"
       "{\"type\":\"text_delta\",\"text\":\"กำลัง\"}}}'\nwait");
  ASSERT_TRUE(set_ai_mode(aicore::AiMode::local));
  LlmRequest request;
  request.messages.push_back({ChatRole::user, "เขียนยาวๆ"});
  auto channel = std::make_shared<RecordingChannel>();
  std::optional<aicore::AiResult<LlmResult>> result;
  std::thread call([&] { result = llm_stream(request, "local-cancel", channel); });
  channel->wait_for(2);  // the mode event and the first piece
  const pid_t child = std::atoi(read(records() / "claude.child").c_str());
  const pid_t grandchild = std::atoi(read(records() / "claude.grandchild").c_str());
  ASSERT_TRUE(cancel_stream("local-cancel"));
  call.join();
  ASSERT_TRUE(result && !*result);
  EXPECT_EQ(std::string(result->error().code), "cancelled");
  EXPECT_TRUE(ends_within(child, testing::kPatience));
  EXPECT_TRUE(ends_within(grandchild, testing::kPatience));
  // The call answers as soon as it is stopped; the run's own clean-up (the agent reaped, then its
  // prompt file and its folder removed) goes on behind it. Both are gone before the test's
  // folders go, which would otherwise race that clean-up.
  const auto args = calls("claude").at(0);
  const auto prompt = std::ranges::find(args, "--system-prompt-file");
  ASSERT_NE(prompt, args.end());
  ASSERT_NE(prompt + 1, args.end());
  EXPECT_TRUE(testing::gone_within(*(prompt + 1), testing::kPatience));
  std::string run_folder = read(records() / "claude.cwd");
  run_folder = run_folder.substr(0, run_folder.find('\n'));
  EXPECT_TRUE(testing::gone_within(run_folder, testing::kPatience));
}

}  // namespace
}  // namespace zorvik::ai::local
