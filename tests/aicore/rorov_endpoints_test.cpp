// Which Rorov base addresses are in effect: environment, saved override or built in.
#include "aicore/rorov_endpoints.hpp"

#include "aicore/settings_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::aicore {
namespace {

using Source = EndpointSource;

// The base fixture unsets both endpoint variables and gives an empty data folder, so the values of
// the developer's machine do not reach these tests.
class RorovEndpointsTest : public testing::SettingsTest {};

TEST_F(RorovEndpointsTest, BuiltInBasesWithoutOverrides) {
  // The lengths pin the built-in addresses, so an accidental edit of either constant fails here.
  EXPECT_EQ(kDefaultAccountApi.size(), 78u);
  EXPECT_EQ(kDefaultRelay.size(), 54u);
  const auto resolved = resolve_rorov_endpoints(std::nullopt);
  EXPECT_EQ(resolved,
            (ResolvedEndpoints{std::string(kDefaultAccountApi), std::string(kDefaultRelay),
                               Source::default_, Source::default_}));
  EXPECT_TRUE(rorov_endpoints_are_builtin(resolved));
  // With no settings file the app-level lookup has to match a resolve without saved values.
  EXPECT_EQ(rorov_endpoints_for_app(), resolved);
}

TEST_F(RorovEndpointsTest, EnvironmentWinsThenSettingsThenBuiltIn) {
  const RorovEndpoints saved{.account_api = "https://acc.saved.dev",
                             .relay = "https://relay.saved.dev"};

  ::setenv("ZV_ROROV_RELAY", "https://relay.env.dev/", 1);
  // The two addresses are resolved separately: the relay comes from the variable, without its
  // trailing slash, while the account address still comes from the settings.
  auto resolved = resolve_rorov_endpoints(saved);
  EXPECT_EQ(resolved.relay, "https://relay.env.dev");
  EXPECT_EQ(resolved.relay_source, Source::env);
  EXPECT_EQ(resolved.account_api, "https://acc.saved.dev");
  EXPECT_EQ(resolved.account_api_source, Source::settings);

  // Blank or invalid variables are ignored.
  for (const char* value : {"   ", "https://relay.env.dev?x=1", "http://relay.env.dev"}) {
    ::setenv("ZV_ROROV_RELAY", value, 1);
    // Blank text, a query string and plain http to a remote host are each passed over, and the
    // next source is used: the saved relay here, the built-in one when nothing is saved.
    EXPECT_EQ(resolve_rorov_endpoints(saved).relay, "https://relay.saved.dev") << value;
    EXPECT_EQ(resolve_rorov_endpoints(std::nullopt).relay_source, Source::default_) << value;
  }
  ::setenv("ZV_ROROV_ACCOUNT_API", "http://localhost:8787", 1);
  // Plain http is accepted for localhost, unlike for the remote host above.
  EXPECT_EQ(resolve_endpoint(kAccountApiEnv, saved.account_api, kDefaultAccountApi),
            (ResolvedEndpoint{"http://localhost:8787", Source::env}));

  // A saved address that fails the check (a hand-edited record) loses to the built-in base.
  ::unsetenv("ZV_ROROV_ACCOUNT_API");
  EXPECT_EQ(resolve_endpoint(kAccountApiEnv, "http://acc.saved.dev", kDefaultAccountApi),
            (ResolvedEndpoint{std::string(kDefaultAccountApi), Source::default_}));
}

TEST_F(RorovEndpointsTest, BuiltInUntilBothAreOverridden) {
  // Overriding one address is not enough; the result turns false only when both differ from the
  // built-in ones. A saved relay that equals the built-in address, as in the last case, does not
  // count as an override.
  ResolvedEndpoints resolved = resolve_rorov_endpoints(RorovEndpoints{.relay = "https://r.dev"});
  EXPECT_TRUE(rorov_endpoints_are_builtin(resolved));
  resolved = resolve_rorov_endpoints(
      RorovEndpoints{.account_api = "https://a.dev", .relay = "https://r.dev"});
  EXPECT_FALSE(rorov_endpoints_are_builtin(resolved));
  resolved = resolve_rorov_endpoints(
      RorovEndpoints{.account_api = "https://a.dev", .relay = std::string(kDefaultRelay)});
  EXPECT_TRUE(rorov_endpoints_are_builtin(resolved));
}

TEST_F(RorovEndpointsTest, RepliesCarryEffectiveSavedAndDefaults) {
  AiConfig config;
  config.rorov_endpoints = RorovEndpoints{.relay = "https://relay.saved.dev"};
  ::setenv("ZV_ROROV_RELAY", "https://relay.env.dev", 1);
  const auto endpoints = core::record::write(rorov_endpoints_reply(config));
  // Compares the exact text, so the order of the keys is checked too. The saved part keeps the
  // stored relay although the variable wins, and leaves out the account address that was never
  // saved.
  EXPECT_EQ(endpoints.dump(),
            std::string(R"({"effective":{"accountApi":")") + std::string(kDefaultAccountApi) +
                R"(","relay":"https://relay.env.dev","accountApiSource":"default",)"
                R"("relaySource":"env"},"saved":{"relay":"https://relay.saved.dev"},)"
                R"("defaultAccountApi":")" +
                std::string(kDefaultAccountApi) + R"(","defaultRelay":")" +
                std::string(kDefaultRelay) + R"("})");

  EXPECT_EQ(core::record::write(rorov_endpoints_reply(AiConfig{}))["saved"].dump(), "{}");
}

TEST_F(RorovEndpointsTest, AnUnresolvableDataFolderIsAnInternalError) {
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  // With neither variable set there is no folder to look in. That is reported as an error and not
  // treated as having no saved override.
  const auto resolved = rorov_endpoints_for_app();
  ASSERT_FALSE(resolved);
  EXPECT_STREQ(resolved.error().code, "internal");
  EXPECT_TRUE(resolved.error().message.starts_with("เกิดข้อผิดพลาดในแอป: "));
}

TEST(EndpointArgument, BlankClearsAndOtherTextMustPass) {
  // The outer result says whether the text is acceptable, the inner optional whether there is an
  // address; blank input is accepted and means none.
  EXPECT_EQ(normalize_endpoint_arg(std::nullopt).value(), std::nullopt);
  EXPECT_EQ(normalize_endpoint_arg("  \t").value(), std::nullopt);
  // Surrounding spaces and both trailing slashes are removed.
  EXPECT_EQ(normalize_endpoint_arg(" https://r.dev// ").value(), "https://r.dev");
  EXPECT_FALSE(normalize_endpoint_arg("https://"));
}

}  // namespace
}  // namespace zorvik::aicore
