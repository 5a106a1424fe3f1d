#include "rorov/identity.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "rorov/build_settings.hpp"
#include "rorov/exchange.hpp"
#include "rorov/session.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>

namespace zorvik::rorov {
namespace {

TEST(RorovIdentity, MachineIdHashesTheTrimmedLowerCaseGuid) {
  const std::string id = machine_id_from_guid("3f2a9c1e-aaaa-bbbb-cccc-0123456789ab");
  EXPECT_TRUE(is_machine_id(id));
  EXPECT_EQ(machine_id_from_guid("  3F2A9C1E-AAAA-BBBB-CCCC-0123456789AB \n"), id);
  EXPECT_EQ(machine_id_from_guid("   "), "");
  EXPECT_FALSE(is_machine_id(std::string(64, 'A')));
  EXPECT_FALSE(is_machine_id(std::string(63, 'a')));
}

TEST(RorovIdentity, DeviceNamesAndTheirHeaderForm) {
  EXPECT_EQ(device_name_from(""), "Linux");
  EXPECT_EQ(device_name_from(" \t\x01\x7f "), "Linux");
  EXPECT_EQ(device_name_from("vm"), "Linux \u00B7 vm");
  EXPECT_EQ(percent_encode(device_name_from("PC")), "Linux%20%C2%B7%20PC");
  EXPECT_EQ(percent_encode("ก"), "%E0%B8%81");
  EXPECT_EQ(device_name_from(std::string(100, 'x')), "Linux \u00B7 " + std::string(64, 'x'));
  // This machine is named by its host name.
  std::array<char, 256> host{};
  ASSERT_EQ(::gethostname(host.data(), host.size() - 1), 0);
  EXPECT_EQ(device_name(), device_name_from(host.data()));
  // The device identifier: SHA-256 of "zorvik/device/v1:" and the token.
  EXPECT_EQ(device_id("tok"), "3f52781a4e233b80145ee8eb4af32f363fcbd063c8eebecc470c20cf62b41087");
  EXPECT_NE(device_id("a"), device_id("b"));
}

TEST(RorovIdentity, TokenPayloads) {
  EXPECT_EQ(token_payload("v1.abc.sig"), "abc");
  EXPECT_EQ(token_payload("v1.abc"), "abc");
  for (const char* none : {"v2.abc.sig", "v1..sig", "v1", "", "x.abc"}) {
    EXPECT_EQ(token_payload(none), std::nullopt) << none;
  }
}

TEST(RorovIdentity, SecretNamesPerAccountApiBase) {
  const auto plain = rorov_secret_names(aicore::kDefaultAccountApi);
  EXPECT_EQ(plain.account, "rorov.account");
  EXPECT_EQ(plain.device, "rorov.device");
  const auto slash = rorov_secret_names(std::string(aicore::kDefaultAccountApi) + "/");
  ASSERT_EQ(slash.account.size(), std::string("rorov.account.").size() + 10);
  EXPECT_TRUE(slash.account.starts_with("rorov.account."));
  EXPECT_EQ(slash.tickets.substr(13), slash.account.substr(13));
  EXPECT_NE(rorov_secret_names("https://A.test").account,
            rorov_secret_names("https://a.test").account);
}

TEST(RorovIdentity, RequestHeadersInOrder) {
  auto session = make_session({std::string(64, 'a'), "0.1.45", "Windows%20%C2%B7%20PC"}, nullptr);
  const auto request = rorov_request(*session, "https://x.test/enroll", nlohmann::json::object(),
                                     "dev", "acct", true);
  std::vector<std::string> names;
  for (const auto& header : request.headers) {
    names.push_back(header.name);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "content-type", "x-rorov-key", "x-rorov-app", "x-rorov-product", "x-rorov-token",
                "x-rorov-account", "x-rorov-machine", "x-rorov-device-id", "x-rorov-device-name"}));
  EXPECT_EQ(request.headers[1].value, "v1." + std::string(application_key()));
  EXPECT_EQ(request.headers[1].value.size(), 35u);
  EXPECT_EQ(request.headers[7].value, std::string(64, 'a'));
  EXPECT_EQ(request.timeout, std::chrono::seconds(20));

  // Without a usable machine identifier the device identifier comes from the device token.
  auto bare = make_session({"", "0.1.45", ""}, nullptr);
  const auto fallback =
      rorov_request(*bare, "https://x.test/me", std::nullopt, "dev", std::nullopt, true);
  EXPECT_EQ(fallback.method, core::http::Method::get);
  EXPECT_EQ(fallback.headers.back().name, "x-rorov-device-id");
  EXPECT_EQ(fallback.headers.back().value, device_id("dev"));
  for (const auto& header : fallback.headers) {
    EXPECT_NE(header.name, "x-rorov-machine");
  }
}

TEST(RorovExchange, HeaderNumbers) {
  const core::http::Headers headers = {{"a", " 12 "},
                                       {"b", "+12"},
                                       {"c", ""},
                                       {"d", "+"},
                                       {"e", "-1"},
                                       {"f", "1.5"},
                                       {"g", std::string(21, '9')}};
  EXPECT_EQ(header_u64(headers, "A"), 12u);
  EXPECT_EQ(header_u64(headers, "b"), 12u);
  for (const char* none : {"c", "d", "e", "f", "g", "missing"}) {
    EXPECT_EQ(header_u64(headers, none), std::nullopt) << none;
  }
}

}  // namespace
}  // namespace zorvik::rorov
