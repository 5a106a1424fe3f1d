// The timeline-words command through the dispatch: an edit list with too many sources is refused
// before any is looked up, and a walk that fails to complete answers the read failure.
#include "commands/render_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/test_points.hpp"
#include "render/timeline_words.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace zorvik::render {
namespace {

using commands::ReplyOutcome;
using commands::testing::dispatch_and_wait;
using nlohmann::json;

// Built once on first use and shared by the tests, which only dispatch through it.
const commands::CommandRegistry& render_registry() {
  static const commands::CommandRegistry instance = [] {
    commands::CommandRegistry registry;
    register_render_commands(registry);
    return registry;
  }();
  return instance;
}

// Names the sources s0, s1 and so on: a count of 2 gives s0 at /media/clip0.mp4 and s1 at
// /media/clip1.mp4. The count must be at least 1, because the single range plays s0.
json edl_with_sources(std::size_t count) {
  json sources = json::object();
  for (std::size_t i = 0; i < count; ++i) {
    sources["s" + std::to_string(i)] = "/media/clip" + std::to_string(i) + ".mp4";
  }
  return {{"version", 1},
          {"sources", sources},
          {"ranges", json::array({{{"source", "s0"}, {"start", 0}, {"end", 1}}})},
          {"output", {{"width", 1080}, {"height", 1920}, {"fps", 30}}}};
}

// A project folder below the data folder's projects root.
class TimelineWordsCommandTest : public zorvik::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    std::filesystem::create_directories(default_root() / "p1");
  }
  // Removes the hook first: it is process-wide, and one test's hook refers to a local counter
  // while the other's throws, so neither may be reached by a later test.
  void TearDown() override {
    core::testing::on_test_point({});
    StoreTest::TearDown();
  }
  json args(std::size_t sources) const {
    return {{"projectDir", (default_root() / "p1").string()}, {"edl", edl_with_sources(sources)}};
  }
};

TEST_F(TimelineWordsCommandTest, TooManySourcesAreRefusedBeforeAnyIsLookedUp) {
  // Atomic because the hook runs on whichever thread walks the sources, while the test reads the
  // count from its own.
  std::atomic<int> looked_up = 0;
  core::testing::on_test_point(
      [&](std::string_view point) { looked_up += point == kTimelineWordsSourcePoint ? 1 : 0; });
  // One source above the limit. The refusal comes from decoding the arguments and is a plain
  // string, so the walk never starts and the count stays 0.
  const auto refused = dispatch_and_wait(render_registry(), "media_timeline_words", args(10'001));
  EXPECT_EQ(refused.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(json::parse(refused.json).get<std::string>(),
            "invalid args `edl` for command `media_timeline_words`: sources: invalid length 10001, "
            "expected at most 10000 items");
  EXPECT_EQ(looked_up.load(), 0);

  // Exactly at the limit the call is accepted. Only s0 is used by a range, yet the count reaches
  // 10'000, so every source is looked up. The new project has no words to give, hence "[]".
  const auto answered = dispatch_and_wait(render_registry(), "media_timeline_words", args(10'000));
  EXPECT_EQ(answered.outcome, ReplyOutcome::resolved) << answered.json;
  EXPECT_EQ(answered.json, "[]");
  EXPECT_EQ(looked_up.load(), 10'000);
}

TEST_F(TimelineWordsCommandTest, AWalkThatFailsAnswersTheReadFailure) {
  // Throws at the first source, in place of a real read error. The exception must become a
  // rejection, with its text kept in "detail" behind "timeline words: ".
  core::testing::on_test_point([](std::string_view point) {
    if (point == kTimelineWordsSourcePoint) {
      throw std::runtime_error("Input/output error");
    }
  });
  const auto failed = dispatch_and_wait(render_registry(), "media_timeline_words", args(2));
  EXPECT_EQ(failed.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(json::parse(failed.json),
            json({{"code", "io"},
                  {"message", "อ่านคำบรรยาย ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์"},
                  {"detail", "timeline words: Input/output error"}}));
}

}  // namespace
}  // namespace zorvik::render
