// The card-encode session registry with a real ffmpeg encoder fed raw frames on its input.
#include "cards/card_sessions.hpp"
#include "cards/test_encoder.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace zorvik::cards {
namespace {

TEST(CardSessions, CancelKillsTheEncoderAndRemovesItsPartialFile) {
  testing::ScopedTempFolder temp;
  const auto cards = temp.path() / "p1" / "cards";
  std::filesystem::create_directories(cards);
  auto [encoder, opened] = testing::start_test_encoder(cards / "title.mp4");
  ASSERT_TRUE(encoder.ffmpeg.write_stdin(
      std::string(testing::kTestEncoderSide * testing::kTestEncoderSide * 4 * 3, '\x40')));
  opened.get();
  ASSERT_TRUE(std::filesystem::exists(cards / "title.mp4"));
  const pid_t pid = encoder.ffmpeg.pid();

  auto& registry = CardSessionRegistry::instance();
  auto session = std::make_shared<CardSession>(std::move(encoder));
  ASSERT_TRUE(registry.add("card-1", session));
  EXPECT_FALSE(registry.add("card-1", session));
  EXPECT_EQ(registry.size(), 1u);
  const auto listed = registry.snapshot();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].first, "card-1");
  EXPECT_EQ(session->running_output(), cards / "title.mp4");

  EXPECT_TRUE(cards_cancel_session("card-1"));
  EXPECT_EQ(registry.size(), 0u);
  EXPECT_EQ(session->running_output(), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(cards / "title.mp4"));
  EXPECT_NE(::kill(pid, 0), 0) << "the encoder was collected";
  EXPECT_FALSE(cards_cancel_session("card-1"));
}

// A session whose encode has ended has nothing left to stop: the cancel only drops it.
TEST(CardSessions, CancelOfAnEndedSessionOnlyRemovesIt) {
  testing::ScopedTempFolder temp;
  auto [encoder, opened] = testing::start_test_encoder(temp.path() / "done.mp4");
  auto session = std::make_shared<CardSession>(std::move(encoder));
  auto finished = session->take_encoder();
  ASSERT_TRUE(finished);
  finished->ffmpeg.close_stdin();
  finished->ffmpeg.wait();

  auto& registry = CardSessionRegistry::instance();
  ASSERT_TRUE(registry.add("card-2", session));
  EXPECT_TRUE(cards_cancel_session("card-2"));
  EXPECT_EQ(registry.find("card-2"), nullptr);
  EXPECT_FALSE(cards_cancel_session("unknown"));
}

}  // namespace
}  // namespace zorvik::cards
