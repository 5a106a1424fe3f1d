#include "fakes/providers/fake_key_services.hpp"

namespace zorvik::fakes {

using nlohmann::json;

FakeElevenLabs::FakeElevenLabs(std::string key) : ProviderFake(kHost, std::move(key)) {
  server().get("/v1/user",
               [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 if (request.get_header_value("xi-api-key") != this->key()) {
                   write_json(response, 401, error_body("invalid_api_key", "Invalid API key"));
                   return;
                 }
                 answer(
                     response,
                     [] {
                       return WholeReply{200, json{{"subscription", json{{"tier", "free"}}}}};
                     },
                     [] { return StreamScript{}; }, false);
               });
}

json FakeElevenLabs::error_body(std::string_view status, std::string_view message) {
  return json{{"detail", json{{"status", status}, {"message", message}}}};
}

FakePexels::FakePexels(std::string key) : ProviderFake(kHost, std::move(key)) {
  // The key test asks the video search; the stock search asks both. A page without items unless
  // a test sets one.
  for (const char* path : {"/v1/videos/search", "/v1/search"}) {
    const bool videos = std::string_view(path) == "/v1/videos/search";
    server().get(path, [this, videos](const fakes::FakeRequest& request,
                                      fakes::FakeResponse& response) {
      if (request.get_header_value("Authorization") != this->key()) {
        write_json(response, 401, json{{"status", 401}, {"code", "Unauthorized"}});
        return;
      }
      {
        std::lock_guard lock(header_mutex_);
        if (remaining_) {
          response.set_header("X-Ratelimit-Remaining", *remaining_);
        }
      }
      answer(
          response,
          [videos] {
            return WholeReply{
                200,
                json{{"page", 1}, {"per_page", 1}, {videos ? "videos" : "photos", json::array()}}};
          },
          [] { return StreamScript{}; }, false);
    });
  }
}

void FakePexels::set_rate_limit_remaining(std::optional<std::string> value) {
  std::lock_guard lock(header_mutex_);
  remaining_ = std::move(value);
}

FakePixabay::FakePixabay(std::string key) : ProviderFake(kHost, std::move(key)) {
  // "/api/" searches images, "/api/videos/" videos; the key travels in the query.
  server().get("/api/(videos/)?",
               [this](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
                 if (request.get_param_value("key") != this->key()) {
                   response.status = 400;
                   response.set_content("[ERROR 400] Invalid or missing API key", "text/html");
                   return;
                 }
                 answer(
                     response,
                     [] {
                       return WholeReply{200, json{{"total", 1}, {"hits", json::array()}}};
                     },
                     [] { return StreamScript{}; }, false);
               });
}

}  // namespace zorvik::fakes
