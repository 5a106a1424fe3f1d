// One social test's world: its own XDG folders and projects root, an in-memory credential store,
// the fakes of Google, YouTube, TikTok and the broker reached under their real host names, and a
// client with the test OAuth clients, short retry waits and a browser stand-in chosen per test.
#pragma once

#include "fakes/social/fake_social.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "social/accounts.hpp"
#include "social/client/social_client.hpp"
#include "social/testing.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace zorvik::social {

class SocialTest : public zorvik::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    secrets::install_secret_backend(store_);
    client_ = make_client(social::testing::consenting_browser());
  }

  void TearDown() override {
    secrets::install_secret_backend(nullptr);
    StoreTest::TearDown();
  }

  std::shared_ptr<const SocialClient> make_client(
      BrowserOpener opener, std::chrono::milliseconds oauth_wait = std::chrono::seconds(60),
      std::chrono::milliseconds retry_base = std::chrono::milliseconds(1)) {
    auto client = SocialClient::build(SocialClientParts{
        .config = social::testing::test_oauth_config(),
        .timings = {.retry_base = retry_base, .oauth_wait = oauth_wait},
        .open_in_browser = std::move(opener),
    });
    EXPECT_TRUE(client) << (client ? "" : client.error());
    return client ? std::move(*client) : nullptr;
  }

  // A connection of `platform` whose tokens the fake issued, stored as sign-in stores them.
  std::string connect_directly(SocialPlatform platform, std::string scope = "",
                               std::uint64_t expires_at = 4'000'000'000) {
    const auto grant =
        platform == SocialPlatform::youtube ? fake_.grant_google() : fake_.grant_tiktok();
    const std::string id = new_social_id(platform);
    TokenSet tokens{.platform = platform,
                    .access = grant.access,
                    .refresh = grant.refresh,
                    .expires_at = expires_at,
                    .refresh_expires_at = std::nullopt,
                    .scope = std::move(scope),
                    .account = platform == SocialPlatform::youtube ? fakes::FakeSocial::kChannelId
                                                                   : fakes::FakeSocial::kOpenId};
    EXPECT_TRUE(save_token_set(*client_, id, tokens));
    return id;
  }

  std::optional<TokenSet> stored_tokens(const std::string& id) {
    auto tokens = load_token_set(*client_, id);
    return tokens ? *tokens : std::nullopt;
  }

  // A clip of `size` bytes in a project below the projects root, filled with a pattern.
  std::filesystem::path make_clip(std::uint64_t size, const std::string& name = "clip.mp4") {
    const auto path = default_root() / "project-1" / "renders" / name;
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i) {
      bytes[i] = static_cast<char>((i * 131 + i / 7919) & 0xFF);
    }
    write(path, bytes);
    return path;
  }

  fakes::FakeSocial fake_{"zorvik-test.apps.googleusercontent.com", "zorvik-test-secret",
                          "zorvik-test-client-key"};
  fakes::ScopedTestRouting routing_{fake_.server()};
  std::shared_ptr<secrets::MemorySecretBackend> store_ =
      std::make_shared<secrets::MemorySecretBackend>();
  std::shared_ptr<const SocialClient> client_;
};

}  // namespace zorvik::social
