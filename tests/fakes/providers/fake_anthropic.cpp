#include "fakes/providers/fake_anthropic.hpp"

namespace zorvik::fakes {

using nlohmann::json;

FakeAnthropic::FakeAnthropic(std::string key) : ProviderFake(kHost, std::move(key)) {
  server().post(
      "/v1/messages", [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (request.get_header_value("x-api-key") != this->key()) {
          write_json(response, 401, error_body("authentication_error", "invalid x-api-key"));
          return;
        }
        if (request.get_header_value("anthropic-version").empty()) {
          write_json(response, 400,
                     error_body("invalid_request_error", "anthropic-version: header is required"));
          return;
        }
        const json body = json::parse(request.body, nullptr, false);
        if (!body.is_object()) {
          write_json(response, 400,
                     error_body("invalid_request_error", "There was an error parsing the body"));
          return;
        }
        const bool wants_stream = body.value("stream", false);
        answer(
            response,
            [] {
              return WholeReply{200, text_message("สวัสดีครับ")};
            },
            [] {
              return StreamScript{text_turn({"สวัสดี", "ครับ"}), false};
            },
            wants_stream);
      });
  server().get(
      "/v1/models", [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (request.get_header_value("x-api-key") != this->key()) {
          write_json(response, 401, error_body("authentication_error", "invalid x-api-key"));
          return;
        }
        write_json(response, 200,
                   json{{"data", json::array({json{{"id", kDefaultModel}, {"type", "model"}}})},
                        {"has_more", true}});
      });
}

json FakeAnthropic::error_body(std::string_view type, std::string_view message) {
  return json{{"type", "error"}, {"error", json{{"type", type}, {"message", message}}}};
}

std::string FakeAnthropic::message_start(std::string_view model, int input_tokens) {
  return sse_frame(
      "message_start",
      json{{"type", "message_start"},
           {"message",
            json{{"id", "msg_fake01"},
                 {"type", "message"},
                 {"role", "assistant"},
                 {"model", model},
                 {"content", json::array()},
                 {"stop_reason", nullptr},
                 {"usage", json{{"input_tokens", input_tokens}, {"output_tokens", 1}}}}}});
}

std::string FakeAnthropic::content_block_start(int index, const json& block) {
  return sse_frame(
      "content_block_start",
      json{{"type", "content_block_start"}, {"index", index}, {"content_block", block}});
}

std::string FakeAnthropic::text_delta(int index, std::string_view text) {
  return sse_frame("content_block_delta",
                   json{{"type", "content_block_delta"},
                        {"index", index},
                        {"delta", json{{"type", "text_delta"}, {"text", text}}}});
}

std::string FakeAnthropic::content_block_stop(int index) {
  return sse_frame("content_block_stop", json{{"type", "content_block_stop"}, {"index", index}});
}

std::string FakeAnthropic::message_delta(std::string_view stop_reason, int output_tokens) {
  return sse_frame("message_delta",
                   json{{"type", "message_delta"},
                        {"delta", json{{"stop_reason", stop_reason}, {"stop_sequence", nullptr}}},
                        {"usage", json{{"output_tokens", output_tokens}}}});
}

std::string FakeAnthropic::message_stop() {
  return sse_frame("message_stop", json{{"type", "message_stop"}});
}

std::string FakeAnthropic::ping() {
  return sse_frame("ping", json{{"type", "ping"}});
}

std::string FakeAnthropic::error_event(std::string_view type, std::string_view message) {
  return sse_frame("error", error_body(type, message));
}

std::vector<std::string> FakeAnthropic::text_turn(const std::vector<std::string>& deltas,
                                                  std::string_view stop_reason, bool with_stop,
                                                  std::string_view model) {
  std::vector<std::string> events = {message_start(model, 25),
                                     content_block_start(0, json{{"type", "text"}, {"text", ""}}),
                                     ping()};
  for (const auto& delta : deltas) {
    events.push_back(text_delta(0, delta));
  }
  events.push_back(content_block_stop(0));
  events.push_back(message_delta(stop_reason, 12));
  if (with_stop) {
    events.push_back(message_stop());
  }
  return events;
}

json FakeAnthropic::text_message(std::string_view text, std::string_view stop_reason,
                                 std::string_view model) {
  return json{{"id", "msg_fake01"},
              {"type", "message"},
              {"role", "assistant"},
              {"model", model},
              {"content", json::array({json{{"type", "text"}, {"text", text}}})},
              {"stop_reason", stop_reason},
              {"stop_sequence", nullptr},
              {"usage", json{{"input_tokens", 25}, {"output_tokens", 12}}}};
}

}  // namespace zorvik::fakes
