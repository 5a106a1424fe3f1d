// Sign-in, status, devices, sign-out and the picture against the fake service.
#include "rorov/account.hpp"
#include "rorov/devices.hpp"
#include "rorov/errors.hpp"
#include "rorov/sign_in.hpp"
#include "rorov_fixture.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::rorov {
namespace {

using nlohmann::json;
using Service = testing::RorovServiceTest;

// A reply as the page receives it.
template <typename T>
json parsed(const T& reply) {
  return json::parse(core::record::write(reply).dump());
}

TEST_F(Service, SignInEnrolsOpensThePageAndPollsUntilDone) {
  std::vector<std::string> opened;
  const auto started = rorov_sign_in_start(*session_, endpoints(), [&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  ASSERT_TRUE(started) << started.error().message;
  const json start = parsed(*started);
  EXPECT_EQ(start["login"], "login-1");
  EXPECT_EQ(start["url"], "https://signin.rorov.test/start?login=login-1");
  EXPECT_TRUE(start["expiresAt"].is_number_unsigned());
  EXPECT_EQ(start["opened"], true);
  EXPECT_EQ(opened, std::vector<std::string>{"https://signin.rorov.test/start?login=login-1"});

  // Enrolment: a challenge, then the checked answer; the token travels with the start.
  const auto enrol = fake_.requests_to("/enroll");
  ASSERT_EQ(enrol.size(), 2u);
  EXPECT_EQ(enrol[0].body, "{}");
  EXPECT_EQ(json::parse(enrol[1].body)["challenge"], "challenge-1");
  const auto start_request = fake_.requests_to("/auth/start");
  ASSERT_EQ(start_request.size(), 1u);
  EXPECT_EQ(start_request[0].header("x-rorov-token"), "device-token-1");
  EXPECT_EQ(json::parse(start_request[0].body),
            (json{{"machine", std::string(64, 'c')}, {"provider", "google"}}));
  EXPECT_EQ(start_request[0].header("x-rorov-account"), "");
  EXPECT_EQ(stored(names().device), "device-token-1");

  const auto pending = rorov_sign_in_poll(*session_, endpoints(), "  login-1 ");
  ASSERT_TRUE(pending);
  EXPECT_EQ(parsed(*pending),
            (json{{"state", "pending"}, {"message", nullptr}, {"status", nullptr}}));
  EXPECT_EQ(json::parse(fake_.requests_to("/auth/poll").at(0).body), (json{{"login", "login-1"}}));

  const auto done = rorov_sign_in_poll(*session_, endpoints(), "login-1");
  ASSERT_TRUE(done);
  const json reply = parsed(*done);
  EXPECT_EQ(reply["state"], "done");
  const json& status = reply["status"];
  EXPECT_EQ(status["signedIn"], true);
  EXPECT_EQ(status["account"], "acct42");
  EXPECT_EQ(status["email"], "creator@example.com");
  EXPECT_EQ(status["name"], "นักทำ คลิป");
  EXPECT_EQ(status["hasPicture"], true);
  EXPECT_EQ(status["device"], "ready");
  EXPECT_EQ(status["pellacor"]["availableMc"], 120000);
  EXPECT_EQ(status["pellacor"]["today"]["remainingMc"], 3800);
  EXPECT_EQ(status["endpoints"]["accountApiSource"], "env");
  EXPECT_EQ(status["error"], nullptr);
  EXPECT_EQ(status["devLogin"], false);
  EXPECT_EQ(stored(names().account), fakes::FakeRorov::kAccountToken);
  EXPECT_EQ(stored(names().email), "creator@example.com");
  EXPECT_EQ(stored(names().picture), fakes::FakeRorov::kPictureUrl);
}

TEST_F(Service, SignInStartEnrolsAgainOnceAfterTheDeviceIsRefused) {
  store(names().device, "forgotten-device");
  fake_.fail_next("/auth/start", 401, json{{"code", "device"}}, 2);
  const auto refused = rorov_sign_in_start(*session_, endpoints(), nullptr);
  ASSERT_FALSE(refused);
  EXPECT_EQ(std::string(refused.error().code), "rorov_signed_out");
  EXPECT_EQ(fake_.requests_to("/auth/start").size(), 2u);
  EXPECT_EQ(fake_.requests_to("/enroll").size(), 2u);
  EXPECT_EQ(stored(names().device), "device-token-1");
}

TEST_F(Service, PollsThatKeepPollingAndPollsThatFail) {
  EXPECT_EQ(parsed(*rorov_sign_in_poll(*session_, endpoints(), "login-1"))["message"],
            "เครื่องนี้ยังไม่ได้ลงทะเบียนกับ Rorov กดเข้าสู่ระบบด้วย Google อีกครั้ง");
  EXPECT_EQ(parsed(*rorov_sign_in_poll(*session_, endpoints(), "bad/login"))["state"], "failed");
  EXPECT_TRUE(fake_.requests().empty());
  store(names().device, "device-token-1");
  fake_.fail_next("/auth/poll", 503, json::object());
  EXPECT_EQ(parsed(*rorov_sign_in_poll(*session_, endpoints(), "login-1"))["state"], "pending");
  fake_.fail_next("/auth/poll", 410, json::object());
  EXPECT_EQ(parsed(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            (json{{"state", "expired"},
                  {"message", "หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง"},
                  {"status", nullptr}}));
  fake_.fail_next("/auth/poll", 202, json{{"account", "v2.x.y"}});
  EXPECT_EQ(parsed(*rorov_sign_in_poll(*session_, endpoints(), "login-1"))["message"],
            "เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง");
  EXPECT_EQ(stored(names().account), std::nullopt);
}

TEST_F(Service, StatusServesTheRelayPartFromACacheOfUnderAMinute) {
  sign_in_directly();
  const auto first = fetch_account_me(*session_, endpoints(), false);
  ASSERT_TRUE(first.pellacor);
  now_ += std::chrono::seconds(59);
  EXPECT_EQ(fetch_account_me(*session_, endpoints(), false).pellacor, first.pellacor);
  EXPECT_EQ(fake_.requests_to("/pellacor/me").size(), 1u);
  now_ += std::chrono::seconds(1);
  (void)fetch_account_me(*session_, endpoints(), false);
  EXPECT_EQ(fake_.requests_to("/pellacor/me").size(), 2u);
  (void)fetch_account_me(*session_, endpoints(), true);
  EXPECT_EQ(fake_.requests_to("/pellacor/me").size(), 3u);
  const auto me = fake_.requests_to("/pellacor/me").at(0);
  EXPECT_EQ(me.header("x-rorov-account"), fakes::FakeRorov::kAccountToken);
  EXPECT_EQ(me.header("x-rorov-machine"), std::string(64, 'c'));

  fake_.fail_next("/pellacor/me", 404, json::object());
  const auto unavailable = fetch_account_me(*session_, endpoints(), true);
  EXPECT_EQ(std::string(unavailable.error->code), "rorov_account_unavailable");
  EXPECT_TRUE(unavailable.signed_in);
}

TEST_F(Service, ASignedOutReplyDeletesTheAccountEntriesButKeepsTheDevice) {
  sign_in_directly();
  store(names().tickets, "{}");
  store(names().picture, fakes::FakeRorov::kPictureUrl);
  store(names().name, "นักทำ");
  fake_.fail_next("/pellacor/me", 401, json{{"code", "device_removed"}});
  const auto status = fetch_account_me(*session_, endpoints(), true);
  EXPECT_FALSE(status.signed_in);
  ASSERT_TRUE(status.error);
  EXPECT_EQ(std::string(status.error->code), "rorov_device_signed_out");
  const auto entries = names();
  for (const auto& gone :
       {entries.account, entries.email, entries.tickets, entries.picture, entries.name}) {
    EXPECT_EQ(stored(gone), std::nullopt) << gone;
  }
  EXPECT_EQ(stored(names().device), "device-token-1");
  // The reason stays until a sign-out clears it; the sign-out sends nothing when signed out.
  EXPECT_EQ(parsed(local_account_status(*session_, endpoints()))["error"]["code"],
            "rorov_device_signed_out");
  const json signed_out = parsed(rorov_sign_out(*session_, endpoints()));
  EXPECT_EQ(signed_out["error"], nullptr);
  EXPECT_EQ(signed_out["device"], "ready");
  EXPECT_TRUE(fake_.requests_to("/auth/logout").empty());
}

TEST_F(Service, SignOutTellsTheServiceAndKeepsTheDevice) {
  sign_in_directly();
  const json status = parsed(rorov_sign_out(*session_, endpoints()));
  EXPECT_EQ(status["signedIn"], false);
  const auto logout = fake_.requests_to("/auth/logout");
  ASSERT_EQ(logout.size(), 1u);
  EXPECT_EQ(logout[0].header("x-rorov-account"), fakes::FakeRorov::kAccountToken);
  EXPECT_EQ(logout[0].header("x-rorov-token"), "device-token-1");
  EXPECT_EQ(stored(names().account), std::nullopt);
  EXPECT_EQ(stored(names().device), "device-token-1");
}

TEST_F(Service, DevicesThisOneFirstThenTheLatest) {
  sign_in_directly();
  const auto list = rorov_devices(*session_, endpoints());
  ASSERT_TRUE(list) << list.error().message;
  const json devices = parsed(*list);
  EXPECT_EQ(devices["limit"], 3);
  ASSERT_EQ(devices["devices"].size(), 2u);
  EXPECT_EQ(devices["devices"][0]["id"], "dev-b");
  EXPECT_EQ(devices["devices"][1]["id"], "dev-a");

  for (const std::string& refused :
       {std::string(64, 'c'), std::string(129, 'x'), std::string("a/b")}) {
    const auto result = rorov_device_remove(*session_, endpoints(), refused);
    ASSERT_FALSE(result);
    EXPECT_EQ(std::string(result.error().code), "rorov_bad_request");
  }
  EXPECT_TRUE(fake_.requests_to("/devices/remove").empty());
  const auto removed = rorov_device_remove(*session_, endpoints(), "  dev-a ");
  ASSERT_TRUE(removed);
  EXPECT_EQ(parsed(*removed)["devices"].size(), 1u);
  EXPECT_EQ(json::parse(fake_.requests_to("/devices/remove").at(0).body), (json{{"id", "dev-a"}}));

  fake_.fail_next("/pellacor/devices", 404, json::object());
  EXPECT_EQ(std::string(rorov_devices(*session_, endpoints()).error().code),
            "rorov_account_unavailable");
}

TEST_F(Service, ThePictureIsFetchedOnceAndOnlyFromItsHost) {
  sign_in_directly();
  EXPECT_EQ(rorov_avatar(*session_, endpoints()), std::nullopt) << "no picture stored";
  store(names().picture, fakes::FakeRorov::kPictureUrl);
  const auto data_url = rorov_avatar(*session_, endpoints());
  ASSERT_TRUE(data_url);
  EXPECT_TRUE(data_url->starts_with("data:image/png;base64,iVBORw0KGgot")) << *data_url;
  EXPECT_EQ(rorov_avatar(*session_, endpoints()), data_url);
  EXPECT_EQ(fake_.requests_to("/a/me.png").size(), 1u);

  for (const char* refused : {"/a/me.svg", "/a/big.png", "/a/moved.png", "/a/missing.png"}) {
    store(names().picture, std::string("https://lh3.googleusercontent.com") + refused);
    EXPECT_EQ(rorov_avatar(*session_, endpoints()), std::nullopt) << refused;
  }
  // The redirect to another host was not followed.
  for (const auto& request : fake_.requests()) {
    EXPECT_NE(request.host, fakes::FakeRorov::kForeignHost);
  }
  EXPECT_EQ(fake_.requests_to("/a/me.png").size(), 1u);
}

}  // namespace
}  // namespace zorvik::rorov
