// The two stock catalogues searched without a key: Openverse images (GET /v1/images/ on the API
// host) and Wikimedia Commons (GET /w/api.php). Each answers an empty page unless a test sets
// one (`respond`) or queues answers of any status and body (`script`); every request is recorded
// with its query parameters. Openverse's audio search (GET /v1/audio/) answers the same way, and
// one audio item (GET /v1/audio/<id>/) is the item a test put under its id. The key-checked
// catalogues are `FakePexels` and `FakePixabay` (fakes/providers/fake_key_services.hpp).
#pragma once

#include "fakes/providers/provider_fake.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <mutex>
#include <string>

namespace zorvik::fakes {

class FakeOpenverse : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.openverse.org";
  FakeOpenverse();

  // The item answered for GET /v1/audio/<id>/ (the id lower-cased); other ids get 404.
  void put_audio_item(const std::string& id, nlohmann::json item);
  // The requests of one item so far.
  std::size_t audio_item_requests(const std::string& id) const;

 private:
  mutable std::mutex items_mutex_;
  std::map<std::string, nlohmann::json> items_;  // guarded by items_mutex_
};

class FakeWikimedia : public ProviderFake {
 public:
  static constexpr const char* kHost = "commons.wikimedia.org";
  FakeWikimedia();
};

}  // namespace zorvik::fakes
