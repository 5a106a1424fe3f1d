// The sign-in probes of both agents and the setup wizard's status, with fake agents, a fake node
// and the console installation's exit file and UTF-16LE transcript.
#include "ai/local/local_status.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "ai/local/local_install.hpp"
#include "ai/local/setup_status.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::ai::local {
namespace {

using nlohmann::json;
using testing::kClaudeBody;
using testing::kCodexBody;
using testing::LocalAgentTest;

class LocalStatus : public LocalAgentTest {};

// UTF-16LE with its byte order mark, from UTF-8 text of the Basic Multilingual Plane.
std::string utf16le(std::string_view utf8) {
  std::string out = "\xff\xfe";
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    char32_t code = c;
    std::size_t length = 1;
    if (c >= 0xe0) {
      code = ((c & 0x0f) << 12) | ((utf8[i + 1] & 0x3f) << 6) | (utf8[i + 2] & 0x3f);
      length = 3;
    } else if (c >= 0xc0) {
      code = ((c & 0x1f) << 6) | (utf8[i + 1] & 0x3f);
      length = 2;
    }
    out.push_back(static_cast<char>(code & 0xff));
    out.push_back(static_cast<char>(code >> 8));
    i += length;
  }
  return out;
}

TEST_F(LocalStatus, BothAgentsProbedWithVersionSignInAndNotes) {
  fake("claude", kClaudeBody);
  fake("codex",
       "case \"$1\" in --version) echo 'codex-cli 0.156.1';; *) echo 'Logged in using an API "
       "key - sk-proj-***';; esac");
  const json status = core::record::write(local_status_task());
  EXPECT_EQ(status["claude"], (json{{"installed", true},
                                    {"version", "2.1.302"},
                                    {"loggedIn", true},
                                    {"authMethod", "claude.ai"},
                                    {"path", (bin() / "claude").string()},
                                    {"loginCommand", "claude auth login"},
                                    {"installUrl", "https://code.claude.com/docs/en/setup"},
                                    {"note", nullptr}}));
  EXPECT_EQ(status["codex"]["authMethod"], "api_key");
  EXPECT_EQ(status["codex"]["version"], "0.156.1");
  EXPECT_TRUE(
      status["codex"]["note"].get<std::string>().starts_with("Codex ในเครื่องนี้ล็อกอินด้วย API key"));
  EXPECT_EQ(calls("claude")[1],
            (std::vector<std::string>{"--setting-sources", "", "auth", "status", "--json"}));
  EXPECT_EQ(calls("claude").size(), 2u) << "run A said signed in: no run B";
  EXPECT_EQ(calls("codex").back(), (std::vector<std::string>{"login", "status"}));
}

TEST_F(LocalStatus, ClaudeSignedInOnlyThroughItsSettingFiles) {
  fake("claude",
       "case \"$*\" in --version) echo 2.0.1;; *setting-sources*) echo "
       "'{\"loggedIn\":false}';; *) echo '{\"loggedIn\":true,\"authMethod\":\"api_key_helper\"}';; "
       "esac");
  const auto status = probe_local_tool(aicore::LocalTool::claude);
  EXPECT_FALSE(status.logged_in);
  EXPECT_EQ(status.auth_method, "api_key_helper");
  EXPECT_EQ(status.note, "ล็อกอินไว้ผ่านไฟล์ตั้งค่า (API key หรือผู้ให้บริการอื่น) ซึ่ง Zorvik ไม่ใช้");

  // An old Claude Code that refuses the switch is judged by the plain run alone.
  fake("claude",
       "case \"$*\" in --version) echo 1.0.0;; *setting-sources*) echo 'error: unknown option' "
       ">&2; exit 1;; *) echo '{\"loggedIn\":true,\"authMethod\":\"api_key\"}';; esac");
  const auto old = probe_local_tool(aicore::LocalTool::claude);
  EXPECT_TRUE(old.logged_in);
  EXPECT_EQ(old.note, login_charge_note(aicore::LocalTool::claude, "api_key"));
}

TEST_F(LocalStatus, ProbeReadersOnTheirOwn) {
  EXPECT_EQ(parse_cli_version("2.1.302 (Claude Code)"), "2.1.302");
  EXPECT_EQ(parse_cli_version("codex-cli 0.156.1"), "0.156.1");
  EXPECT_EQ(parse_cli_version("v22.4.1\n"), "22.4.1");
  EXPECT_EQ(parse_cli_version("version 7"), std::nullopt);
  EXPECT_EQ(parse_codex_login_status("Not logged in"),
            (std::pair<bool, std::optional<std::string>>{false, std::nullopt}));
  EXPECT_EQ(parse_codex_login_status("LOGGED IN using ChatGPT").second, "chatgpt");
  EXPECT_EQ(parse_codex_login_status("Logged in"),
            (std::pair<bool, std::optional<std::string>>{true, std::nullopt}));
  const auto long_method =
      parse_claude_auth_status(R"({"loggedIn":true,"authMethod":")" + std::string(33, 'm') + "\"}");
  ASSERT_TRUE(long_method);
  EXPECT_EQ(long_method->second, std::nullopt);
  EXPECT_EQ(parse_claude_auth_status(R"({"loggedIn":"yes"})"), std::nullopt);
  EXPECT_FALSE(node_version_ok("v16.20.0"));
  EXPECT_TRUE(node_version_ok("v18.0.0"));
  EXPECT_FALSE(node_version_ok(std::nullopt));
}

TEST_F(LocalStatus, NoAgentsNoNode) {
  ::setenv("PATH", bin().c_str(), 1);
  const json status = core::record::write(local_status_task());
  EXPECT_EQ(status["claude"]["installed"], false);
  EXPECT_EQ(status["codex"]["loginCommand"], "codex login");
  const json setup = core::record::write(local_setup_status_task(aicore::LocalTool::codex));
  EXPECT_EQ(setup["node"],
            (json{{"found", false}, {"version", nullptr}, {"ok", false}, {"npmFound", false}}));
  EXPECT_EQ(setup["methods"][1]["manual"], "npm install -g @openai/codex");
  EXPECT_EQ(setup["methods"][0]["manual"], "curl -fsSL https://openai.com/codex/install.sh | sh");
  EXPECT_EQ(setup["installExit"], nullptr);
  EXPECT_EQ(setup["installLogTail"], nullptr);
}

TEST_F(LocalStatus, SetupStatusReadsTheLastConsoleInstallation) {
  fake("node", "echo v16.20.2");
  fake("npm", "exit 0");
  std::filesystem::create_directories(scratch());
  std::string transcript = "**********************\nWindows PowerShell transcript start\n";
  transcript += "Start time: 20260101\nUsername: me\nMachine: PC\n**********************\n";
  transcript += "Transcript started, output file is " + home().string() + "\\x.log\n";
  for (int i = 1; i <= 100; ++i) {
    transcript += "\x1b[32mบรรทัด " + std::to_string(i) + "\x1b[0m in " + home().string() + "/x\r\n";
  }
  transcript += "npm ERR! code EACCES\n**********************\nEnd time: 20260101\n";
  std::ofstream(scratch() / "install-claude.log", std::ios::binary) << utf16le(transcript);
  std::ofstream(scratch() / "install-claude.exit") << "1 npm\r\n";

  const json setup = core::record::write(local_setup_status_task(aicore::LocalTool::claude));
  EXPECT_EQ(setup["tool"], "claude");
  EXPECT_EQ(setup["os"], "linux");
  EXPECT_EQ(setup["node"],
            (json{{"found", true}, {"version", "16.20.2"}, {"ok", false}, {"npmFound", true}}));
  EXPECT_EQ(setup["methods"].size(), 2u);
  EXPECT_EQ(setup["installExit"], 1);
  EXPECT_EQ(setup["installHint"],
            "เครื่องไม่อนุญาตให้ npm เขียนไฟล์ (สิทธิ์ไม่พอ) ลองกด \"ติดตั้งให้เลย\" แบบหลัก (ไม่ใช้ "
            "Node.js) แทน");
  std::string expected;
  for (int i = 62; i <= 100; ++i) {
    expected += "บรรทัด " + std::to_string(i) + " in ~/x\n";
  }
  expected += "npm ERR! code EACCES";
  EXPECT_EQ(setup["installLogTail"], expected);
  EXPECT_EQ(setup["installing"], false);
  EXPECT_EQ(setup["nodeDownloadUrl"], "https://nodejs.org/en/download");

  // The same failure by the native script names the agent; no log gives the generic hint.
  std::ofstream(scratch() / "install-claude.exit", std::ios::trunc) << "-5";
  std::filesystem::remove(scratch() / "install-claude.log");
  const json generic = core::record::write(local_setup_status_task(aicore::LocalTool::claude));
  EXPECT_EQ(generic["installExit"], -5);
  EXPECT_EQ(generic["installLogTail"], nullptr);
  EXPECT_EQ(generic["installHint"],
            install_failure_message(aicore::LocalTool::claude, InstallMethod::native, ""));
}

}  // namespace
}  // namespace zorvik::ai::local
