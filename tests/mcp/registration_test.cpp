// Registration with Claude Desktop (its settings file below a temporary XDG_CONFIG_HOME) and
// Claude Code (a fake `claude` first on PATH that records its arguments and edits
// `.claude.json` as the real one does).
#include "mcp/registration.hpp"
#include "ai/local/local_agent_fixture.hpp"

#include <nlohmann/json.hpp>

#include <fstream>

namespace zorvik::mcp {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr char kExe[] = "/opt/zorvik/bin/zorvik";

class McpRegistration : public ai::local::testing::LocalAgentTest {
 protected:
  void SetUp() override {
    LocalAgentTest::SetUp();
    ::setenv("XDG_CONFIG_HOME", (temp() / "config").c_str(), 1);
    ::unsetenv("CLAUDE_CONFIG_DIR");
    options_.executable = kExe;
    options_.claude_run_limit = std::chrono::seconds(1);
  }
  void TearDown() override {
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("CLAUDE_CONFIG_DIR");
    LocalAgentTest::TearDown();
  }

  fs::path desktop_file() const {
    return temp() / "config" / "Claude" / "claude_desktop_config.json";
  }
  fs::path backup_file() const {
    return temp() / "config" / "Claude" / "claude_desktop_config.json.bak";
  }
  static void write(const fs::path& file, std::string_view text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

  // Claude Code's answers: `mcp add` writes the entry it was given into the settings file,
  // `mcp remove` answers like the real program.
  void fake_claude(std::string_view add_exit = "0") {
    fake("claude", std::string(R"SH(
cfg="${CLAUDE_CONFIG_DIR:-$HOME}/.claude.json"
case "$2" in
add) printf '{"mcpServers":{"%s":{"type":"stdio","command":"%s","args":["--mcp"],"env":{}}}}' "$5" "$7" > "$cfg"; echo "Added stdio MCP server $5"; exit )SH") +
                       std::string(add_exit) + R"SH(;;
remove) echo "Removed MCP server $5"; exit 0;;
esac
exit 1
)SH");
  }

  RegistrationOptions options_;
};

TEST_F(McpRegistration, WithoutClaudeDesktopNothingIsWritten) {
  EXPECT_EQ(mcp_register_desktop(options_), 0u);
  EXPECT_EQ(mcp_unregister_desktop(), 0u);
  EXPECT_FALSE(fs::exists(temp() / "config" / "Claude"));
}

TEST_F(McpRegistration, DesktopGetsItsEntryOnceAndKeepsTheEarlierTextAside) {
  fs::create_directories(desktop_file().parent_path());
  // A folder without a settings file: the file is created, with no backup.
  ASSERT_EQ(mcp_register_desktop(options_), 1u);
  EXPECT_EQ(json::parse(read(desktop_file())),
            json::parse(R"({"mcpServers":{"Zorvik":{"command":"/opt/zorvik/bin/zorvik",
                "args":["--mcp"]}}})"));
  EXPECT_FALSE(fs::exists(backup_file()));

  // An old copy under another spelling goes; foreign entries and settings stay.
  const std::string earlier = R"({"theme":"dark","mcpServers":{
      "ZORVIK":{"command":"C:\\old\\Zorvik.exe","args":["--mcp"]},
      "other":{"command":"node","args":["x.js"]}}})";
  write(desktop_file(), earlier);
  ASSERT_EQ(mcp_register_desktop(options_), 1u);
  const std::string registered = read(desktop_file());
  EXPECT_EQ(registered, json::parse(R"({"theme":"dark","mcpServers":{
      "Zorvik":{"command":"/opt/zorvik/bin/zorvik","args":["--mcp"]},
      "other":{"command":"node","args":["x.js"]}}})")
                            .dump(2));
  EXPECT_EQ(read(backup_file()), earlier);

  // A second registration finds the same text: nothing written, no new backup.
  fs::remove(backup_file());
  const auto written_at = fs::last_write_time(desktop_file());
  ASSERT_EQ(mcp_register_desktop(options_), 1u);
  EXPECT_EQ(read(desktop_file()), registered);
  EXPECT_EQ(fs::last_write_time(desktop_file()), written_at);
  EXPECT_FALSE(fs::exists(backup_file()));
}

TEST_F(McpRegistration, DesktopReplacesAForeignZorvikAndUnregisteringLeavesOthersAlone) {
  write(desktop_file(), R"({"mcpServers":{"Zorvik":{"command":"python3","args":["z.py"]}}})");
  ASSERT_EQ(mcp_register_desktop(options_), 1u);
  EXPECT_EQ(json::parse(read(desktop_file()))["mcpServers"]["Zorvik"]["command"], kExe);

  const std::string mixed = R"({"mcpServers":{
      "Zorvik":{"command":"/opt/zorvik/bin/zorvik","args":["--mcp"]},
      "zorvik":{"command":"/home/u/zorvik","args":["--mcp"]},
      "ZORVIK2":{"command":"/opt/zorvik/bin/zorvik","args":["--mcp"]},
      "Zorvik ":{"command":"zorvik","args":["--mcp"]}}})";
  write(desktop_file(), mixed);
  ASSERT_EQ(mcp_unregister_desktop(), 1u);
  EXPECT_EQ(json::parse(read(desktop_file())), json::parse(R"({"mcpServers":{
      "ZORVIK2":{"command":"/opt/zorvik/bin/zorvik","args":["--mcp"]},
      "Zorvik ":{"command":"zorvik","args":["--mcp"]}}})"));
  EXPECT_EQ(read(backup_file()), mixed);
  // Nothing of ours left: nothing changes.
  EXPECT_EQ(mcp_unregister_desktop(), 0u);
}

TEST_F(McpRegistration, DesktopRefusesSettingsItCannotRead) {
  struct Case {
    const char* text;
    std::string prefix;
  };
  const Case cases[] = {
      {"{broken", "อ่านไฟล์ตั้งค่า Claude ไม่ได้ ("},
      {"[1]", "ไฟล์ตั้งค่า Claude ไม่ใช่รูปแบบที่รู้จัก"},
      {R"({"mcpServers":[]})", "mcpServers ในไฟล์ตั้งค่า Claude ไม่ใช่รูปแบบที่รู้จัก"},
  };
  for (const auto& c : cases) {
    write(desktop_file(), c.text);
    const auto refused = mcp_register_desktop(options_);
    ASSERT_FALSE(refused) << c.text;
    EXPECT_TRUE(refused.error().starts_with(c.prefix)) << refused.error();
    EXPECT_EQ(read(desktop_file()), c.text);
  }
  write(desktop_file(), "{broken");
  EXPECT_TRUE(mcp_register_desktop(options_).error().ends_with(") — แก้ไฟล์ก่อน"));
  EXPECT_TRUE(mcp_unregister_desktop().error().ends_with(")"));
  // Blank text counts as an empty object.
  write(desktop_file(), "  \n");
  EXPECT_EQ(mcp_register_desktop(options_), 1u);
}

TEST(McpOwnEntry, TellsOurEntriesFromOthers) {
  const auto entry = [](const char* command, json args) {
    return json{{"command", command}, {"args", std::move(args)}};
  };
  EXPECT_TRUE(mcp_is_own_entry("zORVIK", entry("/a/zorvik", {"--mcp"})));
  EXPECT_TRUE(mcp_is_own_entry("Zorvik", entry("C:\\Apps\\ZORVIK.EXE", {"--mcp"})));
  EXPECT_FALSE(mcp_is_own_entry("Zorvik", entry("/a/zorvik", {"--mcp", "x"})));
  EXPECT_FALSE(mcp_is_own_entry("Zorvik", entry("/a/zorvikx", {"--mcp"})));
  EXPECT_FALSE(mcp_is_own_entry("Zorvik2", entry("/a/zorvik", {"--mcp"})));
  EXPECT_FALSE(mcp_is_own_entry("Zorvik", json("zorvik")));
  EXPECT_EQ(mcp_server_entry(kExe), json::parse(R"({"command":"/opt/zorvik/bin/zorvik",
      "args":["--mcp"]})"));
}

TEST_F(McpRegistration, CodeWithoutTheProgramAnswersFalse) {
  EXPECT_EQ(mcp_register_code(options_), false);
  EXPECT_EQ(mcp_unregister_code(options_), false);
}

TEST_F(McpRegistration, CodeAddsTheEntryOnceAndReplacesAnOldCopy) {
  fake_claude();
  ASSERT_EQ(mcp_register_code(options_), true);
  const auto first = calls("claude");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0], (std::vector<std::string>{"mcp", "add", "--scope", "user", "Zorvik", "--",
                                                kExe, "--mcp"}));
  EXPECT_EQ(json::parse(read(home() / ".claude.json"))["mcpServers"]["Zorvik"]["command"], kExe);

  // Registered already: nothing runs.
  ASSERT_EQ(mcp_register_code(options_), true);
  EXPECT_EQ(calls("claude").size(), 1u);

  // An entry of an old copy is removed before the new one is added.
  write(home() / ".claude.json",
        R"({"mcpServers":{"zorvik":{"command":"/old/zorvik","args":["--mcp"]},
            "x":{"command":"node"}}})");
  ASSERT_EQ(mcp_register_code(options_), true);
  const auto all = calls("claude");
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[1], (std::vector<std::string>{"mcp", "remove", "--scope", "user", "zorvik"}));
  EXPECT_EQ(all[2][1], "add");
}

TEST_F(McpRegistration, CodeLeavesAForeignZorvikAloneAndUnregistersOnlyOurs) {
  fake_claude();
  write(home() / ".claude.json",
        R"({"mcpServers":{"Zorvik":{"command":"python3","args":["z.py"]}}})");
  ASSERT_EQ(mcp_register_code(options_), true);
  EXPECT_TRUE(calls("claude").empty());

  write(home() / ".claude.json",
        R"({"mcpServers":{"Zorvik":{"command":"/opt/zorvik/bin/zorvik","args":["--mcp"]},
            "ZORVIK":{"command":"/x/zorvik","args":["--mcp"]},
            "keep":{"command":"/x/zorvik","args":["--other"]}}})");
  ASSERT_EQ(mcp_unregister_code(options_), true);
  const auto removed = calls("claude");
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].back(), "ZORVIK");
  EXPECT_EQ(removed[1].back(), "Zorvik");

  fs::remove(home() / ".claude.json");
  EXPECT_EQ(mcp_unregister_code(options_), false);
}

TEST_F(McpRegistration, CodeFollowsClaudeConfigDir) {
  fake_claude();
  const auto folder = temp() / "claude-config";
  fs::create_directories(folder);
  ::setenv("CLAUDE_CONFIG_DIR", folder.c_str(), 1);
  ASSERT_EQ(mcp_register_code(options_), true);
  EXPECT_TRUE(fs::exists(folder / ".claude.json"));
  EXPECT_FALSE(fs::exists(home() / ".claude.json"));
  EXPECT_EQ(env_value("claude", "CLAUDE_CONFIG_DIR"), folder.string());
}

TEST_F(McpRegistration, CodeFailuresAreTold) {
  // The add fails.
  fake("claude", "echo 'boom: not allowed' >&2; exit 3");
  EXPECT_EQ(mcp_register_code(options_).error(),
            "เพิ่ม Zorvik ใน Claude Code ไม่สำเร็จ: boom: not allowed");
  // "already exists" counts as added; but the file still lacks the entry.
  fake("claude", "echo 'MCP server Zorvik already exists in user config'; exit 1");
  EXPECT_EQ(mcp_register_code(options_).error(),
            "Claude Code ตอบว่าเพิ่มแล้ว แต่ไม่พบ Zorvik ในไฟล์ตั้งค่าของ Claude Code (" +
                (home() / ".claude.json").string() + ") ปิดแล้วเปิดสวิตช์ใหม่อีกครั้ง");
  // A remove that fails for another reason than "No …".
  fake("claude", "echo 'denied'; exit 1");
  write(home() / ".claude.json",
        R"({"mcpServers":{"Zorvik":{"command":"/x/zorvik","args":["--mcp"]}}})");
  EXPECT_EQ(mcp_unregister_code(options_).error(), "ลบ Zorvik ออกจาก Claude Code ไม่สำเร็จ: denied");
  fake("claude", "echo 'No MCP server found with name: Zorvik'; exit 1");
  EXPECT_EQ(mcp_unregister_code(options_), true);
}

TEST_F(McpRegistration, AClaudeThatHangsIsStoppedWithEverythingItStarted) {
  // Writes its own process id, then waits on a child of its own.
  fake("claude", "echo $$ > \"$rec.pid\"; sleep 600 & wait");
  EXPECT_EQ(mcp_register_code(options_).error(), "Claude Code ไม่ตอบ");
  const auto pid = std::stoi(read(records() / "claude.pid"));
  EXPECT_TRUE(ai::local::testing::ends_within(pid, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace zorvik::mcp
