// The card-encode session registry with a real ffmpeg encoder fed raw frames on its input.
#include "cards/card_sessions.hpp"
#include "cards/test_encoder.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/test_points.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace zorvik::cards {
namespace {

using namespace std::chrono_literals;

// Raw frames of four bytes per pixel for a square picture, `count` of them in one string.
std::string test_frames(int count) {
  return std::string(testing::kTestEncoderSide * testing::kTestEncoderSide * 4 * count, '\x40');
}

TEST(CardSessions, CancelKillsTheEncoderAndRemovesItsPartialFile) {
  testing::ScopedTempFolder temp;
  const auto cards = temp.path() / "p1" / "cards";
  std::filesystem::create_directories(cards);
  auto [encoder, opened] = testing::start_test_encoder(cards / "title.mp4");
  ASSERT_TRUE(encoder.encoder.write_stdin(test_frames(3)));
  // Waits for the helper's signal that the output was opened. Without it the check for the file
  // could run before ffmpeg has created it.
  opened.get();
  ASSERT_TRUE(std::filesystem::exists(cards / "title.mp4"));
  // The pid is read now because the encoder is moved into the session below, and the end of the
  // test still needs it.
  const pid_t pid = encoder.encoder.pid();

  auto& registry = CardSessionRegistry::instance();
  auto session = std::make_shared<CardSession>(std::move(encoder));
  ASSERT_TRUE(registry.add("card-1", session));
  EXPECT_FALSE(registry.add("card-1", session));
  // The refused second add leaves one entry. The registry is shared by the process, so this count
  // also relies on earlier tests having removed their sessions.
  EXPECT_EQ(registry.size(), 1u);
  const auto listed = registry.snapshot();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "card-1");
  EXPECT_EQ(session->running_output(), cards / "title.mp4");

  EXPECT_TRUE(cards_cancel_session("card-1"));
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_EQ(session->running_output(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(cards / "title.mp4"));
  // Signal 0 sends nothing and only asks whether the pid exists. A killed child that was not
  // waited for would still answer 0, so a failure here shows it was reaped as well.
  EXPECT_NE(::kill(pid, 0), 0) << "the encoder was collected";
  EXPECT_FALSE(cards_cancel_session("card-1"));
}

// A session whose encode has ended has nothing left to stop: the cancel only drops it.
TEST(CardSessions, CancelOfAnEndedSessionOnlyRemovesIt) {
  testing::ScopedTempFolder temp;
  auto [encoder, opened] = testing::start_test_encoder(temp.path() / "done.mp4");
  auto session = std::make_shared<CardSession>(std::move(encoder));
  // Taking the state out leaves the session empty, as after an ended encode, and makes the test
  // the owner of the encoder.
  auto finished = session->take_state();
  ASSERT_TRUE(finished);
  // Closing the input tells ffmpeg that no more frames come. It must precede the wait, or both
  // sides would wait for each other.
  finished->encoder.close_stdin();
  finished->encoder.wait();

  auto& registry = CardSessionRegistry::instance();
  ASSERT_TRUE(registry.add("card-2", session));
  EXPECT_TRUE(cards_cancel_session("card-2"));
  EXPECT_EQ(registry.find("card-2"), nullptr);
  EXPECT_FALSE(cards_cancel_session("unknown"));
}

// A cancel that arrives while a push holds the session waits for the push's step, then stops it.
TEST(CardSessions, CancelWaitsForTheStepThatHoldsTheSession) {
  testing::ScopedTempFolder temp;
  auto [encoder, opened] = testing::start_test_encoder(temp.path() / "held.mp4");
  auto session = std::make_shared<CardSession>(std::move(encoder));
  ASSERT_TRUE(CardSessionRegistry::instance().add("card-held", session));

  // The lock is kept behind a pointer so that the `reset` below can release it at a chosen moment.
  auto held = std::make_unique<CardSession::Locked>(session->lock());
  // The cancel needs its own thread, since it blocks on the lock this thread holds.
  auto cancel = std::async(std::launch::async, [] { return cards_cancel_session("card-held"); });
  // The cancel takes the entry out at once, then waits for the lock.
  while (CardSessionRegistry::instance().find("card-held")) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(held->state.has_value()) << "the held step still has the state";
  held->state->received = 7;
  // The lock must go before `cancel.get()`, or the two threads would wait for each other for good.
  held.reset();
  EXPECT_TRUE(cancel.get());
  EXPECT_FALSE(session->lock().state.has_value());
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "held.mp4"));
}

TEST(CardSessions, OneOutputIsClaimedByOneSessionAtATime) {
  auto& registry = CardSessionRegistry::instance();
  // A claim lasts as long as the returned object lives, and its end frees the path for the next
  // session.
  auto first = registry.claim_output("/p/cards/a.mp4");
  ASSERT_TRUE(first);
  EXPECT_FALSE(registry.claim_output("/p/cards/a.mp4"));
  EXPECT_TRUE(registry.claim_output("/p/cards/b.mp4"));  // dropped at once
  EXPECT_TRUE(registry.claim_output("/p/cards/b.mp4"));
  auto moved = std::move(*first);
  // Destroying the moved-from object must not release the path, as the claim now belongs to
  // `moved`.
  first.reset();
  EXPECT_FALSE(registry.claim_output("/p/cards/a.mp4")) << "the moved claim still holds it";
  { [[maybe_unused]] auto gone = std::move(moved); }
  EXPECT_TRUE(registry.claim_output("/p/cards/a.mp4"));
}

// A session that nobody pushes to, finishes or cancels is cancelled once the idle limit passes;
// one whose step is running is left alone.
TEST(CardSessions, AnIdleSessionIsCancelled) {
  testing::ScopedTempFolder temp;
  auto& registry = CardSessionRegistry::instance();
  auto [idle_encoder, idle_opened] = testing::start_test_encoder(temp.path() / "idle.mp4");
  ASSERT_TRUE(idle_encoder.encoder.write_stdin(test_frames(3)));
  idle_opened.get();
  const pid_t pid = idle_encoder.encoder.pid();
  auto idle = std::make_shared<CardSession>(std::move(idle_encoder));
  auto [busy_encoder, busy_opened] = testing::start_test_encoder(temp.path() / "busy.mp4");
  auto busy = std::make_shared<CardSession>(std::move(busy_encoder));
  ASSERT_TRUE(registry.add("card-idle", idle));
  ASSERT_TRUE(registry.add("card-busy", busy));

  {
    // The step has to begin before the limit is lowered, or the busy session could be cancelled as
    // idle too.
    SessionStep step(busy);
    // A promise cannot be copied; behind a shared pointer, the lambda that captures it can be.
    auto cancelled = std::make_shared<std::promise<void>>();
    core::testing::on_test_point([cancelled, said = false](std::string_view point) mutable {
      if (point == kIdleCancelPoint && !said) {
        // The point may be reached again, and setting a promise twice throws, so only the first
        // time counts.
        said = true;
        cancelled->set_value();
      }
    });
    set_card_idle_limit_for_testing(50ms);
    ASSERT_EQ(cancelled->get_future().wait_for(60s), std::future_status::ready);
    core::testing::on_test_point({});
    EXPECT_EQ(registry.find("card-idle"), nullptr);
    EXPECT_NE(registry.find("card-busy"), nullptr) << "a session in a step is not idle";
    // The limit is restored while the step still holds the busy session. At 50 ms it could go idle
    // after this block, and the cancel below would find nothing.
    set_card_idle_limit_for_testing(
        std::chrono::duration_cast<std::chrono::milliseconds>(kCardIdleLimit));
  }
  EXPECT_EQ(idle->running_output(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(temp.path() / "idle.mp4"));
  EXPECT_NE(::kill(pid, 0), 0) << "the idle encoder was collected";
  EXPECT_TRUE(cards_cancel_session("card-busy"));
  EXPECT_FALSE(cards_cancel_session("card-idle"));
}

}  // namespace
}  // namespace zorvik::cards
