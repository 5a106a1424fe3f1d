// Usage events through `zorvik-testhost --setup` with analytics on and the fake analytics
// collector routed under its real host name: the exit's delivery pass sends them, and a
// collector that never answers cannot hold the exit beyond its deadline.
#include "analytics/analytics_config.hpp"
#include "fakes/analytics_collector/fake_analytics_collector.hpp"
#include "fakes/loopback_http.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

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

// The host killed (SIGKILL) in the middle of a stream of tracked events, at several points: the
// queue file it leaves is whole JSON, and every event it answered is in it or with the collector.
TEST(AnalyticsHost, AKillDuringAStreamOfEventsLosesNothingAnswered) {
  fakes::FakeAnalyticsCollector collector(analytics_collect_url());
  for (const int kill_after : {1, 3, 8, 20}) {
    auto host = start_host(collector);
    ASSERT_TRUE(host);
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::string> answered;  // guarded by mutex
    // Calls one after another, as the page sends them, until the host is gone.
    std::thread page([&] {
      for (int i = 0;; ++i) {
        const std::string name = "stream_" + std::to_string(kill_after) + "_" + std::to_string(i);
        const json body = {{"events", {{{"name", name}}}}};
        const auto reply =
            fakes::loopback_post(host->port(), "/invoke/analytics_track", body.dump(),
                                 "application/json", std::chrono::seconds(30));
        if (!reply || reply->status != 200 || json::parse(reply->body)["ok"] != true) {
          return;
        }
        {
          std::lock_guard lock(mutex);
          answered.insert(name);
        }
        changed.notify_all();
      }
    });
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return answered.size() >= static_cast<std::size_t>(kill_after); });
    }
    // The next call is on its way, or about to be: the kill lands amid the stream.
    ASSERT_EQ(::kill(host->pid(), SIGKILL), 0);
    page.join();
    (void)host->stop();

    const json saved = json::parse(file_text(host->data_dir() / "analytics-queue.json"));
    ASSERT_TRUE(saved.is_array()) << kill_after;
    std::set<std::string> kept;
    for (const auto& event : saved) {
      kept.insert(event.at("name").get<std::string>());
    }
    for (const auto& batch : collector.batches()) {
      for (const auto& event : batch.body["events"]) {
        kept.insert(event["name"].get<std::string>());
      }
    }
    for (const auto& name : answered) {
      EXPECT_TRUE(kept.contains(name)) << name << " was answered and is gone";
    }
  }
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
