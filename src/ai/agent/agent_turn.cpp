#include "ai/agent/agent_turn.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace zorvik::ai {

namespace {

using nlohmann::json;
using Type = aicore::AiErrorKind::Type;

}  // namespace

bool AgentStreamState::collect(std::size_t bytes) {
  if (overflowed || bytes > max_collected_bytes - std::min(collected_bytes, max_collected_bytes)) {
    overflowed = true;
    return false;
  }
  collected_bytes += bytes;
  return true;
}

const core::record::Table& AgentReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&AgentReply::text>("text"),
      record::written<&AgentReply::tool_calls>("toolCalls"),
      record::written<&AgentReply::raw>("raw"),
      record::written<&AgentReply::provider>("provider"),
      record::written<&AgentReply::model>("model"),
      record::written<&AgentReply::stop_reason>("stopReason"),
      record::written<&AgentReply::truncated>("truncated"),
      record::written<&AgentReply::input_tokens>("inputTokens"),
      record::written<&AgentReply::output_tokens>("outputTokens"),
  };
  static constexpr record::Table kTable{"AgentReply", kFields};
  return kTable;
}

aicore::AiKindResult<std::optional<std::string>> agent_stream_event(AgentStreamState& state,
                                                                    const SseEvent& event) {
  const std::string_view data = core::trim_ascii_space(event.data);
  if (data.empty() || data == "[DONE]") {
    return std::nullopt;
  }
  auto parsed = core::parse_json(data);
  if (!parsed) {
    return std::nullopt;
  }
  json value = std::move(*parsed);
  std::string type;
  if (event.name) {
    type = *event.name;
  } else if (value.is_object()) {
    if (const auto it = value.find("type"); it != value.end() && it->is_string()) {
      type = it->get<std::string>();
    }
  }

  std::optional<std::string> delta;
  switch (state.provider) {
    case AgentProvider::anthropic:
      delta = detail::anthropic_agent_event(state, type, value);
      break;
    case AgentProvider::openai:
      delta = detail::openai_agent_event(state, type, value, data.size());
      break;
    case AgentProvider::gemini:
      delta = detail::gemini_agent_event(state, value);
      break;
  }
  if (delta && !delta->empty() && state.collect(delta->size())) {
    state.text += *delta;
  } else {
    delta.reset();
  }
  if (state.overflowed) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  return delta;
}

aicore::AiKindResult<AgentReply> agent_turn_outcome(AgentStreamState state) {
  if (state.overflowed) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  if (state.error) {
    return std::unexpected(std::move(*state.error));
  }
  if (state.stop_reason == "refusal" || (state.refused && state.text.empty())) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  if (!state.done) {
    return std::unexpected(aicore::AiErrorKind::of(Type::stream_cut));
  }

  detail::AgentReplyParts parts;
  switch (state.provider) {
    case AgentProvider::anthropic:
      parts = detail::anthropic_agent_reply(state);
      break;
    case AgentProvider::openai:
      parts = detail::openai_agent_reply(state);
      break;
    case AgentProvider::gemini:
      parts = detail::gemini_agent_reply(state);
      break;
  }
  AgentReply reply;
  reply.text = std::move(parts.text);
  reply.tool_calls = std::move(parts.tool_calls);
  reply.raw = std::move(parts.raw);
  reply.provider = std::string(agent_provider_id(state.provider));
  reply.model = state.model.value_or("");
  reply.stop_reason = std::move(state.stop_reason);
  reply.truncated = state.truncated || (state.provider == AgentProvider::anthropic &&
                                        reply.stop_reason == "max_tokens");
  reply.input_tokens = state.input_tokens;
  reply.output_tokens = state.output_tokens;
  return reply;
}

aicore::AiErrorKind classify_agent_provider_error_code(std::string_view code) {
  struct Rule {
    std::string_view piece;
    Type type;
    std::uint16_t status;
  };
  static constexpr std::array<Rule, 10> kRules = {{
      {"overloaded", Type::provider_error, 529},
      {"server", Type::provider_error, 529},
      {"api_error", Type::provider_error, 529},
      {"insufficient_quota", Type::out_of_credit, 0},
      {"billing", Type::out_of_credit, 0},
      {"credit", Type::out_of_credit, 0},
      {"rate_limit", Type::rate_limited, 0},
      {"authentication", Type::unauthorized, 0},
      {"invalid_api_key", Type::unauthorized, 0},
      {"invalid_request", Type::bad_request, 0},
  }};
  const std::string lowered = core::ascii_lower(code);
  for (const auto& rule : kRules) {
    if (lowered.find(rule.piece) != std::string::npos) {
      return rule.type == Type::provider_error ? aicore::AiErrorKind::provider_error(rule.status)
                                               : aicore::AiErrorKind::of(rule.type);
    }
  }
  return aicore::AiErrorKind::provider_error(500);
}

std::uint32_t agent_output_token_limit(std::optional<std::uint32_t> max_tokens) {
  if (!max_tokens) {
    return 8000;
  }
  return std::clamp<std::uint32_t>(*max_tokens, 256, 32000);
}

namespace detail {

std::optional<std::uint64_t> json_u64_at(const json& value, std::string_view pointer) {
  const json::json_pointer at{std::string(pointer)};
  if (!value.contains(at)) {
    return std::nullopt;
  }
  return core::json_non_negative(value.at(at));
}

std::optional<std::string> json_string_at(const json& value, std::string_view pointer) {
  const json::json_pointer at{std::string(pointer)};
  if (!value.contains(at)) {
    return std::nullopt;
  }
  const json& found = value.at(at);
  if (!found.is_string()) {
    return std::nullopt;
  }
  return found.get<std::string>();
}

bool has_visible_text(std::string_view text) {
  return !core::is_blank(text);
}

}  // namespace detail

}  // namespace zorvik::ai
