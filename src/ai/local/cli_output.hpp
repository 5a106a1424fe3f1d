// Reading what a local agent printed: Claude Code's result object (or its event stream ending in
// a result event), Codex's JSON event lines, and the text deltas of Claude Code's stream while it
// runs. When no reply can be found, the agent's own words are classified into a failure kind.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "aicore/ai_error.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvik::ai::local {

using DeltaSink = std::function<void(std::string_view)>;

// The whole text as one JSON value when it is one; else every line that is one, in order.
std::vector<nlohmann::json> parse_json_values(std::string_view text);

// The last result object of Claude Code's output as a reply or a classified failure.
aicore::AiKindResult<LlmResult> parse_claude_output(std::string_view stdout_text,
                                                    std::string_view stderr_text,
                                                    std::string_view model);

// Codex's event lines as a reply (the last agent message) or a classified failure.
aicore::AiKindResult<LlmResult> parse_codex_output(std::string_view stdout_text,
                                                   std::string_view stderr_text,
                                                   std::string_view model);

// Gives `sink` the text of one Claude Code stream line when it is a main-agent text delta.
void forward_stream_delta(const DeltaSink* sink, std::string_view line);

// The failure kind of an agent's own words, with the model call's HTTP status when known. The
// first matching rule decides: usage limits, an outdated program, an expired sign-in, no
// sign-in, a refusal, an unknown model, provider trouble, network trouble; else `cli_error` with
// the last meaningful line as its detail.
aicore::AiErrorKind classify_cli_error(std::string_view text, std::optional<std::uint16_t> status);

// The last line that is neither blank, JSON nor a stack frame, its white space collapsed and cut
// to 160 characters; none when there is no such line.
std::optional<std::string> cli_error_detail(std::string_view text);

// Whether `text` holds any of `phrases`, bytes compared: how an agent's or an installer's words
// are matched against the known failures.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases);

}  // namespace zorvik::ai::local
