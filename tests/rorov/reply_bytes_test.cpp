// The exact bytes of every reply the Rorov commands answer and of the tickets entry the client
// stores, produced from planted service replies of the fake (odd members included: fractions,
// negative counts, texts where numbers belong, empty texts), so that a change in how the replies
// are read or written cannot change what the page or a later run reads.
#include "rorov/account.hpp"
#include "rorov/devices.hpp"
#include "rorov/relay_call.hpp"
#include "rorov/reports.hpp"
#include "rorov/sign_in.hpp"
#include "rorov/tickets.hpp"
#include "rorov_fixture.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::rorov {
namespace {

using nlohmann::json;
using RorovReplyBytes = testing::RorovServiceTest;

// How a reply becomes the text the page receives.
template <typename T>
std::string bytes(const T& reply) {
  return core::record::write(reply).dump();
}

constexpr std::string_view kEndpoints =
    R"("endpoints":{"accountApi":"https://account.rorov.test/api",)"
    R"("relay":"https://relay.rorov.test","accountApiSource":"env","relaySource":"env"})";

constexpr std::string_view kSignedOut =
    R"({"signedIn":false,"account":null,"email":null,"name":null,"hasPicture":false,)"
    R"("machineOk":true,"device":"ready","pellacor":null,)";

// A signed-in status: the account part of the fake's sign-in, then `rest` (pellacor, endpoints,
// error, devLogin).
std::string signed_in(std::string_view rest) {
  return std::string(R"({"signedIn":true,"account":"acct42","email":"creator@example.com",)"
                     R"("name":"นักทำ คลิป","hasPicture":true,"machineOk":true,"device":"ready",)") +
         std::string(rest);
}

std::string tail(std::string_view error) {
  return std::string(kEndpoints) + R"(,"error":)" + std::string(error) + R"(,"devLogin":false})";
}

TEST_F(RorovReplyBytes, StatusSignedOutWithAndWithoutAReason) {
  store(names().device, "device-token-1");
  EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())), std::string(kSignedOut) + tail("null"));

  store(names().account, fakes::FakeRorov::kAccountToken);
  fake_.fail_next("/pellacor/me", 401, json{{"code", "device_limit"}, {"limit", 4}});
  EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())),
            std::string(kSignedOut) +
                tail(R"({"code":"rorov_device_signed_out",)"
                     R"("message":"บัญชีนี้เข้าสู่ระบบในเครื่องอื่นครบ 4 เครื่อง เครื่องนี้จึงออกจากระบบ"})"));
}

TEST_F(RorovReplyBytes, StatusCountsOfTheRelayAsTheServiceGivesThem) {
  sign_in_directly();
  store(names().name, "นักทำ คลิป");
  store(names().picture, fakes::FakeRorov::kPictureUrl);
  const struct {
    json pellacor;
    std::string written;
  } cases[] = {
      {json::parse(R"({"availableMc":12.9,"today":{"usedMc":1200,"reservedMc":-5,"capMc":5000,)"
                   R"("remainingMc":"x","resetAt":"2026-01-05T17:00:00Z"}})"),
       R"({"availableMc":12,"today":{"usedMc":1200,"reservedMc":0,"remainingMc":0,"capMc":5000,)"
       R"("resetAt":"2026-01-05T17:00:00Z"}})"},
      {json::parse(R"({"availableMc":1e30,"today":"x"})"),
       R"({"availableMc":18446744073709551615,"today":{"usedMc":0,"reservedMc":0,)"
       R"("remainingMc":0,"capMc":0,"resetAt":null}})"},
      {json::parse(R"({"availableMc":-3,"today":{"usedMc":9000,"capMc":5000,"resetAt":""}})"),
       R"({"availableMc":0,"today":{"usedMc":9000,"reservedMc":0,"remainingMc":0,"capMc":5000,)"
       R"("resetAt":null}})"},
      {json::parse(R"({"availableMc":"7","today":{"usedMc":1000.7,"capMc":5000}})"),
       R"({"availableMc":0,"today":{"usedMc":1000,"reservedMc":0,"remainingMc":4000,)"
       R"("capMc":5000,"resetAt":null}})"},
      {json::parse(R"({"today":{"usedMc":1000,"capMc":5000,"remainingMc":null}})"),
       R"({"availableMc":0,"today":{"usedMc":1000,"reservedMc":0,"remainingMc":0,"capMc":5000,)"
       R"("resetAt":null}})"},
  };
  for (const auto& each : cases) {
    fake_.fail_next("/pellacor/me", 200, json{{"pellacor", each.pellacor}});
    EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())),
              signed_in(R"("pellacor":)" + each.written + "," + tail("null")))
        << each.pellacor.dump();
  }
}

TEST_F(RorovReplyBytes, StatusWithTheServicesFailures) {
  sign_in_directly();
  fake_.fail_next("/pellacor/me", 404, json::object());
  const std::string account_part =
      R"({"signedIn":true,"account":"acct42","email":"creator@example.com","name":null,)"
      R"("hasPicture":false,"machineOk":true,"device":"ready","pellacor":null,)";
  EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())),
            account_part +
                tail(R"({"code":"rorov_account_unavailable","message":"เข้าสู่ระบบแล้ว แต่ระบบเครดิตของ )"
                     R"(Zorvik ยังไม่เปิด (เซิร์ฟเวอร์กำลังอัปเดต) ลองกด \"อัปเดตยอด\" อีกครั้งภายหลัง"})"));

  // A reply without the relay part still renews the token and keeps the profile.
  fake_.fail_next("/pellacor/me", 200,
                  json{{"account", "v1.acct42.renewed"},
                       {"profile", {{"givenName", "นักทำ"}, {"familyName", "คลิป"}}},
                       {"pellacor", "none"}});
  EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())),
            R"({"signedIn":true,"account":"acct42","email":"creator@example.com",)"
            R"("name":"นักทำ คลิป","hasPicture":false,"machineOk":true,"device":"ready",)"
            R"("pellacor":null,)" +
                tail(R"({"code":"decode","message":"อ่านคำตอบจาก Rorov AI ไม่ได้ ลองใหม่อีกครั้ง"})"));
  EXPECT_EQ(stored(names().account), "v1.acct42.renewed");
  EXPECT_EQ(stored(names().name), "นักทำ คลิป");

  // A profile that is not an object leaves the stored one alone.
  fake_.fail_next("/pellacor/me", 200, json{{"profile", "x"}, {"pellacor", json::object()}});
  EXPECT_EQ(bytes(rorov_refresh(*session_, endpoints())),
            R"({"signedIn":true,"account":"acct42","email":"creator@example.com",)"
            R"("name":"นักทำ คลิป","hasPicture":false,"machineOk":true,"device":"ready",)"
            R"("pellacor":{"availableMc":0,"today":{"usedMc":0,"reservedMc":0,"remainingMc":0,)"
            R"("capMc":0,"resetAt":null}},)" +
                tail("null"));
}

TEST_F(RorovReplyBytes, SignInStartAndEveryPollState) {
  fake_.fail_next("/auth/start", 200,
                  json{{"login", "login-9"},
                       {"url", "https://signin.rorov.test/start?login=login-9"},
                       {"expiresAt", 1'767'000'000}});
  EXPECT_EQ(bytes(*rorov_sign_in_start(*session_, endpoints(), nullptr)),
            R"({"login":"login-9","url":"https://signin.rorov.test/start?login=login-9",)"
            R"("expiresAt":1767000000,"opened":false})");
  fake_.fail_next("/auth/start", 200,
                  json{{"login", "login-9"},
                       {"url", "https://signin.rorov.test/x"},
                       {"expiresAt", -1},
                       {"extra", true}});
  EXPECT_EQ(
      bytes(*rorov_sign_in_start(*session_, endpoints(), [](const std::string&) { return true; })),
      R"({"login":"login-9","url":"https://signin.rorov.test/x","expiresAt":null,)"
      R"("opened":true})");

  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"pending","message":null,"status":null})");
  fake_.fail_next("/auth/poll", 410, json::object());
  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"expired","message":"หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง",)"
            R"("status":null})");
  fake_.fail_next("/auth/poll", 403, json{{"code", "blocked"}});
  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"failed","message":"บัญชีนี้ถูกระงับการใช้งาน ติดต่อทีม Velquorin","status":null})");
  fake_.fail_next("/auth/poll", 200, json{{"pending", "yes"}, {"account", "v1."}});
  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"failed","message":"เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง","status":null})");
  fake_.fail_next("/auth/poll", 200, json::array({1, 2}));
  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"failed","message":"เข้าสู่ระบบไม่สำเร็จ ลองใหม่อีกครั้ง","status":null})");

  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"done","message":null,"status":)" +
                signed_in(R"("pellacor":{"availableMc":120000,"today":{"usedMc":1200,)"
                          R"("reservedMc":0,"remainingMc":3800,"capMc":5000,)"
                          R"("resetAt":"2026-01-05T17:00:00Z"}},)" +
                          tail("null")) +
                "}");
}

TEST_F(RorovReplyBytes, APollWhoseProfileIsElsewhere) {
  store(names().device, "device-token-1");
  fake_.fail_next("/auth/poll", 200,
                  json{{"account", fakes::FakeRorov::kAccountToken},
                       {"me", {{"email", "other@example.com"}, {"profile", "x"}}}});
  fake_.fail_next("/pellacor/me", 200, json{{"pellacor", {{"availableMc", 5}}}});
  EXPECT_EQ(bytes(*rorov_sign_in_poll(*session_, endpoints(), "login-1")),
            R"({"state":"done","message":null,"status":{"signedIn":true,"account":"acct42",)"
            R"("email":"other@example.com","name":null,"hasPicture":false,"machineOk":true,)"
            R"("device":"ready","pellacor":{"availableMc":5,"today":{"usedMc":0,"reservedMc":0,)"
            R"("remainingMc":0,"capMc":0,"resetAt":null}},)" +
                tail("null") + "}");
}

TEST_F(RorovReplyBytes, DeviceListsSortedAndCleaned) {
  sign_in_directly();
  EXPECT_EQ(bytes(*rorov_devices(*session_, endpoints())),
            R"({"limit":3,"devices":[{"id":"dev-b","name":"Windows · Laptop",)"
            R"("lastUsedAt":"2024-06-01T09:00:00Z","current":false},{"id":"dev-a",)"
            R"("name":"Windows · Studio","lastUsedAt":"2024-05-01T10:00:00Z","current":false}]})");

  const json odd = json::parse(R"({"limit":7,"devices":[
      {"id":"  dev-x  ","name":"   ","current":true,"lastUsedAt":""},
      {"id":5,"name":"skipped"},
      "skipped",
      {"id":"   "},
      {"id":"dev-y","name":" เครื่องตัดต่อ ","current":"yes","lastUsedAt":"2024-01-01T00:00:00Z"},
      {"id":"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc","name":7},
      {"id":"dev-z","lastUsedAt":"2025-01-01T00:00:00Z","current":false}]})");
  fake_.fail_next("/pellacor/devices", 200, odd);
  EXPECT_EQ(
      bytes(*rorov_devices(*session_, endpoints())),
      R"({"limit":7,"devices":[{"id":"dev-x","name":"เครื่อง","lastUsedAt":null,"current":true},)"
      R"({"id":"cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc",)"
      R"("name":"เครื่อง","lastUsedAt":null,"current":true},{"id":"dev-z","name":"เครื่อง",)"
      R"("lastUsedAt":"2025-01-01T00:00:00Z","current":false},{"id":"dev-y",)"
      R"("name":"เครื่องตัดต่อ","lastUsedAt":"2024-01-01T00:00:00Z","current":false}]})");

  fake_.fail_next("/pellacor/devices", 200, json{{"limit", 0}, {"devices", json::array()}});
  EXPECT_EQ(bytes(*rorov_devices(*session_, endpoints())), R"({"limit":3,"devices":[]})");
  fake_.fail_next("/pellacor/devices/remove", 200,
                  json{{"limit", 2.5}, {"devices", json::array()}});
  EXPECT_EQ(bytes(*rorov_device_remove(*session_, endpoints(), "dev-a")),
            R"({"limit":3,"devices":[]})");
  for (const json& refused : {json{{"limit", 3}}, json{{"devices", nullptr}}, json::array()}) {
    fake_.fail_next("/pellacor/devices", 200, refused);
    const auto failed = rorov_devices(*session_, endpoints());
    ASSERT_FALSE(failed) << refused.dump();
    EXPECT_EQ(std::string(failed.error().code), "decode");
  }
}

TEST_F(RorovReplyBytes, ReportResults) {
  EXPECT_EQ(bytes(rorov_usage_report(*session_, endpoints(), UsageCounts{}, false)),
            R"({"sent":false,"reason":"signed_out"})");
  EXPECT_EQ(bytes(rorov_app_ping(*session_, endpoints(), true)),
            R"({"sent":true,"reason":"stored"})");
  now_ += std::chrono::seconds(61);
  fake_.fail_next("/pellacor/ping", 200, json{{"stored", false}});
  EXPECT_EQ(bytes(rorov_app_ping(*session_, endpoints(), true)),
            R"({"sent":true,"reason":"server_throttled"})");
  now_ += std::chrono::seconds(61);
  fake_.fail_next("/pellacor/ping", 200, json{{"stored", 0}});
  EXPECT_EQ(bytes(rorov_app_ping(*session_, endpoints(), true)),
            R"({"sent":true,"reason":"stored"})");
  now_ += std::chrono::seconds(61);
  fake_.fail_next("/pellacor/ping", 429, json::object());
  EXPECT_EQ(bytes(rorov_app_ping(*session_, endpoints(), true)),
            R"({"sent":false,"reason":"http_429"})");
}

TEST_F(RorovReplyBytes, TheTicketsEntryAndItsReading) {
  sign_in_directly();
  session_->clocks.unix_secs = [] { return std::uint64_t{1'900'000'000}; };
  fake_.fail_next("/pellacor/ticket", 200,
                  json{{"ticket", "t2.voice"},
                       {"expiresAt", 1'900'000'600},
                       {"budget_mc", 12.5},
                       {"tier", "pro"}});
  ASSERT_TRUE(rorov_relay_ticket(*session_, endpoints(), "tts", "voice-a", 10, 0));
  fake_.fail_next("/pellacor/ticket", 200,
                  json{{"ticket", "t2.llm"}, {"expiresAt", 1'900'000'300}, {"budget_mc", 5000}});
  const auto llm = rorov_relay_ticket(*session_, endpoints(), "llm", "any-model", 10, 0);
  ASSERT_TRUE(llm);
  EXPECT_EQ(*llm, (Ticket{"t2.llm", 1'900'000'300, 5000, "free"}));
  EXPECT_EQ(stored(names().tickets),
            R"({"owner":"https://account.rorov.test/api|acct42","tickets":[["llm","",)"
            R"({"token":"t2.llm","expiresAt":1900000300,"budgetMc":5000,"tier":"free"}],)"
            R"(["tts","voice-a",{"token":"t2.voice","expiresAt":1900000600,"budgetMc":12,)"
            R"("tier":"pro"}]]})");

  // A fresh client takes the entries that read and are still usable, and asks for the rest.
  store(names().tickets,
        R"({"owner":"https://account.rorov.test/api|acct42","tickets":[)"
        R"(["llm","",{"token":"t2.kept","expiresAt":1900000300,"budgetMc":5000,"tier":"free"}],)"
        R"(["tts","a",{"token":"t2.a","expiresAt":1900000300,"budgetMc":-1,"tier":"free"}],)"
        R"(["tts","b",{"token":"t1.b","expiresAt":1900000300,"budgetMc":9,"tier":"free"}],)"
        R"(["tts","c",{"token":"t2.c","expiresAt":1900000030,"budgetMc":9,"tier":"free"}],)"
        R"(["tts","d",{"token":"t2.d","expiresAt":1900000300,"budgetMc":9}],)"
        R"(["tts",{"token":"t2.e","expiresAt":1900000300,"budgetMc":9,"tier":"free"}],)"
        R"(["tts","f",{"token":"t2.f","expiresAt":1900000300.0,"budgetMc":9,"tier":"free"}],)"
        R"(["tts","g",{"token":"t2.g","expiresAt":1900000300,"budgetMc":9,"tier":"free"}]]})");
  auto restarted = fresh_session();
  restarted->clocks.unix_secs = [] { return std::uint64_t{1'900'000'000}; };
  const auto requests = fake_.requests_to("/pellacor/ticket").size();
  EXPECT_EQ(rorov_relay_ticket(*restarted, endpoints(), "llm", std::nullopt, 10, 0)->token,
            "t2.kept");
  EXPECT_EQ(rorov_relay_ticket(*restarted, endpoints(), "tts", "g", 9, 0)->token, "t2.g");
  EXPECT_EQ(fake_.requests_to("/pellacor/ticket").size(), requests);
  for (const char* model : {"a", "b", "c", "d", "e", "f"}) {
    EXPECT_NE(rorov_relay_ticket(*restarted, endpoints(), "tts", std::string(model), 9, 0)->token,
              std::string("t2.") + model)
        << model;
  }
  EXPECT_EQ(fake_.requests_to("/pellacor/ticket").size(), requests + 6);
}

TEST_F(RorovReplyBytes, TicketsOfAnotherOwnerOrShapeAreIgnored) {
  sign_in_directly();
  session_->clocks.unix_secs = [] { return std::uint64_t{1'900'000'000}; };
  const std::string entry =
      R"([["llm","",{"token":"t2.kept","expiresAt":1900000300,"budgetMc":5000,"tier":"free"}]])";
  for (const std::string& text :
       {R"({"owner":"https://account.rorov.test/api|other","tickets":)" + entry + "}",
        R"({"owner":7,"tickets":)" + entry + "}",
        std::string(R"({"owner":"https://account.rorov.test/api|acct42","tickets":{}})"),
        R"({"tickets":)" + entry + "}", "[" + entry + "]", std::string("not json")}) {
    store(names().tickets, text);
    auto restarted = fresh_session();
    restarted->clocks.unix_secs = [] { return std::uint64_t{1'900'000'000}; };
    EXPECT_NE(rorov_relay_ticket(*restarted, endpoints(), "llm", std::nullopt, 10, 0)->token,
              "t2.kept")
        << text;
  }
}

TEST_F(RorovReplyBytes, TheRequestsOfTicketsAndRelayedCalls) {
  sign_in_directly();
  ai::LlmRequest request;
  request.system = "ตอบสั้นๆ";
  request.messages.push_back({ai::ChatRole::user, "สวัสดี"});
  request.messages.push_back({ai::ChatRole::assistant, "ครับ"});
  request.max_tokens = 100;
  request.model = " gpt-6-luna ";
  request.effort = " xhigh ";
  request.loaded_images.push_back({"/p/a.png", "image/png", "iVBORw0KGgo="});
  ASSERT_TRUE(rorov_llm_call(*session_, endpoints(), request, nullptr));
  EXPECT_EQ(fake_.requests_to("/pellacor/ticket").at(0).body,
            R"({"ceilingMc":20000,"kind":"llm","minMc":636,"model":"gpt-6-luna"})");
  EXPECT_EQ(
      fake_.requests_to("/v1/pellacor/llm").at(0).body,
      R"({"messages":[{"role":"user","content":"สวัสดี"},{"role":"assistant",)"
      R"("content":"ครับ"}],"maxTokens":100,"json":false,"cache":false,)"
      R"("system":"ตอบสั้นๆ","model":"gpt-6-luna","effort":"high","images":[{"mime":"image/png",)"
      R"("data":"iVBORw0KGgo="}]})");

  // Streamed, the body goes out with its members in byte order.
  request.json = true;
  request.effort = "turbo";
  request.loaded_images.clear();
  request.cache = true;
  const RelayStream stream{core::CancelFlag(), [](std::string_view) {}};
  ASSERT_TRUE(rorov_llm_call(*session_, endpoints(), request, &stream));
  EXPECT_EQ(fake_.requests_to("/v1/pellacor/llm").at(1).body,
            R"({"cache":true,"json":true,"maxTokens":100,"messages":[{"content":"สวัสดี",)"
            R"("role":"user"},{"content":"ครับ","role":"assistant"}],"model":"gpt-6-luna",)"
            R"("stream":true,"system":)" +
                nlohmann::json(*ai::system_prompt_with_json_hint(request)).dump() + "}");
}

}  // namespace
}  // namespace zorvik::rorov
