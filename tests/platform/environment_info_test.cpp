/*
 * Checks the record that describes the running app and its system, and the JSON written from it.
 * The first two tests depend on state shared by the whole process: one needs the crash session
 * state unset and the next sets it, so their order matters. The JSON test builds its records by
 * hand and does not depend on that state.
 */
#include "platform/environment_info.hpp"

#include "core/crash_session.hpp"
#include "platform/os_version.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::platform {
namespace {

// The crash session state is set once per process; the test of the time before comes first.
TEST(EnvironmentInfo, BuiltInIdentifierUntilTheCrashSessionStateIsSet) {
  if (core::crash_session_state() != nullptr) {
    GTEST_SKIP() << "the state was set by an earlier test in this process";
  }
  const auto info = environment_info();
  EXPECT_EQ(info.app_identifier, "com.velquorin.zorvik");
  EXPECT_EQ(info.version, "0.1.45");
  // The system's text differs between machines, so it is compared with what os_version_text()
  // gives here.
  EXPECT_EQ(info.o_s_version, os_version_text());
  EXPECT_EQ(info.o_s_name, "linux");
  EXPECT_EQ(info.architecture, "x86_64");
  EXPECT_FALSE(info.debug_build);
}

TEST(EnvironmentInfo, IdentifierFromTheCrashSessionState) {
  // Nothing here resets this state, so tests that run later in the same process also see
  // "com.example.other".
  core::set_crash_session_state({"/tmp/unused", "com.example.other", true, 1, std::nullopt});
  EXPECT_EQ(environment_info().app_identifier, "com.example.other");
}

TEST(EnvironmentInfo, JsonInFieldOrder) {
  const EnvironmentInfo info{"0.1.45", "com.velquorin.zorvik", std::nullopt, "linux", "x86_64",
                             false};
  EXPECT_EQ(core::record::write(info).dump(),
            R"({"version":"0.1.45","app_identifier":"com.velquorin.zorvik","o_s_version":null,)"
            R"("o_s_name":"linux","architecture":"x86_64","debug_build":false})");
  // A missing o_s_version is written as null and keeps its key; a present one is a plain string.
  EXPECT_EQ(core::record::write(EnvironmentInfo{"v", "i", "Debian", "linux", "x86_64", false})
                .at("o_s_version"),
            "Debian");
  EXPECT_EQ(core::record::write(EnvironmentInfo{"0.1.45", "com.example.other",
                                                "Debian GNU/Linux 12 (bookworm)", "linux", "x86_64",
                                                true})
                .dump(),
            R"({"version":"0.1.45","app_identifier":"com.example.other",)"
            R"x("o_s_version":"Debian GNU/Linux 12 (bookworm)","o_s_name":"linux",)x"
            R"("architecture":"x86_64","debug_build":true})");
}

}  // namespace
}  // namespace zorvik::platform
