/*
 * Imitates a model API that replies either with one JSON object or with a sequence of server-sent
 * events. A model request must pass the key check and then a check for its required fields before
 * the base class chooses between a configured reply and the greeting built here. The static
 * builders serve the handlers and the tests alike: text_turn strings together the events of a full
 * turn, and each event goes through event(), which stamps its type and number. The ids and indexes
 * are fixed and repeated across the builders, so a change to one has to be made in the others too.
 */
#include "fakes/providers/fake_openai.hpp"

#include <atomic>

namespace zorvik::fakes {

using nlohmann::json;

namespace {

// The whole header is compared, so the scheme's spelling and the single space count as much as the
// key.
bool bearer_matches(const fakes::FakeRequest& request, const std::string& key) {
  return request.get_header_value("Authorization") == "Bearer " + key;
}

json unauthorized_body() {
  return FakeOpenAi::error_body("invalid_request_error", "invalid_api_key",
                                "Incorrect API key provided. You can find your API key at "
                                "https://platform.openai.com/account/api-keys.");
}

// The id here is the `item_id` that the delta and done events name, so the two must stay equal for
// a client that matches events to items.
json message_item(std::string_view text, std::string_view status) {
  return json{
      {"id", "msg_fake01"},
      {"type", "message"},
      {"status", status},
      {"role", "assistant"},
      {"content", json::array({json{
                      {"type", "output_text"}, {"text", text}, {"annotations", json::array()}}})}};
}

}  // namespace

FakeOpenAi::FakeOpenAi(std::string key) : ProviderFake(kHost, std::move(key)) {
  server().post("/v1/responses",
                [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                  if (!bearer_matches(request, this->key())) {
                    write_json(response, 401, unauthorized_body());
                    return;
                  }
                  // Text that is not JSON becomes a discarded value instead of an exception and
                  // gets the same 400 as a missing field. Such a request never reaches answer(),
                  // so it leaves scripted replies in place.
                  const json body = json::parse(request.body, nullptr, false);
                  if (!body.is_object() || !body.contains("model") || !body.contains("input")) {
                    write_json(response, 400,
                               error_body("invalid_request_error", "missing_required_parameter",
                                          "Missing required parameter."));
                    return;
                  }
                  // The body's "stream" flag chooses between the two fallbacks only; a reply set
                  // by a test goes out in its own form whatever the request asked for. Both
                  // fallbacks spell the same greeting, the streamed one in two deltas.
                  answer(
                      response,
                      [] {
                        return WholeReply{200, response_object("สวัสดีครับ")};
                      },
                      [] {
                        return StreamScript{text_turn({"สวัสดี", "ครับ"}), false};
                      },
                      body.value("stream", false));
                });
  server().get(
      "/v1/models", [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (!bearer_matches(request, this->key())) {
          write_json(response, 401, unauthorized_body());
          return;
        }
        // Written directly and not through answer(), so `respond`, `script` and the reply delay
        // have no effect on the key test.
        write_json(response, 200,
                   json{{"object", "list"},
                        {"data", json::array({json{{"id", kDefaultModel}, {"object", "model"}}})}});
      });
}

json FakeOpenAi::error_body(std::string_view type, std::string_view code,
                            std::string_view message) {
  return json{
      {"error", json{{"message", message}, {"type", type}, {"param", nullptr}, {"code", code}}}};
}

// The reasoning item comes first in the output, which puts the message at index 1; the stream
// events use `output_index` 1 for that reason. With an empty reason `incomplete_details` stays
// null.
json FakeOpenAi::response_object(std::string_view text, std::string_view status,
                                 std::string_view incomplete_reason, std::string_view model) {
  json incomplete = nullptr;
  if (!incomplete_reason.empty()) {
    incomplete = json{{"reason", incomplete_reason}};
  }
  return json{
      {"id", "resp_fake01"},
      {"object", "response"},
      {"created_at", 1767225600},
      {"status", status},
      {"model", model},
      {"incomplete_details", incomplete},
      {"output",
       json::array({json{{"id", "rs_fake01"}, {"type", "reasoning"}, {"summary", json::array()}},
                    message_item(text, "completed")})},
      {"usage", json{{"input_tokens", 31}, {"output_tokens", 9}, {"total_tokens", 40}}}};
}

std::string FakeOpenAi::event(std::string_view type, json data) {
  // One counter serves the whole process, atomic because handlers and tests may build events at
  // once. Numbers therefore rise from event to event but a later stream does not start again at 0.
  static std::atomic<int> sequence{0};
  data["type"] = type;
  data["sequence_number"] = sequence++;
  return sse_frame(type, data);
}

std::string FakeOpenAi::text_delta(std::string_view delta) {
  return event(
      "response.output_text.delta",
      json{{"item_id", "msg_fake01"}, {"output_index", 1}, {"content_index", 0}, {"delta", delta}});
}

std::string FakeOpenAi::refusal_delta(std::string_view delta) {
  return event(
      "response.refusal.delta",
      json{{"item_id", "msg_fake01"}, {"output_index", 1}, {"content_index", 0}, {"delta", delta}});
}

std::string FakeOpenAi::error_event(std::string_view code, std::string_view message) {
  json data{{"message", message}, {"param", nullptr}};
  // An empty code leaves the field out altogether, which a client sees differently from a null
  // one.
  if (!code.empty()) {
    data["code"] = code;
  }
  return event("error", std::move(data));
}

std::string FakeOpenAi::completed(const json& response) {
  // The event name follows the status inside the object, so the two agree for "incomplete"; any
  // other status, or none, is sent as response.completed.
  const std::string type = response.value("status", "completed") == "incomplete"
                               ? "response.incomplete"
                               : "response.completed";
  return event(type, json{{"response", response}});
}

std::vector<std::string> FakeOpenAi::text_turn(const std::vector<std::string>& deltas,
                                               std::string_view status, bool with_end,
                                               std::string_view model) {
  std::string text;
  for (const auto& delta : deltas) {
    text += delta;
  }
  json started = response_object("", "in_progress", "", model);
  // The opening events show a response that has produced nothing yet, so the sample output and
  // usage are taken out again.
  started["output"] = json::array();
  started["usage"] = nullptr;
  // Elements of a braced list are evaluated from left to right, so the sequence numbers match the
  // order of sending. Two deltas with an end make nine events: these four, the two deltas, two
  // done events and the final one.
  std::vector<std::string> events = {
      event("response.created", json{{"response", started}}),
      event("response.in_progress", json{{"response", started}}),
      event("response.output_item.added",
            json{{"output_index", 1}, {"item", message_item("", "in_progress")}}),
      event("response.content_part.added",
            json{{"item_id", "msg_fake01"},
                 {"output_index", 1},
                 {"content_index", 0},
                 {"part", json{{"type", "output_text"}, {"text", ""}}}})};
  for (const auto& delta : deltas) {
    events.push_back(text_delta(delta));
  }
  events.push_back(event(
      "response.output_text.done",
      json{{"item_id", "msg_fake01"}, {"output_index", 1}, {"content_index", 0}, {"text", text}}));
  events.push_back(event("response.output_item.done",
                         json{{"output_index", 1}, {"item", message_item(text, "completed")}}));
  // Without the end the stream still closes its text and item but never reports a final status,
  // which lets a test play a turn that breaks off.
  if (with_end) {
    events.push_back(completed(
        response_object(text, status, status == "incomplete" ? "max_output_tokens" : "", model)));
  }
  return events;
}

}  // namespace zorvik::fakes
