// The card-encode session registry with a real ffmpeg encoder fed raw frames on its input.
#include "cards/card_sessions.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <future>
#include <memory>
#include <string>

namespace zorvik::cards {
namespace {

constexpr int kSide = 16;

// An ffmpeg that encodes 16x16 RGBA frames from its input into `output`; the returned future is
// ready once ffmpeg has opened the file and written its header.
std::pair<CardEncoder, std::future<void>> start_encoder(const std::filesystem::path& output) {
  auto opened = std::make_shared<std::promise<void>>();
  auto ready = opened->get_future();
  core::SubprocessOptions options;
  options.program = "ffmpeg";
  options.args = {"-hide_banner", "-nostdin", "-f",       "rawvideo", "-pix_fmt", "rgba",
                  "-s",           "16x16",    "-r",       "25",       "-i",       "pipe:0",
                  "-c:v",         "libx264",  "-pix_fmt", "yuv420p",  "-y",       output.string()};
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options =
      core::OutputOptions::lines([opened, said = false](std::string_view line) mutable {
        // ffmpeg names its output once the file is open and its header written.
        if (!said && line.starts_with("Output #0")) {
          said = true;
          opened->set_value();
        }
      });
  auto started = core::Subprocess::start(std::move(options));
  EXPECT_TRUE(started) << started.error().message();
  return {CardEncoder{std::move(*started), output}, std::move(ready)};
}

TEST(CardSessions, CancelKillsTheEncoderAndRemovesItsPartialFile) {
  testing::ScopedTempFolder temp;
  const auto cards = temp.path() / "p1" / "cards";
  std::filesystem::create_directories(cards);
  auto [encoder, opened] = start_encoder(cards / "title.mp4");
  ASSERT_TRUE(encoder.ffmpeg.write_stdin(std::string(kSide * kSide * 4 * 3, '\x40')));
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
  auto [encoder, opened] = start_encoder(temp.path() / "done.mp4");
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
