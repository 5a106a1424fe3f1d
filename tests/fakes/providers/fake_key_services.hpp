// The three non-model services whose keys the user saves: ElevenLabs (GET /v1/user for the key
// test, and its voice API: text to speech with timestamps, the paged voice list, instant voice
// cloning and voice deletion, all with `xi-api-key`), and the stock catalogues Pexels (GET
// /v1/videos/search and /v1/search, the bare key in `Authorization`, remaining quota in
// `x-ratelimit-remaining`) and Pixabay (GET /api/ and /api/videos/ with the key in the `key` query
// parameter), as far as the key test and the stock search reach them. A wrong key gets each
// service's own refusal; `respond` replaces the answer to a right key (an empty page unless set)
// and `script` queues answers of any status and body.
#pragma once

#include "fakes/providers/provider_fake.hpp"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::fakes {

class FakeElevenLabs : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.elevenlabs.io";
  explicit FakeElevenLabs(std::string key = "el-test-key");
  // {"detail":{"status":…,"message":…}}
  static nlohmann::json error_body(std::string_view status, std::string_view message);

  // The voice API's routes, for `queue`.
  enum class Route { speech = 1, voices, add_voice, delete_voice };
  // The next answer of `route` (answers queue up, each used once), before the route's own.
  void queue(Route route, int status, nlohmann::json body);

  // The account's voices, served 100 to a page (with `has_more` and a `next_page_token` while
  // more follow). None unless set.
  void set_voices(std::vector<nlohmann::json> voices);
  // A voice of the account as the list gives it.
  static nlohmann::json api_voice(std::string_view id, std::string_view name,
                                  std::string_view category = "premade", bool thai = false);

  // The speech reply for `text`: a second of real MP3 and one evenly spaced time per character.
  static nlohmann::json speech_reply(std::string_view text);

  // The voices deleted so far (a voice of the list that is deleted leaves it).
  std::vector<std::string> deleted() const;

 private:
  // Answers 401 as the service does when the request's key is not the account's.
  bool refused(const fakes::FakeRequest& request, fakes::FakeResponse& response);
  // The queued answer of `route`, if any (taken from the queue).
  std::optional<WholeReply> next_queued(Route route);

  mutable std::mutex voice_mutex_;
  std::map<Route, std::deque<WholeReply>> queued_;  // guarded by voice_mutex_
  std::vector<nlohmann::json> voices_;              // guarded by voice_mutex_
  std::vector<std::string> deleted_;                // guarded by voice_mutex_
  int clones_ = 0;                                  // guarded by voice_mutex_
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
