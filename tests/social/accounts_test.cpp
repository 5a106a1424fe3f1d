// Connections' tokens in the credential store, the status of the build's clients, and
// disconnecting with the grant revoked at the platform.
#include "social/accounts.hpp"
#include "social/client/social_client.hpp"
#include "social/client/social_http.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::social {
namespace {

using nlohmann::json;

// Well formed: the prefix and sixteen hex digits in lower case. The malformed id further down
// differs from it only in its capital prefix.
constexpr const char* kId = "yt-0123456789abcdef";

// Both helpers go to the store's entry directly, past load_token_set and save_token_set, so a test
// can plant text the app would not write and compare the exact text it did write.
class AccountsTest : public SocialTest {
 protected:
  void put_raw(std::string_view text) {
    store_->put(secrets::current_service(), token_entry_name(kId), text);
  }
  std::optional<std::string> raw() const {
    return store_->peek(secrets::current_service(), token_entry_name(kId));
  }
};

TEST_F(AccountsTest, TokenSetsReadLenientlyAndAreWrittenWhole) {
  // Reading tolerates outer spaces, an unknown key and missing optional fields: scope and account
  // come back as "", refresh as nullopt.
  put_raw(R"(  {"platform":"youtube","access":"a","expires_at":5,"extra":1}  )");
  auto loaded = load_token_set(*client_, kId);
  ASSERT_TRUE(loaded && *loaded);
  EXPECT_EQ((*loaded)->scope, "");
  EXPECT_EQ((*loaded)->account, "");
  EXPECT_EQ((*loaded)->refresh, std::nullopt);
  // Saving the same set back writes every field, null for an absent optional, and drops "extra".
  // The comparison is on text, so the order of the keys counts as well.
  ASSERT_TRUE(save_token_set(*client_, kId, **loaded));
  EXPECT_EQ(raw(), R"({"platform":"youtube","access":"a","refresh":null,"expires_at":5,)"
                   R"("refresh_expires_at":null,"scope":"","account":""})");

  // Anything that is not a token set counts as no entry.
  for (const char* text : {"{}", "not json", R"({"platform":"vimeo","access":"a","expires_at":1})",
                           R"({"platform":"youtube","access":"a","expires_at":-1})",
                           R"({"platform":"youtube","access":"a","expires_at":1} x)"}) {
    put_raw(text);
    auto none = load_token_set(*client_, kId);
    // The outer result must succeed even here: unreadable text is not reported as an error, only
    // as an empty inner optional.
    ASSERT_TRUE(none) << text;
    EXPECT_EQ(*none, std::nullopt) << text;
  }
}

TEST_F(AccountsTest, MalformedIdsAndStoreFailuresAreReportedAsTheirOwnErrors) {
  // Taken first so that the equal count below proves that neither malformed id reached the store.
  const int calls = store_->call_count();
  EXPECT_EQ(load_token_set(*client_, "YT-0123456789abcdef").error(),
            (SocialError{"social_bad_request", "บัญชีที่เลือกไม่ถูกต้อง", false}));
  // Deleting by a malformed id succeeds, while loading by the same id is an error.
  EXPECT_TRUE(delete_token_set(*client_, "YT-0123456789abcdef"));
  EXPECT_EQ(store_->call_count(), calls);

  // The id is well formed this time, so the load does reach the store, and the backend's own words
  // end up at the end of the message.
  store_->fail(secrets::current_service(), secrets::MemorySecretBackend::Operation::get,
               "keyring locked");
  EXPECT_EQ(load_token_set(*client_, kId).error(),
            (SocialError{"social_internal", "เกิดข้อผิดพลาดในแอป: keyring locked", false}));
}

TEST_F(AccountsTest, StatusReportsTheSwitchAndTheConfiguredClients) {
  // A client builds without any platform set up, and a broker address alone does not make TikTok
  // count as configured.
  const auto bare = SocialClient::build(SocialClientParts{.config = {.broker_base = "x"}});
  ASSERT_TRUE(bare);
  EXPECT_EQ(core::record::write(social_status(**bare, false)).dump(),
            R"({"live":false,"platforms":[{"platform":"tiktok","configured":false},)"
            R"({"platform":"youtube","configured":false}]})");
  EXPECT_EQ(core::record::write(social_status(*client_, true)).dump(),
            R"({"live":true,"platforms":[{"platform":"tiktok","configured":true},)"
            R"({"platform":"youtube","configured":true}]})");
}

TEST_F(AccountsTest, DisconnectRevokesTheBestTokenAndDeletesTheEntryWhateverTheRevokeSays) {
  const std::string youtube = connect_directly(SocialPlatform::youtube);
  // Copied before the disconnect, which removes the entry it is read from.
  const std::string refresh = *stored_tokens(youtube)->refresh;
  // The platform refuses the revoke with a 400, yet the disconnect succeeds and the entry is gone:
  // the local deletion does not hang on the answer.
  fake_.fail_next("/revoke", 400, {{"error", "invalid_token"}});
  ASSERT_TRUE(social_disconnect(*client_, youtube));
  EXPECT_EQ(stored_tokens(youtube), std::nullopt);
  auto revokes = fake_.requests_to("/revoke");
  ASSERT_EQ(revokes.size(), 1U);
  EXPECT_EQ(revokes[0].body, "token=" + percent_encode(refresh));
  EXPECT_EQ(revokes[0].header("content-type"), "application/x-www-form-urlencoded");

  // Without a refresh token the access token is revoked.
  const std::string bare = connect_directly(SocialPlatform::youtube);
  // This copy outlives the entry, so its access token can still be compared after the disconnect.
  TokenSet tokens = *stored_tokens(bare);
  tokens.refresh.reset();
  ASSERT_TRUE(save_token_set(*client_, bare, tokens));
  ASSERT_TRUE(social_disconnect(*client_, bare));
  // The fake keeps the earlier revoke in its list, so the newest request is the last one.
  EXPECT_EQ(fake_.requests_to("/revoke").back().body, "token=" + percent_encode(tokens.access));

  const std::string tiktok = connect_directly(SocialPlatform::tiktok);
  const std::string access = stored_tokens(tiktok)->access;
  // TikTok's revoke goes to the broker as JSON with the client key, and carries the access token,
  // not a refresh token.
  ASSERT_TRUE(social_disconnect(*client_, tiktok));
  const auto broker = fake_.requests_to("/social/tiktok/revoke");
  ASSERT_EQ(broker.size(), 1U);
  EXPECT_EQ(broker[0].body,
            json({{"client_key", "zorvik-test-client-key"}, {"token", access}}).dump());
  EXPECT_EQ(broker[0].header("x-rorov-product"), "");

  // Unknown and malformed ids: nothing is sent and nothing fails.
  const auto before = fake_.server().requests().size();
  // Well formed but never stored, whereas the next id is malformed. The count covers requests to
  // any path, not just the revokes.
  EXPECT_TRUE(social_disconnect(*client_, "tt-00000000000000ff"));
  EXPECT_TRUE(social_disconnect(*client_, "nonsense"));
  EXPECT_EQ(fake_.server().requests().size(), before);
}

}  // namespace
}  // namespace zorvik::social
