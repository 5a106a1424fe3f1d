// The crash commands as the page calls them, through `zorvik-testhost --setup` with the fake
// error collector routed under its real host name.
#include "crash/collector_client.hpp"
#include "fakes/error_collector/fake_error_collector.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::crash {
namespace {

using nlohmann::json;

// Starts the test host as a process of its own, routed to a fake collector, plays the page's crash
// commands against it and then checks which events arrived. The order matters: the breadcrumb and
// the first reports come before reporting is turned off, the last report and the diagnostics after
// it, and the expected events depend on that sequence.
TEST(CrashCommands, ReportsAndDiagnosticsReachTheCollector) {
  fakes::FakeErrorCollector collector(collector_base_url(), collector_api_key());
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "crash-host",
                                                .route_to = &collector.server(),
                                                .setup = true});
  ASSERT_TRUE(started) << started.error();
  auto& host = **started;

  // Compared as ordered JSON, so the order of the keys counts here as well.
  EXPECT_EQ(host.invoke_ordered("crash_settings"),
            nlohmann::ordered_json::parse(
                R"({"ok":true,"value":{"enabled":true,"active":true,"pending":0}})"));
  EXPECT_EQ(host.invoke("crash_breadcrumb", {{"text", "route /settings"}}),
            json({{"ok", true}, {"value", nullptr}}));
  // Refused by the dispatch, so it never reaches the trail below.
  const json nul = host.invoke("crash_breadcrumb", {{"text", std::string("cut\0here", 8)}});
  EXPECT_EQ(nul["ok"], false) << nul;
  EXPECT_EQ(host.invoke("crash_report", {{"report", {{"kind", "error"}, {"message", "boom"}}}}),
            json({{"ok", true}, {"value", true}}));
  // A repeat of the same report is no error: the command succeeds, and the value false says it was
  // not sent.
  EXPECT_EQ(host.invoke("crash_report", {{"report", {{"kind", "error"}, {"message", "boom"}}}}),
            json({{"ok", true}, {"value", false}}));
  const json missing = host.invoke("crash_report", {{"report", {{"kind", "error"}}}});
  EXPECT_EQ(missing["ok"], false);

  const json preview = host.invoke("crash_diagnostics_preview");
  EXPECT_EQ(preview["value"]["app"], "Zorvik 0.1.45 (release)");
  EXPECT_EQ(preview["value"]["crash_reports"], "on");

  EXPECT_EQ(
      host.invoke("crash_set_enabled", {{"enabled", false}}),
      json({{"ok", true}, {"value", {{"enabled", false}, {"active", false}, {"pending", 0}}}}));
  // The message is new, so false here comes from the switch and not from the check for repeats.
  EXPECT_EQ(host.invoke("crash_report", {{"report", {{"kind", "error"}, {"message", "later"}}}}),
            json({{"ok", true}, {"value", false}}));
  // Diagnostics the user sends go out even with reporting off. The returned value must match the
  // reference in the event below.
  const json sent = host.invoke("crash_send_diagnostics", {{"note", "ช่วยด้วย"}});
  ASSERT_EQ(sent["ok"], true) << sent;
  EXPECT_TRUE(sent["value"].get<std::string>().starts_with("Z-"));

  const auto events = collector.events();
  // Four reports and one diagnostics call leave two events: the repeat, the report without a
  // message and the one made while off add none.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["source"], "ui");
  EXPECT_EQ(events[0]["data"]["@trace"], json({"app start 0.1.45", "route /settings"}));
  EXPECT_EQ(events[1]["source"], "user-diagnostics");
  EXPECT_EQ(events[1]["data"]["note"], "ช่วยด้วย");
  EXPECT_EQ(events[1]["data"]["reference"], sent["value"]);
  EXPECT_EQ(host.stop(), 0);
}

}  // namespace
}  // namespace zorvik::crash
