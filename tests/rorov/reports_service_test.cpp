// App pings, usage reports and enrolment against the fake service.
#include "rorov/enrollment.hpp"
#include "rorov/reports.hpp"
#include "rorov_fixture.hpp"

#include <nlohmann/json.hpp>

#include <thread>

namespace zorvik::rorov {
namespace {

using nlohmann::json;
using Reports = testing::RorovServiceTest;

// The fixture's now_ drives the session's clock, so the times are exact: a ping at 0 s is stored,
// one at 59 s is throttled, and at 61 s the open flag decides, false being throttled and true
// being sent. The 503 that answers it is reported by its status, and 61 s later a ping goes out
// again.
TEST_F(Reports, PingsAreThrottledPerWindowAndRetriedAfterNoReply) {
  EXPECT_EQ(rorov_app_ping(*session_, endpoints(), true), (ReportResult{true, "stored"}));
  const auto sent = fake_.requests_to("/pellacor/ping");
  ASSERT_EQ(sent.size(), 1u);
  // The body is compared as text, so field order and the unquoted booleans are part of the check.
  // The 64 c's are the device id that fresh_session passes in.
  EXPECT_EQ(sent[0].body, R"({"v":1,"device":")" + std::string(64, 'c') +
                              R"(","os":"linux","signedIn":false,"open":true})");
  EXPECT_EQ(sent[0].header("x-rorov-app"), "0.1.45");
  EXPECT_EQ(sent[0].header("x-rorov-machine"), "");

  now_ += std::chrono::seconds(59);
  EXPECT_EQ(rorov_app_ping(*session_, endpoints(), true), (ReportResult{false, "throttled"}));
  now_ += std::chrono::seconds(2);
  EXPECT_EQ(rorov_app_ping(*session_, endpoints(), false), (ReportResult{false, "throttled"}));
  fake_.fail_next("/pellacor/ping", 503, json::object());
  EXPECT_EQ(rorov_app_ping(*session_, endpoints(), true), (ReportResult{false, "http_503"}));
  now_ += std::chrono::seconds(61);
  fake_.fail_next("/pellacor/ping", 200, json{{"stored", false}});
  EXPECT_EQ(rorov_app_ping(*session_, endpoints(), true), (ReportResult{true, "server_throttled"}));

  auto anonymous = make_session({"", "0.1.45", ""}, session_->key_store);
  EXPECT_EQ(rorov_app_ping(*anonymous, endpoints(), true), (ReportResult{false, "no_device"}));
  auto odd_version = make_session({std::string(64, 'c'), "0.1", ""}, session_->key_store);
  EXPECT_EQ(rorov_app_ping(*odd_version, endpoints(), true), (ReportResult{false, "app_version"}));
}

TEST_F(Reports, UsageReportsSendClampedCountsOfASignedInAccount) {
  UsageCounts counts;
  counts.channels = -3;
  counts.projects = 250'000;
  counts.last_edit_at = " 2026-03-04T05:06:07.890Z ";
  // Being signed out is answered before any request and leaves the throttle window unused: the
  // clock does not move in this test, yet the unforced report after sign-in is stored.
  EXPECT_EQ(rorov_usage_report(*session_, endpoints(), counts, false),
            (ReportResult{false, "signed_out"}));
  EXPECT_TRUE(fake_.requests().empty());

  sign_in_directly();
  EXPECT_EQ(rorov_usage_report(*session_, endpoints(), counts, false),
            (ReportResult{true, "stored"}));
  const auto sent = fake_.requests_to("/pellacor/telemetry");
  ASSERT_EQ(sent.size(), 1u);
  // -3 becomes 0, 250000 becomes 100000, the unset clips count goes out as 0, and the spaces
  // around the date are gone.
  EXPECT_EQ(sent[0].body,
            R"({"v":1,"channels":0,"projects":100000,"clips":0,"rendersTotal":0,)"
            R"("sampleRenders":0,"lastEditAt":"2026-03-04T05:06:07.890Z","appVersion":"0.1.45",)"
            R"("os":"linux"})");
  EXPECT_EQ(sent[0].header("x-rorov-account"), fakes::FakeRorov::kAccountToken);
  EXPECT_EQ(rorov_usage_report(*session_, endpoints(), counts, false),
            (ReportResult{false, "throttled"}));
  EXPECT_EQ(rorov_usage_report(*session_, endpoints(), counts, true),
            (ReportResult{true, "stored"}));
}

TEST_F(Reports, ConcurrentEnrolmentsTalkToTheServiceOnce) {
  std::vector<aicore::AiResult<std::string>> results(3);
  std::vector<std::thread> threads;
  // results has its full size before the first thread starts and is not resized later, so the
  // element captured through [&] stays in place while its thread writes to it.
  for (auto& result : results) {
    threads.emplace_back([&] { result = enroll_device(*session_, endpoints()); });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (const auto& result : results) {
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "device-token-1");
  }
  // Two requests make up one enrolment; three threads enrolling separately would have produced
  // more.
  EXPECT_EQ(fake_.requests_to("/enroll").size(), 2u);
  EXPECT_FALSE(session_->enroll_failed.load());

  // A failed answer leaves the failure flag set and nothing stored.
  auto other = fresh_session();
  // The blank replaces whatever token the first half stored, so the new session has to enrol
  // again. The answer then fails to decode despite its status 200.
  backend_->put(secrets::current_service(), names().device, " ");
  fake_.fail_next("/enroll", 200, json{{"bits", 8}});
  const auto failed = enroll_device(*other, endpoints());
  ASSERT_FALSE(failed);
  EXPECT_EQ(std::string(failed.error().code), "decode");
  EXPECT_TRUE(other->enroll_failed.load());
}

}  // namespace
}  // namespace zorvik::rorov
