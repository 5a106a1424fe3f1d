// What the model-call tests feed the code under test: a request of one user message, and
// server-sent events whose data is JSON.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "ai/stream/sse_decoder.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <utility>

namespace zorvik::ai::testing {

inline LlmRequest one_message(std::string text = "สวัสดี") {
  LlmRequest request;
  request.messages = {{ChatRole::user, std::move(text)}};
  return request;
}

// An event without a name.
inline SseEvent json_event(const nlohmann::json& data) {
  return SseEvent{std::nullopt, data.dump()};
}

inline SseEvent named_json_event(std::string name, const nlohmann::json& data) {
  return SseEvent{std::move(name), data.dump()};
}

}  // namespace zorvik::ai::testing
