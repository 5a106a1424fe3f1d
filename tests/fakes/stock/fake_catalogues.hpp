// The two stock catalogues searched without a key: Openverse images (GET /v1/images/ on the API
// host) and Wikimedia Commons (GET /w/api.php). Each answers an empty page unless a test sets
// one (`respond`) or queues answers of any status and body (`script`); every request is recorded
// with its query parameters. The key-checked catalogues are `FakePexels` and `FakePixabay`
// (fakes/providers/fake_key_services.hpp).
#pragma once

#include "fakes/providers/provider_fake.hpp"

namespace zorvik::fakes {

class FakeOpenverse : public ProviderFake {
 public:
  static constexpr const char* kHost = "api.openverse.org";
  FakeOpenverse();
};

class FakeWikimedia : public ProviderFake {
 public:
  static constexpr const char* kHost = "commons.wikimedia.org";
  FakeWikimedia();
};

}  // namespace zorvik::fakes
