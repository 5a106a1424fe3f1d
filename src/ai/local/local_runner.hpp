// One model turn through a local agent (Claude Code or Codex), non-interactively: the call's
// system text, conversation and pictures become a prompt, the agent runs once as a child in a
// fresh scratch folder (Claude Code without tools, setting sources, slash commands or a saved
// session; Codex in a read-only sandbox that never asks, ignoring the user's configuration and
// saving nothing), and its output becomes an `LlmResult` or a failure kind.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "ai/local/cli_output.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"
#include "core/cancel.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai::local {

// The time limits of the connection test and of model calls.
inline constexpr std::chrono::seconds kTestTimeLimit{120};
inline constexpr std::chrono::seconds kCallTimeLimit{600};

// Used when the call has no system text.
inline constexpr std::string_view kDefaultSystemText =
    "You are a helpful assistant inside a video-editing app. Answer the request directly as plain "
    "text. Do not ask to use tools.";

struct LocalRun {
  aicore::LocalTool tool = aicore::LocalTool::claude;
  std::filesystem::path executable;
  std::string model;
  std::chrono::seconds time_limit = kCallTimeLimit;
  std::optional<core::CancelFlag> cancel;
  DeltaSink delta_sink;  // Claude Code only; may be empty
};

// Blocking: runs the agent and reads its output.
aicore::AiKindResult<LlmResult> run_local_cli(const LocalRun& run, const LlmRequest& request);

// The prompt on the agent's standard input: the instructions block when given, then the one
// message alone, or the conversation as tagged turns with a closing sentence.
std::string build_cli_prompt(const std::vector<LlmMessage>& messages,
                             const std::optional<std::string>& instructions);

// "low", "medium", "high" or "xhigh" (trimmed, lower case only); else none.
std::optional<std::string> cli_effort(const std::optional<std::string>& effort);

// Claude Code's arguments for a whole-reply run and for a streamed one.
std::vector<std::string> claude_args(std::string_view model,
                                     const std::filesystem::path& system_prompt_file,
                                     const std::optional<std::string>& effort);
std::vector<std::string> claude_stream_args(std::string_view model,
                                            const std::filesystem::path& system_prompt_file,
                                            const std::optional<std::string>& effort);

// Codex's arguments; the prompt comes from standard input ("-").
std::vector<std::string> codex_args(std::string_view model,
                                    const std::optional<std::string>& effort,
                                    const std::vector<std::string>& image_paths,
                                    const std::filesystem::path& work);

// The value of CLAUDE_CODE_MAX_OUTPUT_TOKENS: the request's limit, else 16000, within 1..32000.
std::uint32_t claude_output_tokens(const std::optional<std::uint32_t>& max_tokens);

// The one JSON line that carries pictures and the prompt to Claude Code.
std::string claude_image_input_line(const LlmRequest& request, const std::string& prompt);

}  // namespace zorvik::ai::local
