// Google's Gemini API at generativelanguage.googleapis.com: POST
// /v1beta/models/{model}:generateContent, POST …:streamGenerateContent?alt=sse (server-sent
// events, CRLF line ends, as the service writes them) and GET /v1beta/models (the key test). A
// generateContent request whose `responseModalities` asks for "AUDIO" is speech: its answer
// carries the audio as base64 inline data (24 kHz mono L16 unless a test queues another). The
// key is accepted from the `x-goog-api-key` header or the `key` query parameter, as the service
// accepts both; any other key gets the service's 400 "API key not valid" error shape.
#pragma once

#include "fakes/providers/provider_fake.hpp"

#include <deque>
#include <mutex>
#include <string_view>

namespace zorvik::fakes {

class FakeGemini : public ProviderFake {
 public:
  static constexpr const char* kHost = "generativelanguage.googleapis.com";
  static constexpr const char* kModelVersion = "gemini-3-flash-001";

  explicit FakeGemini(std::string key = "AIzaFakeTestKey0123456789");

  // {"error":{"code":…,"message":…,"status":…,"details":[…reason…]}}
  static nlohmann::json error_body(int code, std::string_view status, std::string_view message,
                                   std::string_view reason = "");

  // One response chunk (also a whole reply): the parts, then the finish reason and usage when
  // given.
  static nlohmann::json chunk(const nlohmann::json& parts, std::string_view finish_reason = "",
                              std::optional<int> candidates_tokens = std::nullopt,
                              std::optional<int> thoughts_tokens = std::nullopt);
  // "data: <chunk>" with CRLF line ends.
  static std::string frame(const nlohmann::json& chunk);

  // One chunk per delta; the last one carries `finish_reason` and usage unless it is empty.
  static std::vector<std::string> text_turn(const std::vector<std::string>& deltas,
                                            std::string_view finish_reason = "STOP");

  // The model names of the recorded model calls, in order ("{model}" of the path).
  std::vector<std::string> called_models() const;

  // The next answer of a speech request (answers queue up, each used once).
  void queue_speech(int status, nlohmann::json body);
  // A speech answer whose one part holds `audio` as inline data of `mime_type`.
  static nlohmann::json speech_reply(std::string_view audio, std::string_view mime_type);

 private:
  std::mutex speech_mutex_;
  std::deque<WholeReply> speech_;  // guarded by speech_mutex_
};

}  // namespace zorvik::fakes
