// The request and result records of every model call (one-shot, streamed or relayed), their
// JSON forms on the bridge, the check every call driver applies before sending, and the three
// preparation steps both model-call commands apply before they dispatch a request.
#pragma once

#include "ai/agent/chat_role.hpp"
#include "ai/agent/image_attachments.hpp"
#include "ai/model_choice.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::ai {

struct LlmMessage {
  ChatRole role = ChatRole::user;
  std::string content{};

  // {role, content}, or [role, content].
  static const core::record::Table& fields();
};

struct LlmRequest {
  std::optional<std::string> system{};
  std::vector<LlmMessage> messages{};
  std::optional<std::uint32_t> max_tokens{};
  bool json = false;  // the caller wants one JSON object as the answer
  std::optional<std::string> model{};
  std::optional<AiRole> role{};
  std::optional<std::string> effort{};
  std::optional<bool> cache{};
  std::optional<std::uint64_t> max_mc{};
  std::vector<std::string> images{};  // absolute paths inside the projects root
  // Never read from JSON: the pictures of `images` after `attach_request_images`, in order. The
  // adapters read these, never the paths.
  std::vector<LoadedImage> loaded_images{};

  // The `request` argument: an object (unknown keys skipped) or an array of the values in this
  // order; `messages` is required, `json` and `images` may be left out but not null.
  static const core::record::Table& fields();
};

struct LlmResult {
  std::string text{};
  std::string provider{};  // the source id that answered
  std::string model{};     // as reported; may be empty
  std::optional<std::uint64_t> input_tokens{};
  std::optional<std::uint64_t> output_tokens{};
  std::optional<std::string> stop_reason{};
  bool truncated = false;
  std::optional<std::uint64_t> charged_mc{};      // relayed calls only
  std::optional<std::uint64_t> budget_left_mc{};  // relayed calls only

  bool operator==(const LlmResult&) const = default;
  // {text, provider, model, inputTokens, outputTokens, stopReason, truncated, chargedMc,
  // budgetLeftMc}, all nine always present; an absent value is null.
  static const core::record::Table& fields();
};

// Reads the `request` argument through its table; values of the array form past the table's
// are not read. The error is the reader's text for the first fault.
std::expected<LlmRequest, std::string> decode_llm_request(const nlohmann::json& value);

// The `role` member: null gives none; "main", "fast", "reason", "animation"; any other text is
// an unknown-variant error naming the four, any other JSON kind an invalid-type error.
std::expected<std::optional<AiRole>, std::string> ai_role_from_json(const nlohmann::json& value);

// Nothing, or `invalid_request` with the Thai reason of the first rule broken.
std::optional<aicore::AiErrorKind> validate_llm_request(const LlmRequest& request);

// The source the settings send model calls to (rorov, the brain provider or the local tool).
aicore::AiSource call_source(const aicore::AiConfig& config);

// The model of this call: "gpt-6-luna" when asked for in mode rorov, else the settings' model of
// the call's source and the request's role (main when none).
std::string choose_call_model(const aicore::AiConfig& config, const LlmRequest& request);

// Roles reason and animation: a missing effort gets its default, and outside the relay the
// output limit becomes 32000. Other roles leave the request untouched.
void apply_role_defaults(const aicore::AiConfig& config, LlmRequest& request);

// Loads the pictures of `images` into `loaded_images` (nothing is read when there are none).
// On failure the request is left unchanged.
aicore::AiKindResult<void> attach_request_images(LlmRequest& request);

// The system text the cloud providers get: `system` when not blank, with the JSON instruction
// appended in JSON mode; the instruction alone in JSON mode without a system text; else none.
std::optional<std::string> system_prompt_with_json_hint(const LlmRequest& request);

inline constexpr char kJsonInstruction[] =
    "Respond with a single valid JSON object only, with no prose before or after it.";

}  // namespace zorvik::ai
