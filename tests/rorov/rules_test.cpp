/*
 * Checks rules that need neither a session nor a server: relay cost estimates, cleaning of display
 * names, which picture addresses are accepted, and how versions, edit dates and usage counts are
 * read. Inputs go straight into the functions, and the expected values sit on both sides of their
 * limits. The tests share no state, so their order does not matter.
 */
#include "rorov/account.hpp"
#include "rorov/exchange.hpp"
#include "rorov/relay_call.hpp"
#include "rorov/reports.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::rorov {
namespace {

ai::LlmRequest request_of(std::size_t characters) {
  ai::LlmRequest request;
  request.messages.push_back({ai::ChatRole::user, std::string(characters, 'a')});
  return request;
}

TEST(RelayBudget, EstimatesFromCharactersAndRates) {
  auto request = request_of(40'000);
  // The second number is the first plus a quarter, rounded up: 2980854 x 1.25 = 3726067.5, which
  // gives 3726068.
  EXPECT_EQ(estimate_relay_budget(request, std::nullopt), (RelayBudget{2'980'854, 3'726'068}));
  request.max_mc = 1'000;
  // A max_mc of 1000 is raised to the floor of 20000, while 50000 is taken as it is, even though
  // it lies below the estimate.
  EXPECT_EQ(estimate_relay_budget(request, std::nullopt).ceiling_mc, 20'000u);
  request.max_mc = 50'000;
  EXPECT_EQ(estimate_relay_budget(request, std::nullopt).ceiling_mc, 50'000u);

  auto small = request_of(10);
  small.max_tokens = 10;
  // A quarter on top of 76 gives 95, so the floor of 20000 applies here too.
  EXPECT_EQ(estimate_relay_budget(small, "gpt-6-luna"), (RelayBudget{76, 20'000}));

  auto large = request_of(4'000'000);
  // Both numbers stop at the upper limit of 6000000.
  EXPECT_EQ(estimate_relay_budget(large, "gpt-6-astra"), (RelayBudget{6'000'000, 6'000'000}));
}

TEST(AccountRules, DisplayNames) {
  // The control character and the spaces around it shrink to one space.
  EXPECT_EQ(clean_display_name("  นักทำ \x01 คลิป  ตัวจริง "), "นักทำ คลิป ตัวจริง");
  EXPECT_EQ(clean_display_name(" \t "), std::nullopt);
  const std::string long_name(250, 'n');
  EXPECT_EQ(clean_display_name(long_name), std::string(200, 'n'));
}

TEST(AccountRules, PictureAddresses) {
  EXPECT_TRUE(is_allowed_picture_url("https://lh3.googleusercontent.com/a/x.png"));
  EXPECT_TRUE(is_allowed_picture_url("https://LH3.GoogleUserContent.com:443/a"));
  EXPECT_TRUE(is_allowed_picture_url("https://profile.line-scdn.net/p"));
  // The long address has 34 characters before the a's, so it is 2049 in all. The bare
  // googleusercontent.com is refused although its lh3 host is accepted, and another host of
  // line-scdn.net does not pass in place of profile.
  for (const std::string& refused :
       {std::string("http://lh3.googleusercontent.com/a"),
        "https://lh3.googleusercontent.com/" + std::string(2049 - 34, 'a'),
        std::string("https://lh3.googleusercontent.com/a b"),
        std::string("https://googleusercontent.com/a"), std::string("https://evil.example/a"),
        std::string("https://x.line-scdn.net/p")}) {
    EXPECT_FALSE(is_allowed_picture_url(refused)) << refused;
  }
}

TEST(ReportRules, VersionsDatesAndCounts) {
  EXPECT_EQ(app_core_version("0.1.45"), "0.1.45");
  EXPECT_EQ(app_core_version("0.1.45-beta.2"), "0.1.45");
  EXPECT_EQ(app_core_version("0.1"), std::nullopt);
  EXPECT_EQ(app_core_version("0.12345.1"), std::nullopt);

  EXPECT_EQ(normalize_last_edit_at("  2026-03-04T05:06:07.890Z "), "2026-03-04T05:06:07.890Z");
  for (const char* refused :
       {"2019-03-04T05:06:07.890Z", "2026-3-4", "", "2026-03-04T05:06:07.890Z-----------------"}) {
    EXPECT_EQ(normalize_last_edit_at(std::string(refused)), std::nullopt) << refused;
  }

  const auto counts = core::record::read<UsageCounts>(
      nlohmann::json::parse(R"({"channels":-3,"projects":250000,"extra":1})"));
  ASSERT_TRUE(counts);
  // Reading keeps -3 as it came, because clamping belongs to the report. The missing clips count
  // falls back to 0 and the unknown key is ignored.
  EXPECT_EQ(counts->channels, -3);
  EXPECT_EQ(counts->clips, 0);
  EXPECT_FALSE(core::record::read<UsageCounts>(nlohmann::json::parse(R"({"clips":1.5})")));
  EXPECT_FALSE(core::record::read<UsageCounts>(nlohmann::json::parse(R"({"clips":"2"})")));
}

}  // namespace
}  // namespace zorvik::rorov
