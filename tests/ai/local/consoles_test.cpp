// The sign-in and install consoles: their refusals, and the install script, run here as the
// terminal would run it, with a fake npm.
#include "ai/local/consoles.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "ai/local/setup_status.hpp"
#include "core/subprocess.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::ai::local {
namespace {

using testing::LocalAgentTest;

class Consoles : public LocalAgentTest {
 protected:
  void SetUp() override {
    LocalAgentTest::SetUp();
    ::unsetenv("TERMINAL");
  }
};

TEST_F(Consoles, RefusalsBeforeAnythingIsWritten) {
  EXPECT_EQ(open_login_console("gemini").error(), "ไม่รู้จักโปรแกรม gemini");
  EXPECT_EQ(open_login_console("claude").error(), "ยังไม่พบโปรแกรม Claude Code ติดตั้งก่อนแล้วค่อยล็อกอิน");
  EXPECT_EQ(open_install_console("codex", "NPM").error(), "ไม่รู้จักวิธีติดตั้ง NPM");
  ::setenv("PATH", bin().c_str(), 1);
  EXPECT_EQ(open_install_console("codex", "npm").error(),
            "ยังไม่พบ Node.js ในเครื่อง ดาวน์โหลดและติดตั้ง Node.js ก่อน แล้วกดติดตั้งอีกครั้ง");
  EXPECT_FALSE(std::filesystem::exists(scratch()));
  const auto terminal = open_terminal();
  ASSERT_FALSE(terminal);
  EXPECT_TRUE(terminal.error().starts_with("เปิด Terminal ไม่ได้ ("));
}

TEST_F(Consoles, InstallScriptRecordsExitCodeMethodAndLogWithoutAgentKeys) {
  fake("x-terminal-emulator", "exit 0");
  fake("npm", "echo \"installing $3 into it's place\"; echo 'npm ERR! code EACCES' >&2; exit 243");
  ::setenv("OPENAI_API_KEY", "sk-openai-secret", 1);
  const auto opened = open_install_console("codex", "npm");
  ASSERT_TRUE(opened) << opened.error();
  const auto script = scratch() / "install-codex.sh";
  ASSERT_TRUE(std::filesystem::exists(script));

  // What the terminal runs, with the key still in the environment it was started from.
  core::SubprocessOptions options;
  options.program = "/bin/sh";
  options.args = {script.string()};
  options.stdout_options = core::OutputOptions::captured();
  const auto ran = core::run(std::move(options));
  ::unsetenv("OPENAI_API_KEY");
  ASSERT_TRUE(ran);
  EXPECT_NE(ran->stdout_text.find("ติดตั้งไม่สำเร็จ"), std::string::npos) << ran->stdout_text;
  EXPECT_EQ(read(scratch() / "install-codex.exit"), "243 npm\n");
  EXPECT_EQ(read(scratch() / "install-codex.log"),
            "installing @openai/codex into it's place\nnpm ERR! code EACCES\n");
  EXPECT_EQ(env_value("npm", "OPENAI_API_KEY"), std::nullopt);
  EXPECT_EQ(env_value("npm", "CODEX_NON_INTERACTIVE"), "1");

  const auto setup = core::record::write(local_setup_status_task(aicore::LocalTool::codex));
  EXPECT_EQ(setup["installExit"], 243);
  EXPECT_EQ(setup["installHint"],
            "เครื่องไม่อนุญาตให้ npm เขียนไฟล์ (สิทธิ์ไม่พอ) ลองกด \"ติดตั้งให้เลย\" แบบหลัก (ไม่ใช้ "
            "Node.js) แทน");
}

TEST_F(Consoles, TerminalsOpenDetachedAndAnInstalledAgentNeedsNoConsole) {
  fake("x-terminal-emulator", "exit 0");
  fake("claude", "exit 0");
  EXPECT_TRUE(open_terminal());
  EXPECT_TRUE(open_login_console("claude"));
  EXPECT_TRUE(std::filesystem::exists(scratch() / "login-claude.sh"));
  EXPECT_TRUE(open_install_console("claude", "native"));
  EXPECT_FALSE(std::filesystem::exists(scratch() / "install-claude.sh"));
}

TEST(ShellQuote, EveryValueStaysOneWord) {
  EXPECT_EQ(shell_quote("it's"), "'it'\\''s'");
  EXPECT_EQ(shell_quote("$(rm -rf ~) `x` \"y\""), "'$(rm -rf ~) `x` \"y\"'");
}

}  // namespace
}  // namespace zorvik::ai::local
