// Reading the agents' output and classifying their failures: tables of outputs and texts.
#include "ai/local/cli_output.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::ai::local {
namespace {

using Type = aicore::AiErrorKind::Type;

std::string describe(const aicore::AiKindResult<LlmResult>& result) {
  if (!result) {
    return std::string(aicore::ai_error_code(result.error())) + ":" + result.error().text +
           (result.error().status ? ":" + std::to_string(result.error().status) : "");
  }
  return result->text + "|" + result->model + "|" + result->stop_reason.value_or("-") + "|" +
         (result->truncated ? "cut" : "whole") + "|" +
         (result->input_tokens ? std::to_string(*result->input_tokens) : "-") + "|" +
         (result->output_tokens ? std::to_string(*result->output_tokens) : "-");
}

TEST(ClaudeOutput, ResultObjectsAsRepliesOrFailures) {
  struct Case {
    const char* name;
    std::string out;
    std::string err;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"json spread over lines",
       "{\"type\":\"result\",\n\"result\":\"hi\",\n\"stop_reason\":\"end_turn\",\n"
       "\"usage\":{\"input_tokens\":5,\"output_tokens\":2}}\n",
       "", "hi|sonnet|end_turn|whole|5|2"},
      {"the last of several results wins",
       "{\"type\":\"system\"}\n{\"type\":\"result\",\"result\":\"one\"}\nnoise\n"
       "{\"type\":\"result\",\"result\":\"two\",\"stop_reason\":\"max_tokens\"}\n",
       "", "two|sonnet|max_tokens|cut|-|-"},
      {"is_error with status 429",
       R"({"type":"result","is_error":true,"result":"odd","api_error_status":429})", "",
       "usage_limit:"},
      {"subtype error_during_execution",
       R"({"type":"result","subtype":"error_during_execution","is_error":false,"result":"x"})", "",
       "cli_error:x"},
      {"subtype exactly error",
       R"({"type":"result","subtype":"error","result":"model zz not found"})", "", "not_found:"},
      {"a short subtype is no failure", R"({"type":"result","subtype":"erro","result":"ok"})", "",
       "ok|sonnet|-|whole|-|-"},
      {"refusal with a blank reply", R"({"type":"result","result":"   ","stop_reason":"refusal"})",
       "", "refused:"},
      {"refusal with a reply", R"({"type":"result","result":"no","stop_reason":"refusal"})", "",
       "no|sonnet|refusal|whole|-|-"},
      {"the alphabetically first model",
       R"({"type":"result","result":"a","modelUsage":{"zeta":{},"alpha":{}}})", "",
       "a|alpha|-|whole|-|-"},
      {"counts must be non-negative integers",
       R"({"type":"result","result":"a","usage":{"input_tokens":-1,"output_tokens":12.5}})", "",
       "a|sonnet|-|whole|-|-"},
      {"nothing on stdout, signed out on stderr", "", "Error: Not logged in", "not_logged_in:"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(parse_claude_output(c.out, c.err, "sonnet")), c.expected) << c.name;
  }
}

TEST(CodexOutput, EventLinesAsRepliesOrFailures) {
  const std::string two_messages =
      "{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"first\"}}\n"
      "{\"type\":\"turn.failed\",\"error\":{\"message\":\"stream disconnected\"}}\n"
      "{\"type\":\"item.completed\",\"item\":{\"type\":\"reasoning\",\"text\":\"hmm\"}}\n"
      "{\"type\":\"item.completed\",\"item\":[\"agent_message\"]}\n"
      "{\"type\":\"turn.failed\",\"error\":\"not an object\"}\n"
      "{\"type\":\"item.completed\",\"item\":{\"type\":\"agent_message\",\"text\":\"second\"}}\n"
      "{\"type\":\"turn.completed\",\"usage\":{\"input_tokens\":7,\"output_tokens\":1}}\n";
  EXPECT_EQ(describe(parse_codex_output(two_messages, "", "gpt-6")),
            "second|gpt-6|completed|whole|7|1");
  EXPECT_EQ(describe(parse_codex_output(
                "{\"type\":\"error\",\"message\":\"You've hit your usage limit\"}\n", "", "m")),
            "usage_limit:");
  EXPECT_EQ(describe(parse_codex_output("", "not logged in", "m")), "not_logged_in:");
  EXPECT_EQ(describe(parse_codex_output(
                "{\"type\":\"turn.failed\",\"error\":{\"message\":\"boom\"}}", "", "m")),
            "cli_error:boom");
}

TEST(ClaudeStreamDeltas, OnlyMainAgentTextDeltasReachTheSink) {
  std::vector<std::string> seen;
  const DeltaSink sink = [&](std::string_view text) { seen.emplace_back(text); };
  const std::vector<std::string> lines = {
      R"(  {"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"a"}}})",
      R"({"type":"stream_event","parent_tool_use_id":null,"event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"b"}}})",
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":""}}})",
      R"({"type":"stream_event","parent_tool_use_id":"tool_1","event":{"type":"content_block_delta","delta":{"type":"text_delta","text":"sub"}}})",
      R"({"type":"stream_event","event":{"type":"content_block_delta","delta":{"type":"input_json_delta","partial_json":"text_delta"}}})",
      R"(text_delta but not JSON)",
  };
  for (const auto& line : lines) {
    forward_stream_delta(&sink, line);
  }
  forward_stream_delta(nullptr, lines[0]);
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(CliErrorClassification, FirstMatchingRuleDecides) {
  struct Case {
    std::string text;
    std::optional<std::uint16_t> status;
    aicore::AiErrorKind expected;
  };
  const std::string long_line(300, 'x');
  const std::vector<Case> cases = {
      {"Claude usage limit reached, try again later",
       {},
       aicore::AiErrorKind::of(Type::usage_limit)},
      {"Error: Unknown option --setting-sources", {}, aicore::AiErrorKind::of(Type::cli_outdated)},
      {"OAuth token has expired. Please run /login",
       {},
       aicore::AiErrorKind::of(Type::login_expired)},
      {"Invalid API key. Please run /login", {}, aicore::AiErrorKind::of(Type::not_logged_in)},
      {"whatever", 401, aicore::AiErrorKind::of(Type::not_logged_in)},
      {"I must refuse", {}, aicore::AiErrorKind::of(Type::refused)},
      {"model xyz not found", {}, aicore::AiErrorKind::of(Type::not_found)},
      {"file not found", {}, aicore::AiErrorKind::cli_error("file not found")},
      {"API Error: 529 Overloaded", {}, aicore::AiErrorKind::provider_error(529)},
      {"something", 503, aicore::AiErrorKind::provider_error(503)},
      {"getaddrinfo ENOTFOUND api.example", {}, aicore::AiErrorKind::of(Type::network)},
      {"dns lookup", {}, aicore::AiErrorKind::of(Type::network)},
      {"rate limit and network down", {}, aicore::AiErrorKind::of(Type::usage_limit)},
      {"Unauthorized: token revoked", {}, aicore::AiErrorKind::of(Type::login_expired)},
      {"not logged in", 429, aicore::AiErrorKind::of(Type::usage_limit)},
      {"Error: something   odd happened\n{\"a\":1}\n    at main (cli.js:10:5)\n",
       {},
       aicore::AiErrorKind::cli_error("Error: something odd happened")},
      {long_line, {}, aicore::AiErrorKind::cli_error(std::string(159, 'x') + "…")},
      {"", {}, aicore::AiErrorKind::of(Type::cli_error)},
      {"{\"only\":\"json\"}\n[1,2]", {}, aicore::AiErrorKind::of(Type::cli_error)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_cli_error(c.text, c.status), c.expected) << c.text.substr(0, 60);
  }
}

}  // namespace
}  // namespace zorvik::ai::local
