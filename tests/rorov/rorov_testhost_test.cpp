// The Rorov commands end to end: the real test host in its own D-Bus session with its own
// gnome-keyring, the fake account API and relay reached under their host names over TLS, and a
// stand-in for the desktop's URL opener that hands the address to the test through a pipe.
#include "fakes/rorov/fake_rorov.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::rorov {
namespace {

using nlohmann::json;

class RorovThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "rorov-opener-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    opener_dir_ = pattern;
    opened_pipe_ = opener_dir_ / "opened";
    ASSERT_EQ(::mkfifo(opened_pipe_.c_str(), 0600), 0);
    const auto script = opener_dir_ / "xdg-open";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before it is made executable and can be run.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << opened_pipe_.string()
                          << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // PATH is extended rather than replaced, because the host and the script still need the
    // ordinary tools. The fallback covers an environment without PATH, where getenv returns null.
    const char* path = std::getenv("PATH");
    auto started = fakes::TestHostProcess::start(
        {.program = ZORVIK_TESTHOST_PATH,
         .temp_prefix = "rorov-host",
         .own_keyring = true,
         .route_to = &fake_.server(),
         .environment = {{"ZV_ROROV_ACCOUNT_API", fakes::FakeRorov::kAccountApi},
                         {"ZV_ROROV_RELAY", fakes::FakeRorov::kRelay},
                         {"PATH", opener_dir_.string() + ":" + (path ? path : "/usr/bin:/bin")}}});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  void TearDown() override {
    // After a failed SetUp host_ is still null and reset does nothing. Otherwise the process ends
    // here, before the folder holding its opener is removed.
    host_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(opener_dir_, ignored);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  // The address the stand-in opener was given (waits for it).
  std::string opened_address() {
    // Opening a named pipe for reading blocks until a writer opens it, so this meets the script
    // without polling. Call it after a command that has launched the opener.
    std::ifstream pipe(opened_pipe_);
    std::string line;
    std::getline(pipe, line);
    return line;
  }

  fakes::FakeRorov fake_;
  std::filesystem::path opener_dir_;
  std::filesystem::path opened_pipe_;
  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(RorovThroughTestHost, SignInStatusDevicesAndARelayedStream) {
  const json before = invoke("rorov_status");
  ASSERT_EQ(before["ok"], true) << before.dump();
  EXPECT_EQ(before["value"]["signedIn"], false);
  EXPECT_EQ(invoke("ai_status")["value"]["rorov"]["signedIn"], false);

  const json started = invoke("rorov_sign_in_start");
  ASSERT_EQ(started["ok"], true) << started.dump();
  EXPECT_EQ(started["value"]["opened"], true);
  // The script is still blocked on the pipe until this read, so rorov_sign_in_start has to reply
  // without waiting for the opener to finish.
  EXPECT_EQ(opened_address(), started["value"]["url"]);

  // The same login is polled twice: the fake leaves the first poll pending and completes the
  // second, so the order of these two calls matters.
  EXPECT_EQ(invoke("rorov_sign_in_poll", {{"login", "login-1"}})["value"]["state"], "pending");
  const json done = invoke("rorov_sign_in_poll", {{"login", "login-1"}});
  ASSERT_EQ(done["value"]["state"], "done") << done.dump();

  // The account token went to the keyring: both status readers find it there.
  const json status = invoke("rorov_status");
  EXPECT_EQ(status["value"]["signedIn"], true);
  EXPECT_EQ(status["value"]["email"], "creator@example.com");
  EXPECT_EQ(status["value"]["device"], "ready");
  EXPECT_EQ(status["value"]["pellacor"]["availableMc"], 120000);
  EXPECT_EQ(invoke("ai_status")["value"]["rorov"]["signedIn"], true);

  const json devices = invoke("rorov_devices");
  ASSERT_EQ(devices["ok"], true) << devices.dump();
  EXPECT_EQ(devices["value"]["devices"].size(), 2u);

  // Tells the stream when it has seen enough: the last line must be an end event on channel 7. The
  // empty check comes first because back() needs at least one line.
  fakes::HostEventStream events(host_->port(), [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 7;
  });
  // The listener has to be connected before llm_stream starts, or the first events could pass
  // before anyone reads them. The 7 in onEvent is the channel number they arrive under.
  events.wait_ready();
  const json request = {{"messages", json::array({{{"role", "user"}, {"content", "สวัสดี"}}})}};
  const json streamed =
      invoke("llm_stream",
             {{"request", request}, {"streamId", "relay-e2e"}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_EQ(streamed["ok"], true) << streamed.dump();
  EXPECT_EQ(streamed["value"]["text"], "สวัสดี ครับ");
  EXPECT_EQ(streamed["value"]["provider"], "rorov");
  EXPECT_EQ(streamed["value"]["chargedMc"], 95);
  EXPECT_EQ(events.channel(7).size(), 4u);  // mode, two deltas, end
  EXPECT_EQ(fake_.requests_to("/pellacor/ticket").size(), 1u);

  // Signing out drops the account but keeps the enrolment, so the device still reads ready.
  const json signed_out = invoke("rorov_sign_out");
  EXPECT_EQ(signed_out["value"]["signedIn"], false);
  EXPECT_EQ(signed_out["value"]["device"], "ready");
}

TEST_F(RorovThroughTestHost, CommandsRejectWithTheirErrorRecords) {
  EXPECT_EQ(invoke("rorov_devices"),
            (json{{"ok", false},
                  {"error",
                   {{"code", "rorov_signed_out"},
                    {"message",
                     "ยังไม่ได้เข้าสู่ระบบ Rorov AI เข้าสู่ระบบด้วย Google ในหน้าตั้งค่า หรือใช้ API Key / "
                     "บัญชี AI ในเครื่องแทนได้"}}}}));
  EXPECT_EQ(invoke("rorov_dev_sign_in", {{"email", "a@b.test"}})["error"]["code"],
            "rorov_dev_login_off");
  // The ping needs no account. The host runs on its own clock here, and the second call follows at
  // once, well inside the throttle window.
  EXPECT_EQ(invoke("rorov_app_ping", {{"open", true}})["value"],
            (json{{"sent", true}, {"reason", "stored"}}));
  EXPECT_EQ(invoke("rorov_app_ping", {{"open", true}})["value"],
            (json{{"sent", false}, {"reason", "throttled"}}));
  EXPECT_EQ(invoke("rorov_usage_report", {{"counts", json::object()}, {"force", false}})["value"],
            (json{{"sent", false}, {"reason", "signed_out"}}));
  // Having no picture is a successful null, not an error record.
  EXPECT_EQ(invoke("rorov_avatar"), (json{{"ok", true}, {"value", nullptr}}));
}

TEST_F(RorovThroughTestHost, RepliesKeepTheirBytes) {
  // The default json type sorts its keys, which would hide a change of field order. invoke_ordered
  // keeps them as received, so dump() can be compared with the expected text.
  const nlohmann::ordered_json refreshed = host_->invoke_ordered("rorov_refresh");
  // machineOk may differ between the computers running the test, so its value is taken from the
  // reply and put into the expected text. The other fields are fixed.
  const bool machine_ok = refreshed["value"]["machineOk"] == true;
  EXPECT_EQ(
      refreshed.dump(),
      std::string(R"({"ok":true,"value":{"signedIn":false,"account":null,"email":null,)"
                  R"("name":null,"hasPicture":false,"machineOk":)") +
          (machine_ok ? "true" : "false") +
          R"(,"device":"none","pellacor":null,"endpoints":{)"
          R"("accountApi":"https://account.rorov.test/api","relay":"https://relay.rorov.test",)"
          R"("accountApiSource":"env","relaySource":"env"},"error":null,"devLogin":false}})");
  // A malformed login is reported as a failed state inside an ok reply, so a caller has to look at
  // state as well as ok.
  EXPECT_EQ(host_->invoke_ordered("rorov_sign_in_poll", {{"login", "a b"}}).dump(),
            R"({"ok":true,"value":{"state":"failed","message":"รหัสการเข้าสู่ระบบไม่ถูกต้อง )"
            R"(กดเข้าสู่ระบบด้วย Google อีกครั้ง","status":null}})");
  // force does not get a report past the signed-out check.
  EXPECT_EQ(
      host_->invoke_ordered("rorov_usage_report", {{"counts", json::object()}, {"force", true}})
          .dump(),
      R"({"ok":true,"value":{"sent":false,"reason":"signed_out"}})");
  EXPECT_EQ(host_->invoke_ordered("rorov_avatar").dump(), R"({"ok":true,"value":null})");
}

}  // namespace
}  // namespace zorvik::rorov
