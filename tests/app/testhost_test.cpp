// End to end through the real zorvik-testhost: the secret commands reach the session's real
// Secret Service (the host inherits this process's D-Bus session), and the version is answered.
#include "core/clock.hpp"
#include "fakes/testhost_process.hpp"
#include "secrets/libsecret_backend.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <memory>
#include <string>

namespace zorvik::app {
namespace {

using nlohmann::json;

// The host on a free port, with its data folders in a fresh temporary folder, on this process's
// D-Bus session.
std::unique_ptr<fakes::TestHostProcess> start_host() {
  auto started =
      fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "app-host"});
  EXPECT_TRUE(started) << started.error();
  return started ? std::move(*started) : nullptr;
}

TEST(TestHostEndToEnd, SecretSetThenHasAgainstTheRealKeyring) {
  const auto started = start_host();
  ASSERT_TRUE(started) << "zorvik-testhost did not start";
  const fakes::TestHostProcess& host = *started;
  const std::string name = "key.e2e-" + std::to_string(::getpid()) + "-" +
                           std::to_string(core::unix_nanos_now() % 1'000'000'000);

  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", false}}));
  const json set = host.invoke("secret_set", {{"name", name}, {"value", "  sk-e2e-123  "}});
  ASSERT_EQ(set, json({{"ok", true}, {"value", nullptr}}))
      << "no usable Secret Service on this D-Bus session; run the tests through scripts/test.sh";
  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", true}}));

  // Stored trimmed, under the bundle identifier, in the keyring itself.
  auto stored = secrets::libsecret_backend()->get("com.velquorin.zorvik", name);
  ASSERT_TRUE(stored) << stored.error().text;
  EXPECT_EQ(*stored, "sk-e2e-123");

  EXPECT_EQ(host.invoke("secret_has", {{"name", "rorov.account"}}),
            json({{"ok", false}, {"error", "ชื่อของ key ไม่ถูกต้อง"}}));

  EXPECT_EQ(host.invoke("secret_delete", {{"name", name}}),
            json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", false}}));
}

TEST(TestHostEndToEnd, AppVersion) {
  const auto started = start_host();
  ASSERT_TRUE(started) << "zorvik-testhost did not start";
  const fakes::TestHostProcess& host = *started;
  EXPECT_EQ(host.invoke("app_version"), json({{"ok", true}, {"value", "0.1.45"}}));
}

}  // namespace
}  // namespace zorvik::app
