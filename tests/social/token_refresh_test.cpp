// Handing out access tokens: the five-minute margin, renewals through each platform's token
// endpoint merged into the stored set, lost grants, and concurrent renewals under the one lock.
#include "social/oauth/token_refresh.hpp"
#include "core/clock.hpp"
#include "core/test_points.hpp"
#include "social/client/social_http.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvik::social {
namespace {

// These tests ask refresh_social_token for an access token while the stored set is in different
// states, then check the answer, the set left in the store and the number of requests the fake
// token endpoints received. A set is saved by connecting an account, and retime moves its expiry
// times to make it fresh, due or beyond renewal. The last two tests run two renewals on threads
// and use test points to stop the first one while it holds the lock. Their counters, fed by a
// callback at those points, tell the test thread when the second renewal has arrived.
class TokenRefreshTest : public SocialTest {
 protected:
  // Stores the set of `id` with other times.
  void retime(const std::string& id, std::uint64_t expires_at,
              std::optional<std::uint64_t> refresh_expires_at = std::nullopt) {
    // The set must already be stored, because the optional is dereferenced unchecked.
    TokenSet tokens = *stored_tokens(id);
    tokens.expires_at = expires_at;
    // Leaving out the last argument clears a refresh expiry that was stored before; it does not
    // keep it.
    tokens.refresh_expires_at = refresh_expires_at;
    // A failed ASSERT returns from this helper alone, and the calling test runs on.
    ASSERT_TRUE(save_token_set(*client_, id, tokens));
  }
};

TEST_F(TokenRefreshTest, TheMarginDecidesAndARenewalKeepsWhatTheReplyLeavesOut) {
  const std::string id = connect_directly(SocialPlatform::youtube, "scope-a", 0);
  const TokenSet old = *stored_tokens(id);
  // With 310 seconds left the token is ten seconds outside the margin of 300, which leaves room
  // for the clock to tick before the call. The stored token must come back without a request.
  retime(id, core::now_unix_secs() + 310, 4'000'000'000);
  EXPECT_EQ(refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel())->access,
            old.access);
  EXPECT_EQ(fake_.google_token_requests(), 0);

  // Exactly 300 seconds left already counts as due. Time passing before the call only lowers the
  // figure, so this side of the margin needs no slack.
  retime(id, core::now_unix_secs() + 300, 4'000'000'000);
  const auto renewed =
      refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel());
  ASSERT_TRUE(renewed) << renewed.error().message;
  EXPECT_EQ(fake_.google_token_requests(), 1);
  EXPECT_NE(renewed->access, old.access);
  // Google's renewal gives neither a refresh token nor (here) a scope.
  EXPECT_EQ(renewed->refresh, old.refresh);
  EXPECT_EQ(renewed->refresh_expires_at, 4'000'000'000U);
  EXPECT_EQ(renewed->scope, "scope-a");
  EXPECT_EQ(renewed->account, old.account);
  // What the caller receives is also what was stored, including the fields carried over from the
  // old set.
  EXPECT_EQ(stored_tokens(id), renewed.value());
  const auto form = fake_.requests_to("/token").at(0).body;
  EXPECT_TRUE(form.starts_with("grant_type=refresh_token&refresh_token=")) << form;

  // A set without a lifetime is renewed every time; a forced call renews a fresh one.
  retime(id, 0, std::nullopt);
  // An absent refresh expiry does not block a renewal: it is treated as unknown, not as past.
  EXPECT_TRUE(refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()));
  EXPECT_TRUE(refresh_social_token(*client_, id, SocialPlatform::youtube, true, no_cancel()));
  // One renewal at the margin, one for the set without a lifetime and one forced make three.
  EXPECT_EQ(fake_.google_token_requests(), 3);
}

TEST_F(TokenRefreshTest, UnrenewableSetsAskForANewConnectionWithoutARequest) {
  const std::string reconnect_youtube =
      "การเชื่อมบัญชี YouTube หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง";
  const std::string tiktok = connect_directly(SocialPlatform::tiktok);
  // The connection exists but belongs to TikTok. Asking for it as YouTube is answered like a lost
  // connection, with the message of the platform asked for.
  EXPECT_EQ(
      refresh_social_token(*client_, tiktok, SocialPlatform::youtube, false, no_cancel()).error(),
      (SocialError{"social_reconnect", reconnect_youtube, false}));

  const std::string id = connect_directly(SocialPlatform::youtube);
  // The access token is long past and the refresh token ends this very second, which already
  // counts as over.
  retime(id, 1, core::now_unix_secs());
  EXPECT_EQ(
      refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()).error().code,
      "social_reconnect");
  // The refresh expiry is removed together with the refresh token, so the missing token is the
  // sole reason for the refusal. The access expiry is still 1 from the step above, which keeps the
  // set due.
  TokenSet bare = *stored_tokens(id);
  bare.refresh.reset();
  bare.refresh_expires_at.reset();
  ASSERT_TRUE(save_token_set(*client_, id, bare));
  EXPECT_EQ(
      refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()).error().code,
      "social_reconnect");
  // The same set without a refresh token is fine while its access token is far from expiry: the
  // margin is judged before the means of renewal.
  retime(id, 4'000'000'000);
  EXPECT_TRUE(refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()));
  EXPECT_EQ(fake_.google_token_requests(), 0);
  // An id with no stored set gets the same message as an expired one.
  EXPECT_EQ(refresh_social_token(*client_, "yt-0000000000000000", SocialPlatform::youtube, false,
                                 no_cancel())
                .error()
                .message,
            reconnect_youtube);
}

TEST_F(TokenRefreshTest, ARefusedRenewalDeletesTheSetAndOtherFailuresKeepIt) {
  // With 1 as the last argument the set is already due, so an unforced call goes to the token
  // endpoint.
  const std::string id = connect_directly(SocialPlatform::youtube, "", 1);
  fake_.revoke_refresh(*stored_tokens(id)->refresh);
  EXPECT_EQ(
      refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()).error().code,
      "social_reconnect");
  EXPECT_EQ(stored_tokens(id), std::nullopt);
  // The refused set is gone by now, so this second call fails without asking Google again and the
  // count stays at 1.
  EXPECT_EQ(
      refresh_social_token(*client_, id, SocialPlatform::youtube, false, no_cancel()).error().code,
      "social_reconnect");
  EXPECT_EQ(fake_.google_token_requests(), 1);

  const std::string tiktok = connect_directly(SocialPlatform::tiktok, "", 1);
  // A 502 says nothing about the grant itself, so the set has to survive for a later attempt.
  fake_.fail_next("/social/tiktok/token", 502, nlohmann::json::object());
  EXPECT_EQ(refresh_social_token(*client_, tiktok, SocialPlatform::tiktok, false, no_cancel())
                .error()
                .code,
            "social_server");
  EXPECT_TRUE(stored_tokens(tiktok).has_value());

  auto endpoints = SocialEndpoints::published();
  endpoints.google_token = "https://127.0.0.1:1/token";
  // This client differs in its Google token address, where the connection is expected to fail. It
  // must still find the set saved below through the fixture; otherwise the answer would be
  // social_reconnect instead of social_network.
  auto unreachable = SocialClient::build(
      SocialClientParts{.config = social::testing::test_oauth_config(), .endpoints = endpoints});
  const std::string kept = connect_directly(SocialPlatform::youtube, "", 1);
  EXPECT_EQ(
      refresh_social_token(**unreachable, kept, SocialPlatform::youtube, false, no_cancel())
          .error(),
      (SocialError{"social_network", "เชื่อมต่ออินเทอร์เน็ตไม่ได้ · ตรวจการเชื่อมต่อแล้วลองอีกครั้ง", true}));
  EXPECT_TRUE(stored_tokens(kept).has_value());
}

TEST_F(TokenRefreshTest, TwoTasksFindingTheSameSetDueMakeOneTokenRequest) {
  const std::string id = connect_directly(SocialPlatform::tiktok, "", 1);
  std::mutex mutex;
  std::condition_variable reached;
  int waiting = 0;
  int renewing = 0;
  // The callback runs on the renewing threads, so the counters change under the mutex that the
  // waits below also use.
  core::testing::on_test_point([&](std::string_view point) {
    std::lock_guard lock(mutex);
    waiting += point == kRefreshWaitsPoint ? 1 : 0;
    renewing += point == kRefreshRenewsPoint ? 1 : 0;
    reached.notify_all();
  });
  // The pause must be in place before the first thread starts, or that renewal could finish before
  // the second one begins.
  core::testing::pause_at(std::string(kRefreshRenewsPoint));

  // Both results start as errors, so a thread that never assigned its result fails the ASSERT
  // below.
  SocialResult<TokenSet> first = std::unexpected(SocialError{});
  SocialResult<TokenSet> second = std::unexpected(SocialError{});
  std::thread a([&] {
    first = refresh_social_token(*client_, id, SocialPlatform::tiktok, false, no_cancel());
  });
  {
    std::unique_lock lock(mutex);
    reached.wait(lock, [&] { return renewing == 1; });  // the first holds the lock
  }
  std::thread b([&] {
    second = refresh_social_token(*client_, id, SocialPlatform::tiktok, false, no_cancel());
  });
  {
    std::unique_lock lock(mutex);
    // The first renewal passed the waiting point too, on its way to the lock, so a count of 2
    // means the second has arrived there.
    reached.wait(lock, [&] { return waiting == 2; });  // the second waits for it
  }
  // Resuming any earlier could let the second task start after the renewal was stored, and the
  // test would then prove nothing about waiting.
  core::testing::resume(kRefreshRenewsPoint);
  a.join();
  b.join();
  // The callback refers to locals of this test, so it is removed before they go out of scope, and
  // after both threads have ended.
  core::testing::on_test_point({});

  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->access, second->access);
  // Once the second task gets the lock it must look at the stored set again. If it acted on the
  // set it saw before waiting, it would send a second request.
  EXPECT_EQ(fake_.tiktok_token_requests(), 1);
  // The broker's renewal brings a new refresh token, which replaces the old one.
  EXPECT_EQ(stored_tokens(id)->refresh, first->refresh);
}

// A posting job cancelled while its renewal waits behind another's gives up the wait at once; the
// other renewal goes on and the set it stores is the connection's.
TEST_F(TokenRefreshTest, ACancelledRenewalStopsWaitingForTheLock) {
  const std::string id = connect_directly(SocialPlatform::tiktok, "", 1);
  std::mutex mutex;
  std::condition_variable reached;
  int waiting = 0;
  int renewing = 0;
  core::testing::on_test_point([&](std::string_view point) {
    std::lock_guard lock(mutex);
    waiting += point == kRefreshWaitsPoint ? 1 : 0;
    renewing += point == kRefreshRenewsPoint ? 1 : 0;
    reached.notify_all();
  });
  core::testing::pause_at(std::string(kRefreshRenewsPoint));

  SocialResult<TokenSet> holder = std::unexpected(SocialError{});
  std::thread a([&] {
    holder = refresh_social_token(*client_, id, SocialPlatform::tiktok, false, no_cancel());
  });
  {
    std::unique_lock lock(mutex);
    reached.wait(lock, [&] { return renewing == 1; });
  }
  core::CancelSource cancel;
  SocialResult<TokenSet> cancelled = std::unexpected(SocialError{});
  bool gave_up = false;
  std::thread b([&] {
    // The cancel flag goes to this renewal alone; the holder runs with no_cancel, so cancelling
    // cannot end it.
    cancelled = refresh_social_token(*client_, id, SocialPlatform::tiktok, false, cancel.flag());
    std::lock_guard lock(mutex);
    gave_up = true;
    reached.notify_all();
  });
  {
    std::unique_lock lock(mutex);
    reached.wait(lock, [&] { return waiting == 2; });
  }
  // Set after the second renewal reached the waiting point, so the cancel meets a renewal under
  // way and not one still to start.
  cancel.set();
  bool gave_up_while_held = false;
  int renewals_while_held = 0;
  {
    // The first still holds the lock: only a wait that watches the cancel can end now.
    std::unique_lock lock(mutex);
    // The wait is bounded because a renewal that ignored the cancel would stay behind the paused
    // holder for good. The outcome is kept in a variable and checked after the joins: an ASSERT
    // returning here would destroy running threads and end the process.
    gave_up_while_held =
        reached.wait_for(lock, fakes::FakeSocial::kConditionLimit, [&] { return gave_up; });
    renewals_while_held = renewing;
  }
  core::testing::resume(kRefreshRenewsPoint);
  a.join();
  b.join();
  core::testing::on_test_point({});

  EXPECT_TRUE(gave_up_while_held);
  // One renewal at this moment means the cancelled one left without ever getting past the lock.
  EXPECT_EQ(renewals_while_held, 1);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().code, "social_cancelled");
  ASSERT_TRUE(holder);
  EXPECT_EQ(fake_.tiktok_token_requests(), 1);
  // The cancelled call neither deleted nor replaced the set; the store holds what the first
  // renewal brought.
  EXPECT_EQ(stored_tokens(id)->access, holder->access);
}

}  // namespace
}  // namespace zorvik::social
