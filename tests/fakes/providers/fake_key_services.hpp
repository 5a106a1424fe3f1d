// The three non-model services whose keys the user saves: ElevenLabs (GET /v1/user,
// `xi-api-key`), and the stock catalogues Pexels (GET /v1/videos/search and /v1/search, the bare
// key in `Authorization`, remaining quota in `x-ratelimit-remaining`) and Pixabay (GET /api/ and
// /api/videos/ with the key in the `key` query parameter), as far as the key test and the stock
// search reach them. A wrong key gets each service's own refusal; `respond` replaces the answer
// to a right key (an empty page unless set) and `script` queues answers of any status and body.
#pragma once

#include "fakes/providers/provider_fake.hpp"

namespace zorvik::fakes {

class FakeElevenLabs : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.elevenlabs.io";
  explicit FakeElevenLabs(std::string key = "el-test-key");
  // {"detail":{"status":…,"message":…}}
  static nlohmann::json error_body(std::string_view status, std::string_view message);
};

class FakePexels : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.pexels.com";
  explicit FakePexels(std::string key = "pexels-test-key");
  // The header sent with every answer to a right key; none when unset.
  void set_rate_limit_remaining(std::optional<std::string> value);

 private:
  std::mutex header_mutex_;
  std::optional<std::string> remaining_ = "19500";  // guarded by header_mutex_
};

class FakePixabay : public ProviderFake {
 public:
  static constexpr const char* kHost = "pixabay.com";
  explicit FakePixabay(std::string key = "12345-pixabaytestkey");
};

}  // namespace zorvik::fakes
