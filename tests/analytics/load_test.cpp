// The setup step's part of analytics: the install's client id and the saved queue.
#include "analytics/analytics_load.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/testing.hpp"
#include "core/record.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorvik::analytics {
namespace {

using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;

// The bytes come back exactly as stored, as binary mode changes no line ends. A file that cannot
// be opened gives an empty string, not an error.
std::string read_text_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void write_text_file(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // load that follows finds the whole text.
  std::ofstream(path, std::ios::binary) << text;
}

Queued saved_event(std::string name, std::uint64_t ts) {
  return Queued{std::move(name), nlohmann::json::object(), ts, std::nullopt};
}

std::string queue_file(const std::vector<Queued>& events) {
  return core::record::write(events).dump();
}

TEST(AnalyticsLoad, AnalyticsStateFromTheDataFolder) {
  testing::set_api_secret("abcdefghijklmnopqrstuv");
  ScopedTempFolder temp;
  const auto data = temp.path() / "data";
  write_text_file(data / "analytics-id", "  123.456\n");
  // Timestamps run from 0 to 498, so they tell which saved events survive. With the two early ones
  // there are 501 events for 500 places: ts 0 goes, ts 1 to 498 take places 0 to 497, and early_a
  // and early_b come last.
  std::vector<Queued> saved;
  for (int i = 0; i < 499; ++i)
    saved.push_back(saved_event("saved", static_cast<std::uint64_t>(i)));
  write_text_file(data / "analytics-queue.json", queue_file(saved));
  {
    // The inner block ends this handle's life before load_analytics_state runs, so the load does
    // not start while the test still holds the state.
    auto state = analytics_state_lock();
    state->queue.push_back(saved_event("early_a", 1000));
    state->queue.push_back(saved_event("early_b", 1001));
  }

  load_analytics_state(data);

  auto state = analytics_state_lock();
  EXPECT_EQ(state->client_id, "123.456");
  EXPECT_EQ(state->data_dir, data);
  ASSERT_EQ(state->queue.size(), 500u);  // 499 saved + 2 early, the oldest dropped
  EXPECT_EQ(state->queue.front().ts, 1u);
  EXPECT_EQ(state->queue[497].name, "saved");
  EXPECT_EQ(state->queue[498].name, "early_a");
  EXPECT_EQ(state->queue.back().name, "early_b");
}

TEST(AnalyticsLoad, TheIdIsTrimmedOfUnicodeWhiteSpace) {
  testing::set_api_secret("abcdefghijklmnopqrstuv");
  // Length counts after trimming: the second id is 69 bytes as stored and 63 once trimmed, and is
  // kept.
  const std::pair<std::string, std::string> cases[] = {
      {"\u3000\u00a0123.456\u2003\n", "123.456"},
      {"\u2028" + std::string(63, 'x') + "\u3000", std::string(63, 'x')},
      {"\u00a0ไอดี\u00a0", "ไอดี"},
      {"\ufeff123\u205f", "\ufeff123"},  // a byte-order mark is not white space
  };
  for (const auto& [stored, id] : cases) {
    ScopedTempFolder temp;
    write_text_file(temp.path() / "analytics-id", stored);
    load_analytics_state(temp.path());
    EXPECT_EQ(analytics_state_lock()->client_id, id) << stored;
    // Trimming changes only the id in memory; the file keeps its white space.
    EXPECT_EQ(read_text_file(temp.path() / "analytics-id"), stored);
  }
}

TEST(AnalyticsLoad, AnUnusableIdIsReplacedAndABrokenQueueIsEmpty) {
  testing::set_api_secret("abcdefghijklmnopqrstuv");
  // The last literal is split because "\xff3" would be read as one longer hex escape. Its 0xff
  // byte makes the id invalid UTF-8.
  for (const std::string& id : {std::string(""), std::string("   "), std::string(64, 'x'),
                                std::string("\u00a0\u3000\u2029"),
                                std::string("12\xff"
                                            "3")}) {
    ScopedTempFolder temp;
    write_text_file(temp.path() / "analytics-id", id);
    // This is valid JSON, but the record has no params or ts, so the queue loads as empty.
    write_text_file(temp.path() / "analytics-queue.json", R"([{"name":"x"}])");
    load_analytics_state(temp.path());
    auto state = analytics_state_lock();
    // The replacement id must reach the file too, or the next start would find another one.
    EXPECT_EQ(read_text_file(temp.path() / "analytics-id"), state->client_id);
    EXPECT_NE(state->client_id, id);
    EXPECT_TRUE(state->queue.empty());
  }
}

TEST(AnalyticsLoad, AnalyticsOffTouchesNothing) {
  testing::set_api_secret("  ");
  ScopedTempFolder temp;
  load_analytics_state(temp.path() / "data");
  EXPECT_FALSE(fs::exists(temp.path() / "data"));
  EXPECT_FALSE(analytics_state_lock()->data_dir.has_value());
}

}  // namespace
}  // namespace zorvik::analytics
