// The in-app installation with a fake npm: its events, the one-at-a-time rule, cancel, and the
// texts made from installer output.
#include "ai/local/local_install.hpp"
#include "ai/local/local_agent_fixture.hpp"
#include "ai/stream_registry.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvik::ai::local {
namespace {

using nlohmann::json;
using testing::ends_within;
using testing::kClaudeBody;
using testing::LocalAgentTest;

class EventChannel final : public core::Channel {
 public:
  void send(std::string message_json) override {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(json::parse(message_json));
    }
    changed_.notify_all();
  }
  std::vector<json> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void wait_for_text(const std::string& text) const {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return std::ranges::any_of(events_, [&](const json& e) { return e["text"] == text; });
    });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<json> events_;
};

class LocalInstall : public LocalAgentTest {};

TEST_F(LocalInstall, NpmInstallStreamsStagesAndLinesThenFindsTheAgent) {
  // The fake npm prints like npm does and puts a fake claude into the folder of the usual ones.
  const auto installed = home() / ".local" / "bin";
  std::filesystem::create_directories(installed);
  fake("claude-template", kClaudeBody);
  fake("npm",
       "printf '\\033[32mok\\033[0m\\n10%%\\r20%%\\r30%%\\r\\n   \\n'\n"
       "echo 'added 3 packages' >&2\n"
       "cp '" +
           (bin() / "claude-template").string() + "' '" + (installed / "claude").string() + "'\n");
  auto channel = std::make_shared<EventChannel>();
  const auto result =
      local_install_task("install-1", aicore::LocalTool::claude, InstallMethod::npm, channel);
  EXPECT_EQ(
      core::record::write(result).dump(),
      R"({"ok":true,"code":"ok","message":"ติดตั้ง Claude Code v2.1.302 เรียบร้อย","version":"2.1.302"})");
  auto events = channel->events();
  ASSERT_GE(events.size(), 5u);
  EXPECT_EQ(events[0],
            (json{{"kind", "stage"}, {"text", "กำลังติดตั้ง Claude Code ผ่าน npm (ปกติ 1–3 นาที)"}}));
  EXPECT_EQ(events[1],
            (json{{"kind", "line"}, {"text", "> npm install -g @anthropic-ai/claude-code"}}));
  std::vector<std::string> lines;
  for (std::size_t i = 2; i + 1 < events.size(); ++i) {
    lines.push_back(events[i]["text"]);
  }
  std::ranges::sort(lines);  // the two streams interleave as they come
  EXPECT_EQ(lines, (std::vector<std::string>{"30%", "added 3 packages", "ok"}));
  EXPECT_EQ(events.back(), (json{{"kind", "stage"}, {"text", "กำลังตรวจว่า Claude Code พร้อมใช้"}}));
  EXPECT_EQ(calls("npm").front(),
            (std::vector<std::string>{"install", "-g", "@anthropic-ai/claude-code"}));
  EXPECT_FALSE(install_running());
  EXPECT_FALSE(stream_registry().contains("install-1"));

  // Now it is there: nothing runs and nothing is sent.
  auto again = std::make_shared<EventChannel>();
  const auto already =
      local_install_task("install-2", aicore::LocalTool::claude, InstallMethod::npm, again);
  EXPECT_EQ(already.code, "already");
  EXPECT_TRUE(already.ok);
  EXPECT_EQ(already.message, "Claude Code ติดตั้งไว้แล้ว");
  EXPECT_TRUE(again->events().empty());
  EXPECT_EQ(calls("npm").size(), 1u);
}

TEST_F(LocalInstall, SecondInstallIsBusyAndCancelEndsTheInstallerTree) {
  fake("npm",
       "sleep 1000 &\necho $! > \"$rec.grandchild\"\necho $$ > \"$rec.child\"\n"
       "echo downloading\nwait");
  auto channel = std::make_shared<EventChannel>();
  std::optional<InstallResult> first;
  std::thread installing([&] {
    first = local_install_task("install-a", aicore::LocalTool::codex, InstallMethod::npm, channel);
  });
  channel->wait_for_text("downloading");
  EXPECT_TRUE(install_running());

  const auto second =
      local_install_task("install-b", aicore::LocalTool::claude, InstallMethod::native, nullptr);
  EXPECT_EQ(second.code, "busy");
  EXPECT_EQ(second.message, "กำลังติดตั้งอยู่แล้ว รอให้เสร็จก่อน");
  EXPECT_TRUE(install_running()) << "the flag belongs to the first installation";

  const pid_t child = std::atoi(read(records() / "npm.child").c_str());
  const pid_t grandchild = std::atoi(read(records() / "npm.grandchild").c_str());
  ASSERT_TRUE(cancel_stream("install-a"));
  installing.join();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, "cancelled");
  EXPECT_EQ(first->message, "ยกเลิกการติดตั้งแล้ว กดติดตั้งใหม่ได้ทุกเมื่อ");
  EXPECT_TRUE(ends_within(child, testing::kPatience));
  EXPECT_TRUE(ends_within(grandchild, testing::kPatience));
  EXPECT_FALSE(install_running());
  EXPECT_EQ(env_value("npm", "CODEX_NON_INTERACTIVE"), "1");
}

TEST_F(LocalInstall, OutcomesWithoutTheAgentAfterwards) {
  ::setenv("PATH", bin().c_str(), 1);
  EXPECT_EQ(local_install_task("i", aicore::LocalTool::claude, InstallMethod::npm, nullptr).code,
            "no_node");

  ::setenv("PATH", (bin().string() + ":/usr/bin:/bin").c_str(), 1);
  fake("npm", "exit 0");
  EXPECT_EQ(local_install_task("i", aicore::LocalTool::codex, InstallMethod::npm, nullptr).message,
            "ตัวติดตั้งทำงานจบแล้ว แต่ Zorvik ยังหา Codex ไม่เจอ ลองปิดแล้วเปิด Zorvik ใหม่ แล้วกดตรวจอีกครั้ง");
  fake("npm", "echo 'npm ERR! code EACCES'; exit 243");
  const auto failed =
      local_install_task("i", aicore::LocalTool::codex, InstallMethod::npm, nullptr);
  EXPECT_EQ(failed.code, "failed");
  EXPECT_EQ(failed.message,
            install_failure_message(aicore::LocalTool::codex, InstallMethod::npm, "eacces"));
  EXPECT_EQ(failed.version, std::nullopt);
}

TEST(InstallerTexts, CommandsLinesAndFailureMessages) {
  const auto native =
      local_cli_install_command(aicore::LocalTool::claude, InstallMethod::native, std::nullopt);
  ASSERT_TRUE(native);
  EXPECT_EQ(native->program, "/bin/sh");
  EXPECT_EQ(native->args,
            (std::vector<std::string>{"-c", "curl -fsSL https://claude.ai/install.sh | bash"}));
  EXPECT_EQ(native->display, native->args[1]);
  EXPECT_FALSE(native->needs_node);
  EXPECT_EQ(local_cli_install_command(aicore::LocalTool::codex, InstallMethod::npm, std::nullopt),
            std::nullopt);
  EXPECT_EQ(parse_install_method("NPM"), std::nullopt);

  EXPECT_EQ(clean_installer_line("\x1b[1;32mok\x1b[0m"), "ok");
  EXPECT_EQ(clean_installer_line("10%\r20%\r30%\r"), "30%");
  EXPECT_EQ(clean_installer_line("  \x1b[2K \x1b]0;title\x07 "), std::nullopt);
  EXPECT_EQ(clean_installer_line("a\x01\x7f"
                                 "b\xc2\x85"
                                 "c\x1b"),
            "abc");
  EXPECT_EQ(clean_installer_line(std::string(500, 'x')), std::string(300, 'x'));

  EXPECT_EQ(install_failure_message(aicore::LocalTool::claude, InstallMethod::native,
                                    "Permission denied"),
            "เครื่องไม่อนุญาตให้ติดตั้ง Claude Code ในโฟลเดอร์ของผู้ใช้ (สิทธิ์ไม่พอ) ลองวิธีสำรองผ่าน "
            "Node.js หรือติดต่อผู้ดูแลเครื่อง");
  EXPECT_EQ(install_failure_message(aicore::LocalTool::codex, InstallMethod::npm,
                                    "curl: (6) Could not resolve host"),
            "ดาวน์โหลดไม่สำเร็จ ตรวจอินเทอร์เน็ต (หรือ VPN / firewall ของบริษัท) แล้วลองใหม่อีกครั้ง");
  EXPECT_EQ(
      install_failure_message(aicore::LocalTool::codex, InstallMethod::npm, "npm WARN EBADENGINE"),
      "Node.js ในเครื่องเก่าเกินไป ดาวน์โหลด Node.js รุ่น LTS ใหม่ แล้วลองอีกครั้ง");
  EXPECT_EQ(install_failure_message(aicore::LocalTool::codex, InstallMethod::native, "EBADENGINE"),
            "ติดตั้ง Codex ไม่สำเร็จ อ่านข้อความในหน้าต่างติดตั้ง แล้วลองอีกครั้ง หรือทำเองตามขั้นด้านล่าง");
}

}  // namespace
}  // namespace zorvik::ai::local
