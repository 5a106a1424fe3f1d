/*
 * Checks the text of a log line, then has several threads write to standard error at once and
 * examines the captured output line by line.
 */
#include "core/log.hpp"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using zorvik::core::LogLevel;

// Information lines carry no level word, and a colon within the message is left as it is.
TEST(LogTest, LineShowsSubsystemAndLevelBeyondInformation) {
  EXPECT_EQ(zorvik::core::log_line_text(LogLevel::info, "matte", "12 frames"),
            "[matte] 12 frames\n");
  EXPECT_EQ(zorvik::core::log_line_text(LogLevel::warning, "matte", "GPU unavailable"),
            "[matte] warning: GPU unavailable\n");
  EXPECT_EQ(zorvik::core::log_line_text(LogLevel::error, "matte", "onnxruntime: broken"),
            "[matte] error: onnxruntime: broken\n");
}

// Lines from several threads at once reach standard error each whole, none cut into another.
TEST(LogTest, LinesFromThreadsNeverInterleave) {
  constexpr int kThreads = 4;
  constexpr int kLines = 200;
  // Long lines give a write done in pieces more chance to be cut by another thread.
  const std::string filler(300, 'x');
  ::testing::internal::CaptureStderr();
  {
    // The threads join when this scope closes, so every line is written before the capture is
    // read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &filler] {
        for (int i = 0; i < kLines; ++i) {
          zorvik::core::log(LogLevel::warning, "test", "{} {} {}", t, i, filler);
        }
      });
    }
  }
  const std::string said = ::testing::internal::GetCapturedStderr();
  std::istringstream lines(said);
  std::set<std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_TRUE(line.starts_with("[test] warning: ")) << line;
    EXPECT_TRUE(line.ends_with(" " + filler)) << line;
    seen.insert(line);
  }
  // Each pair of thread and line number is unique, so 4 × 200 = 800 distinct lines means none was
  // lost.
  EXPECT_EQ(seen.size(), std::size_t{kThreads * kLines});
  EXPECT_TRUE(said.ends_with('\n'));
}

}  // namespace
