#include "fakes/providers/fake_gemini.hpp"

#include "core/base64.hpp"
#include "fakes/providers/speech_audio.hpp"

namespace zorvik::fakes {

using nlohmann::json;

namespace {

constexpr const char* kModelPath =
    "/v1beta/models/([^/:]+):(generateContent|streamGenerateContent)";

json invalid_key_body() {
  return FakeGemini::error_body(400, "INVALID_ARGUMENT",
                                "API key not valid. Please pass a valid API key.",
                                "API_KEY_INVALID");
}

bool asks_for_audio(const json& body) {
  const json::json_pointer modalities("/generationConfig/responseModalities");
  if (!body.contains(modalities) || !body.at(modalities).is_array()) {
    return false;
  }
  for (const auto& modality : body.at(modalities)) {
    if (modality == "AUDIO") {
      return true;
    }
  }
  return false;
}

bool key_matches(const fakes::FakeRequest& request, const std::string& key) {
  const auto header = request.get_header_value("x-goog-api-key");
  if (!header.empty()) {
    return header == key;
  }
  return request.get_param_value("key") == key;
}

}  // namespace

FakeGemini::FakeGemini(std::string key) : ProviderFake(kHost, std::move(key)) {
  server().post(
      kModelPath, [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (!key_matches(request, this->key())) {
          write_json(response, 400, invalid_key_body());
          return;
        }
        const bool streamed = request.matches[2] == "streamGenerateContent";
        if (streamed && request.get_param_value("alt") != "sse") {
          // Without alt=sse the service streams one JSON array, which no client here reads.
          write_json(response, 400, error_body(400, "INVALID_ARGUMENT", "expected alt=sse"));
          return;
        }
        const json body = json::parse(request.body, nullptr, false);
        if (!body.is_object() || !body.contains("contents")) {
          write_json(response, 400,
                     error_body(400, "INVALID_ARGUMENT",
                                "* GenerateContentRequest.contents: "
                                "contents is not specified"));
          return;
        }
        if (!streamed && asks_for_audio(body)) {
          std::optional<WholeReply> queued;
          {
            std::lock_guard lock(speech_mutex_);
            if (!speech_.empty()) {
              queued = std::move(speech_.front());
              speech_.pop_front();
            }
          }
          if (queued) {
            write_json(response, queued->status, queued->body);
          } else {
            write_json(response, 200,
                       speech_reply(speech_pcm(24000, 1.0), "audio/L16;codec=pcm;rate=24000"));
          }
          return;
        }
        answer(
            response,
            [] {
              return WholeReply{200, chunk(json::array({json{{"text", "สวัสดีครับ"}}}), "STOP", 7)};
            },
            [] {
              return StreamScript{text_turn({"สวัสดี", "ครับ"}), false};
            },
            streamed);
      });
  server().get(
      "/v1beta/models", [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        if (!key_matches(request, this->key())) {
          write_json(response, 400, invalid_key_body());
          return;
        }
        write_json(
            response, 200,
            json{{"models", json::array({json{{"name", std::string("models/") + kModelVersion}}})},
                 {"nextPageToken", "fake-next"}});
      });
}

json FakeGemini::error_body(int code, std::string_view status, std::string_view message,
                            std::string_view reason) {
  json error{{"code", code}, {"message", message}, {"status", status}};
  if (!reason.empty()) {
    error["details"] = json::array({json{{"@type", "type.googleapis.com/google.rpc.ErrorInfo"},
                                         {"reason", reason},
                                         {"domain", "googleapis.com"}}});
  }
  return json{{"error", error}};
}

json FakeGemini::chunk(const json& parts, std::string_view finish_reason,
                       std::optional<int> candidates_tokens, std::optional<int> thoughts_tokens) {
  json candidate{{"content", json{{"parts", parts}, {"role", "model"}}}, {"index", 0}};
  if (!finish_reason.empty()) {
    candidate["finishReason"] = finish_reason;
  }
  json out{{"candidates", json::array({candidate})}, {"modelVersion", kModelVersion}};
  json usage{{"promptTokenCount", 18}};
  if (candidates_tokens) {
    usage["candidatesTokenCount"] = *candidates_tokens;
    usage["totalTokenCount"] = 18 + *candidates_tokens + thoughts_tokens.value_or(0);
  }
  if (thoughts_tokens) {
    usage["thoughtsTokenCount"] = *thoughts_tokens;
  }
  out["usageMetadata"] = usage;
  return out;
}

std::string FakeGemini::frame(const json& data) {
  return sse_frame("", data, "\r\n");
}

std::vector<std::string> FakeGemini::text_turn(const std::vector<std::string>& deltas,
                                               std::string_view finish_reason) {
  std::vector<std::string> frames;
  for (std::size_t i = 0; i < deltas.size(); ++i) {
    const bool last = i + 1 == deltas.size();
    const json parts = json::array({json{{"text", deltas[i]}}});
    frames.push_back(frame(last ? chunk(parts, finish_reason, 11, 4) : chunk(parts)));
  }
  return frames;
}

void FakeGemini::queue_speech(int status, json body) {
  std::lock_guard lock(speech_mutex_);
  speech_.push_back(WholeReply{status, std::move(body)});
}

json FakeGemini::speech_reply(std::string_view audio, std::string_view mime_type) {
  const json part{
      {"inlineData", json{{"mimeType", mime_type}, {"data", core::base64_encode(audio)}}}};
  return chunk(json::array({part}), "STOP", 40);
}

std::vector<std::string> FakeGemini::called_models() const {
  std::vector<std::string> models;
  for (const auto& request : requests()) {
    constexpr std::string_view prefix = "/v1beta/models/";
    if (request.method == "POST" && request.path.starts_with(prefix)) {
      const auto rest = request.path.substr(prefix.size());
      models.push_back(rest.substr(0, rest.find(':')));
    }
  }
  return models;
}

}  // namespace zorvik::fakes
