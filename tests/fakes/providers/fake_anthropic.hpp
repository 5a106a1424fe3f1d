// Anthropic's Messages API at api.anthropic.com: POST /v1/messages (whole or streamed when the
// body says "stream": true) and GET /v1/models (the key test). A request without the accepted
// `x-api-key`, or without `anthropic-version`, gets the API's own error shape.
#pragma once

#include "fakes/providers/provider_fake.hpp"

namespace zorvik::fakes {

class FakeAnthropic : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.anthropic.com";
  static constexpr const char* kDefaultModel = "claude-sonnet-4-6-20260101";

  explicit FakeAnthropic(std::string key = "sk-ant-test-key");

  // {"type":"error","error":{"type":…,"message":…}}
  static nlohmann::json error_body(std::string_view type, std::string_view message);

  // Stream events, each one frame with its `event:` line.
  static std::string message_start(std::string_view model, int input_tokens);
  static std::string content_block_start(int index, const nlohmann::json& block);
  static std::string text_delta(int index, std::string_view text);
  static std::string content_block_stop(int index);
  static std::string message_delta(std::string_view stop_reason, int output_tokens);
  static std::string message_stop();
  static std::string ping();
  static std::string error_event(std::string_view type, std::string_view message);

  // A whole streamed text turn: start, one text block with these deltas, stop reason and usage,
  // and (unless `with_stop` is false) the final message_stop.
  static std::vector<std::string> text_turn(const std::vector<std::string>& deltas,
                                            std::string_view stop_reason = "end_turn",
                                            bool with_stop = true,
                                            std::string_view model = kDefaultModel);
  // The matching whole reply.
  static nlohmann::json text_message(std::string_view text,
                                     std::string_view stop_reason = "end_turn",
                                     std::string_view model = kDefaultModel);
};

}  // namespace zorvik::fakes
