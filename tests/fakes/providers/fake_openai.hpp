// OpenAI's Responses API at api.openai.com: POST /v1/responses (whole, or server-sent events when
// the body says "stream": true) and GET /v1/models (the key test). A request without the
// accepted "Bearer" key gets the API's own 401 error shape.
#pragma once

#include "fakes/providers/provider_fake.hpp"

namespace zorvik::fakes {

class FakeOpenAi : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.openai.com";
  static constexpr const char* kDefaultModel = "gpt-5.2-2026-01-01";

  explicit FakeOpenAi(std::string key = "sk-proj-test-key");

  // {"error":{"message":…,"type":…,"param":null,"code":…}}
  static nlohmann::json error_body(std::string_view type, std::string_view code,
                                   std::string_view message);

  // A whole response object; `status` "completed" or "incomplete" (with `incomplete_reason`).
  static nlohmann::json response_object(std::string_view text,
                                        std::string_view status = "completed",
                                        std::string_view incomplete_reason = "",
                                        std::string_view model = kDefaultModel);

  // Stream events (each with its `event:` line and a running sequence number).
  static std::string event(std::string_view type, nlohmann::json data);
  static std::string text_delta(std::string_view delta);
  static std::string refusal_delta(std::string_view delta);
  static std::string error_event(std::string_view code, std::string_view message);
  static std::string completed(const nlohmann::json& response);

  // created, in_progress, the message item and its text part, the deltas, the done events and
  // (unless `with_end` is false) response.completed / response.incomplete with the whole object.
  static std::vector<std::string> text_turn(const std::vector<std::string>& deltas,
                                            std::string_view status = "completed",
                                            bool with_end = true,
                                            std::string_view model = kDefaultModel);
};

}  // namespace zorvik::fakes
