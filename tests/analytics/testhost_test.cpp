// Usage events through `zorvik-testhost --setup` with analytics on and the fake analytics
// collector routed under its real host name: the exit's delivery pass sends them, and a
// collector that never answers cannot hold the exit beyond its deadline.
#include "analytics/analytics_config.hpp"
#include "fakes/analytics_collector/fake_analytics_collector.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace zorvik::analytics {
namespace {

using nlohmann::json;

constexpr char kSecret[] = "AbCdEfGhIjKlMnOpQrStUv";

std::string file_text(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::unique_ptr<fakes::TestHostProcess> start_host(const fakes::FakeAnalyticsCollector& collector) {
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "analytics-host",
                                                .route_to = &collector.server(),
                                                .setup = true,
                                                .args = {"--analytics-secret", kSecret}});
  EXPECT_TRUE(started) << started.error();
  return started ? std::move(*started) : nullptr;
}

const json kEvents = {{"events", {{{"name", "app_open"}, {"params", {{"language", "th"}}}}}}};

TEST(AnalyticsHost, TrackedEventsLeaveWithTheExitPass) {
  fakes::FakeAnalyticsCollector collector(analytics_collect_url());
  auto host = start_host(collector);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->invoke("analytics_track", kEvents), json({{"ok", true}, {"value", nullptr}}));
  const auto client_id = file_text(host->data_dir() / "analytics-id");
  EXPECT_EQ(host->stop(), 0);

  const auto batches = collector.batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].api_secret, kSecret);
  EXPECT_EQ(batches[0].body["client_id"], client_id);
  EXPECT_EQ(batches[0].body["events"][0]["name"], "app_open");
  EXPECT_EQ(batches[0].body["events"][0]["params"]["language"], "th");
  EXPECT_EQ(batches[0].body["events"][0]["params"]["os"], "linux");
  EXPECT_EQ(file_text(host->data_dir() / "analytics-queue.json"), "[]");
}

TEST(AnalyticsHost, ACollectorThatNeverAnswersDoesNotHoldTheExit) {
  fakes::FakeAnalyticsCollector collector(analytics_collect_url());
  collector.stop_answering();
  auto host = start_host(collector);
  ASSERT_TRUE(host);
  EXPECT_EQ(host->invoke("analytics_track", kEvents)["ok"], true);
  // Ended by itself (a stop that had to kill it answers another status) while the collector
  // still held the request unanswered.
  EXPECT_EQ(host->stop(), 0);
  EXPECT_EQ(collector.batches().size(), 1u);
  const auto saved = json::parse(file_text(host->data_dir() / "analytics-queue.json"));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0]["name"], "app_open");
}

}  // namespace
}  // namespace zorvik::analytics
