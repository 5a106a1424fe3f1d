// A Rorov client against the fake service: the endpoint variables name the fake, the HTTP layer
// reaches it under its host names, the credential store is in memory, the data folder is
// temporary, and the session's clock can be moved by the test.
#pragma once

#include "fakes/rorov/fake_rorov.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "secrets/secret_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace zorvik::rorov::testing {

class RorovServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvik-rorov-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    ::setenv("HOME", (temp_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
    ::setenv("ZV_ROROV_ACCOUNT_API", fakes::FakeRorov::kAccountApi, 1);
    ::setenv("ZV_ROROV_RELAY", fakes::FakeRorov::kRelay, 1);
    secrets::install_secret_backend(backend_);
    session_ = fresh_session();
  }

  void TearDown() override {
    secrets::install_secret_backend(nullptr);
    ::unsetenv("ZV_ROROV_ACCOUNT_API");
    ::unsetenv("ZV_ROROV_RELAY");
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
  }

  // A new session over the same credential store, as after a restart.
  std::shared_ptr<RorovSession> fresh_session() {
    auto session = make_session({std::string(64, 'c'), "0.1.45", "Windows%20%C2%B7%20Test"},
                                std::make_shared<secrets::KeychainSecretStore>());
    session->clocks.monotonic = [this] { return now_; };
    session->clocks.sleep = [this](std::chrono::seconds wait) { slept_.push_back(wait); };
    return session;
  }

  aicore::ResolvedEndpoints endpoints() const {
    return aicore::ResolvedEndpoints{fakes::FakeRorov::kAccountApi, fakes::FakeRorov::kRelay,
                                     aicore::EndpointSource::env, aicore::EndpointSource::env};
  }

  RorovSecretNames names() const { return rorov_secret_names(fakes::FakeRorov::kAccountApi); }

  std::optional<std::string> stored(const std::string& name) const {
    return backend_->peek(secrets::current_service(), name);
  }
  void store(const std::string& name, const std::string& value) {
    backend_->put(secrets::current_service(), name, value);
  }

  // Signed in and enrolled, as a completed sign-in leaves the store.
  void sign_in_directly() {
    store(names().device, "device-token-1");
    store(names().account, fakes::FakeRorov::kAccountToken);
    store(names().email, "creator@example.com");
  }

  fakes::FakeRorov fake_;
  fakes::ScopedTestRouting routing_{fake_.server()};
  std::shared_ptr<secrets::MemorySecretBackend> backend_ =
      std::make_shared<secrets::MemorySecretBackend>();
  std::shared_ptr<RorovSession> session_;
  MonotonicClock::time_point now_ = MonotonicClock::now();
  std::vector<std::chrono::seconds> slept_;
  std::filesystem::path temp_;
};

}  // namespace zorvik::rorov::testing
