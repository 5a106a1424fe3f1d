// Connecting accounts end to end: the real loopback listener, a browser stand-in that fetches
// the fakes' consent pages and follows their redirect, the token requests as the platforms see
// them, the account look-up and the tokens left in the credential store.
#include "social/oauth/connect.hpp"
#include "core/clock.hpp"
#include "core/http.hpp"
#include "social/client/social_http.hpp"
#include "social/oauth/redirect_listener.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <thread>

namespace zorvik::social {
namespace {

using nlohmann::json;

// The query's keys in the order they were sent.
std::vector<std::string> query_keys(std::string_view query) {
  // A list, not a map, so that tests can check the order of the keys and would notice a repeated
  // one.
  std::vector<std::string> keys;
  for (const auto& [key, value] : oauth_query_pairs(query)) {
    keys.push_back(key);
  }
  return keys;
}

// Takes the listener's address out of the consent link. The link must carry a redirect_uri, since
// the look-up's result is used unchecked.
std::string redirect_of(const std::string& consent) {
  const auto question = consent.find('?');
  return *query_param(oauth_query_pairs(consent.substr(question + 1)), "redirect_uri");
}

// A failed send becomes a default Response, whose status is 0. The time-limit test relies on that
// to tell a closed listener from one that answers.
core::http::Response get(const std::string& url) {
  auto client = core::http::profile_client(core::http::ClientProfile::api_no_redirect);
  core::http::Request request;
  request.url = url;
  request.total_timeout = std::chrono::seconds(30);
  auto reply = (*client)->send(request);
  return reply ? std::move(*reply) : core::http::Response{};
}

class ConnectTest : public SocialTest {};

TEST_F(ConnectTest, YouTubeSignInExchangesTheCodeWithItsVerifierAndStoresTheTokens) {
  // Read before the sign-in starts, as the lower bound for the expiry check at the end.
  const std::uint64_t before = core::now_unix_secs();
  auto account = social_connect(*client_, SocialPlatform::youtube);
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_TRUE(account->id.starts_with("yt-"));
  EXPECT_EQ(account->account_id, fakes::FakeSocial::kChannelId);
  EXPECT_EQ(account->name, fakes::FakeSocial::kChannelTitle);
  EXPECT_EQ(account->handle, fakes::FakeSocial::kChannelHandle);
  EXPECT_TRUE(account->analytics);

  const auto consent = fake_.requests_to("/o/oauth2/v2/auth");
  ASSERT_EQ(consent.size(), 1U);
  // Compares the order of the keys too, not only their presence.
  EXPECT_EQ(query_keys(consent[0].query),
            (std::vector<std::string>{"client_id", "redirect_uri", "response_type", "scope",
                                      "code_challenge", "code_challenge_method", "state",
                                      "access_type", "prompt"}));
  // Kept for the token request below, which has to repeat the same address, as OAuth requires. The
  // port differs between runs, so only the two ends of the address are checked.
  const std::string redirect = consent[0].params.find("redirect_uri")->second;
  EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:") && redirect.ends_with("/callback/"))
      << redirect;
  EXPECT_EQ(consent[0].params.find("state")->second.size(), 32U);

  const auto token = fake_.requests_to("/token");
  ASSERT_EQ(token.size(), 1U);
  const auto form = oauth_query_pairs(token[0].body);
  EXPECT_EQ(query_keys(token[0].body),
            (std::vector<std::string>{"code", "code_verifier", "grant_type", "redirect_uri",
                                      "client_id", "client_secret"}));
  EXPECT_EQ(query_param(form, "code_verifier")->size(), 43U);
  EXPECT_EQ(query_param(form, "redirect_uri"), redirect);
  EXPECT_EQ(token[0].header("content-type"), "application/x-www-form-urlencoded");
  // The version macro must expand to a string literal, because it is joined to the text before it
  // at compile time.
  EXPECT_EQ(token[0].header("user-agent"), "Zorvik/" ZORVIK_VERSION);

  const auto stored = stored_tokens(account->id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->platform, SocialPlatform::youtube);
  EXPECT_TRUE(stored->access.starts_with("ya29.access"));
  EXPECT_TRUE(stored->refresh.has_value());
  // A bound, not an exact value, because the clock moves on during the sign-in: with before at
  // 1000, the stored expiry must be 4599 or later.
  EXPECT_GE(stored->expires_at, before + 3599);
  EXPECT_EQ(stored->scope, google_scopes());
  EXPECT_EQ(stored->account, fakes::FakeSocial::kChannelId);
}

TEST_F(ConnectTest, TikTokSignInGoesThroughTheBrokerAndReadsTheUserName) {
  auto account = social_connect(*client_, SocialPlatform::tiktok);
  ASSERT_TRUE(account) << account.error().message;
  EXPECT_TRUE(account->id.starts_with("tt-"));
  EXPECT_EQ(account->account_id, fakes::FakeSocial::kOpenId);
  EXPECT_EQ(account->name, fakes::FakeSocial::kTikTokName);
  EXPECT_EQ(account->handle, fakes::FakeSocial::kTikTokUsername);
  // The same flag is true for the YouTube account above.
  EXPECT_FALSE(account->analytics);

  const auto consent = fake_.requests_to("/v2/auth/authorize/");
  ASSERT_EQ(consent.size(), 1U);
  // Matched in the raw query, so the check covers the order of the scopes and their commas sent as
  // %2C.
  EXPECT_NE(consent[0].query.find("scope=user.info.basic%2Cvideo.publish%2Cvideo.list"),
            std::string::npos);
  EXPECT_EQ(consent[0].params.find("code_challenge")->second.size(), 64U);
  const auto token = fake_.requests_to("/social/tiktok/token");
  ASSERT_EQ(token.size(), 1U);
  // The ordered variant keeps the keys as they were sent. A plain json object would sort them,
  // putting client_key first, and the order check below would no longer describe the request.
  const auto body = nlohmann::ordered_json::parse(token[0].body);
  std::vector<std::string> keys;
  for (const auto& [key, value] : body.items()) {
    keys.push_back(key);
  }
  // Unlike YouTube's form, this body has no client_secret.
  EXPECT_EQ(keys, (std::vector<std::string>{"code", "grant_type", "redirect_uri", "code_verifier",
                                            "client_key"}));
  EXPECT_EQ(token[0].header("x-rorov-app"), ZORVIK_VERSION);
  EXPECT_EQ(token[0].header("x-rorov-product"), "pellacor");
  // The entry records the open id, the same value as account_id, and not the user name.
  EXPECT_EQ(stored_tokens(account->id)->account, fakes::FakeSocial::kOpenId);
}

TEST_F(ConnectTest, RefusedSignInsStoreNothing) {
  // Five refused sign-ins and one accepted one follow. A difference of 1 at the end means that no
  // refusal touched the store, not even to read it.
  const int calls = store_->call_count();
  // Without video.publish the sign-in is refused, while the next one, lacking only video.list, is
  // accepted: the first scope is required and the second is not.
  fake_.set_tiktok_scope("user.info.basic, video.list");
  EXPECT_EQ(social_connect(*client_, SocialPlatform::tiktok).error().code, "social_scope");
  fake_.set_tiktok_scope("user.info.basic, video.publish");
  EXPECT_TRUE(social_connect(*client_, SocialPlatform::tiktok));

  fake_.set_google_scope("https://www.googleapis.com/auth/youtube.readonly");
  EXPECT_EQ(social_connect(*client_, SocialPlatform::youtube).error(),
            (SocialError{"social_scope",
                         "ตอนเชื่อมบัญชีไม่ได้ติ๊ก \"จัดการวิดีโอ YouTube\" · เชื่อมใหม่แล้วอนุญาตทุกข้อ", false}));
  // Lifts the narrowed scope, so that it cannot be the reason for the refusals that follow.
  fake_.set_google_scope(std::nullopt);
  fake_.refuse_next_consent({{"error", "access_denied"}});
  EXPECT_EQ(social_connect(*client_, SocialPlatform::youtube).error().message,
            "ยกเลิกในเบราว์เซอร์ · ยังไม่ได้เชื่อมบัญชี");
  // Here consent is granted and the sign-in fails only at the account look-up, so tokens already
  // obtained must not be stored either.
  fake_.set_channel(nullptr);
  EXPECT_EQ(social_connect(*client_, SocialPlatform::youtube).error().code, "social_no_channel");
  fake_.fail_next("/social/tiktok/token", 404, json::object());
  EXPECT_EQ(social_connect(*client_, SocialPlatform::tiktok).error().code, "social_broker");

  // Sign-in only writes to the store: the one accepted connection.
  EXPECT_EQ(store_->call_count() - calls, 1);
}

TEST_F(ConnectTest, TheListenerAnswersOtherPathsWithA404AndAWrongStateEndsTheAttempt) {
  // Carries both replies out of the detached thread. social_connect can return before that thread
  // has read its last reply, so the test waits on the future before it looks at them.
  std::promise<std::pair<core::http::Response, core::http::Response>> seen;
  auto client = make_client([&seen](const std::string& consent) {
    // The fetches run on their own thread because the opener has to return before the attempt
    // starts to wait. The redirect is worked out before the thread starts, so nothing refers to
    // the consent string after the callback ends.
    std::thread([&seen, redirect = redirect_of(consent)] {
      const std::string origin =
          redirect.substr(0, redirect.size() - std::string("/callback/").size());
      // Must come before the callback, which ends the attempt and the listener with it. That the
      // callback is still answered shows that a request for another path does not use up the
      // attempt.
      auto favicon = get(origin + "/favicon.ico");
      // The doubled slash is still taken as the callback path, so it is the state alone that fails
      // here.
      auto callback = get(origin + "/callback//?code=abc&state=not-it");
      seen.set_value({std::move(favicon), std::move(callback)});
    }).detach();
    return true;
  });
  EXPECT_EQ(
      social_connect(*client, SocialPlatform::youtube).error(),
      (SocialError{"social_state", "หน้ายืนยันในเบราว์เซอร์ไม่ตรงกับที่แอปเปิด · ลองเชื่อมบัญชีใหม่", false}));
  const auto [favicon, callback] = seen.get_future().get();
  EXPECT_EQ(favicon.head.status, 404);
  EXPECT_EQ(favicon.body, "");
  // The browser gets an ordinary 200 with the failure page, and the error goes to the caller of
  // social_connect.
  EXPECT_EQ(callback.head.status, 200);
  // Checked apart from the body, so a change to the page's text needs this number changed too.
  EXPECT_EQ(callback.head.header("content-length"), "310");
  EXPECT_EQ(callback.head.header("cache-control"), "no-store");
  EXPECT_EQ(callback.body, callback_page(false));
  // The code that came with the wrong state was never exchanged.
  EXPECT_TRUE(fake_.requests_to("/token").empty());
}

TEST_F(ConnectTest, TheWaitEndsOnItsTimeLimitOrACancelAndAnEarlierCancelIsForgotten) {
  // No attempt is running yet, so this cancel must leave nothing behind that would end the next
  // one.
  social_connect_cancel();
  EXPECT_TRUE(social_connect(*client_, SocialPlatform::youtube));

  std::string redirect;
  // The opener reports success but nobody visits the page, so only the 20 ms limit can end the
  // wait.
  auto patient = make_client(
      [&redirect](const std::string& consent) {
        redirect = redirect_of(consent);
        return true;
      },
      std::chrono::milliseconds(20));
  // The five minutes in the message are fixed text and do not follow the limit given to this
  // client.
  EXPECT_EQ(social_connect(*patient, SocialPlatform::youtube).error(),
            (SocialError{"social_timeout", "รอยืนยันในเบราว์เซอร์นานเกินไป (เกิน 5 นาที) · ลองเชื่อมบัญชีใหม่",
                         false}));
  EXPECT_EQ(get(redirect + "?state=x").head.status, 0);  // nobody listens any more

  auto waiting = make_client([](const std::string&) { return true; });
  std::atomic<bool> done{false};
  std::thread canceller([&done] {
    // Cancels until one lands while the attempt waits; one that comes earlier is forgotten.
    while (!done.load()) {
      social_connect_cancel();
      std::this_thread::yield();
    }
  });
  // Blocks this thread until a cancel lands, which is why the cancels come from another one.
  const auto cancelled = social_connect(*waiting, SocialPlatform::tiktok);
  // Has to be set before the join, or the canceller would loop on and the join would never return.
  done.store(true);
  canceller.join();
  EXPECT_EQ(cancelled.error(), (SocialError{"social_cancelled", "ยกเลิกการเชื่อมบัญชีแล้ว", false}));
}

TEST_F(ConnectTest, AMissingClientOrBrowserEndsTheAttemptBeforeAnyWait) {
  // Only TikTok is set up here. The two sign-ins below show that the check is made for the
  // platform asked for, so a missing YouTube client does not hold TikTok back.
  auto bare = SocialClient::build(
      SocialClientParts{.config = {.broker_base = "https://auth.zorvik.app/social",
                                   .tiktok_client_key = "zorvik-test-client-key"},
                        .open_in_browser = social::testing::consenting_browser()});
  ASSERT_TRUE(bare);
  EXPECT_EQ(social_connect(**bare, SocialPlatform::youtube).error(),
            (SocialError{"social_not_configured",
                         "ยังไม่ได้ตั้งค่าแอป YouTube ของ Zorvik (client ID) — โพสต์ไป YouTube ยังใช้ไม่ได้",
                         false}));
  EXPECT_TRUE(social_connect(**bare, SocialPlatform::tiktok));

  // An opener that returns false ends the attempt at once with its own error, instead of leaving
  // it to run into the time limit.
  auto no_browser = make_client([](const std::string&) { return false; });
  EXPECT_EQ(social_connect(*no_browser, SocialPlatform::youtube).error(),
            (SocialError{"social_browser", "เปิดเบราว์เซอร์ไม่ได้ · ลองอีกครั้ง", false}));
}

}  // namespace
}  // namespace zorvik::social
