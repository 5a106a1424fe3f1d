// The exact bytes of the replies of the store's, the storage's and the project files' commands as
// the page receives them through the dispatch: records, plain texts and numbers, and null.
#include "commands/store_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/dialog_paths.hpp"
#include "storage/move_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>

namespace zorvik::store {
namespace {

using commands::ReplyOutcome;
using nlohmann::json;

// Builds the registry on first use and keeps it for the whole run, so the tests share one const
// set holding just what register_store_commands adds. Each test sends its calls through it by name
// and compares the reply as text, not as parsed JSON, so a change in member order or number format
// fails too.
const commands::CommandRegistry& every_store_command() {
  static const commands::CommandRegistry instance = [] {
    commands::CommandRegistry registry;
    register_store_commands(registry);
    return registry;
  }();
  return instance;
}

// A move test's home: the storage plan refuses folders inside the system's temporary folder.
class StoreReplyBytesTest : public testing::MoveTest {
 protected:
  // The reply's JSON text; a rejection fails the test.
  static std::string call(const std::string& name, json args = json::object()) {
    const auto answer =
        commands::testing::dispatch_and_wait(every_store_command(), name, std::move(args));
    // EXPECT, not ASSERT, because ASSERT can't be used in a function that returns a value. After a
    // rejection the error's JSON is still returned, so the caller's comparison normally fails as
    // well.
    EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << name << ": " << answer.json;
    return answer.json;
  }
  // Quotes and escapes the path as a JSON string, ready to splice into an expected reply; dump()
  // leaves Thai letters as plain UTF-8.
  static std::string text(const std::filesystem::path& path) { return json(path.string()).dump(); }
};

TEST_F(StoreReplyBytesTest, ProjectFileCommandsAnswerTextsNumbersAndFlags) {
  std::filesystem::create_directories(default_root() / "p1");
  // canonical() fails on a missing path, so the folder is made first. The calls are given the
  // unresolved spelling in dir, while the replies are expected to carry the resolved one.
  const auto project = std::filesystem::canonical(default_root() / "p1");
  const std::string dir = (default_root() / "p1").string();

  EXPECT_EQ(call("files_ensure_dir", {{"projectDir", dir}, {"relPath", "render/ไทย"}}),
            text(project / "render/ไทย"));
  EXPECT_EQ(
      call("files_write_png",
           {{"projectDir", dir}, {"relPath", "assets/a.png"}, {"base64", "iVBORw0KGgpkYXRh"}}),
      text(project / "assets/a.png"));
  write(project / "render/clip/out.mp4", "render");
  std::filesystem::create_directories(temp() / "out");
  const std::vector<std::string> picked = {(temp() / "out" / "a.mp4").string()};
  // The destination lies outside the project, so it has to be on record as a save dialog's answer
  // before files_copy_out runs; without this the call is rejected.
  core::record_dialog_paths(picked, core::DialogKind::saved);
  // The reply is the number of bytes copied: "render", written above, is 6 bytes.
  EXPECT_EQ(call("files_copy_out", {{"projectDir", dir},
                                    {"src", "render/clip/out.mp4"},
                                    {"dest", (temp() / "out" / "a.mp4").string()}}),
            "6");
  // The source keeps its file name under relDir: out.mp4 in render/clip/v1.
  EXPECT_EQ(
      call("files_keep_render",
           {{"projectDir", dir}, {"src", "render/clip/out.mp4"}, {"relDir", "render/clip/v1"}}),
      text(project / "render/clip/v1/out.mp4"));
  EXPECT_EQ(
      call("files_remove_renders", {{"projectDir", dir}, {"paths", {"render/clip/v1/out.mp4"}}}),
      "6");  // the bytes freed
  // json::array() is needed here, as bare braces would build null instead of an empty list.
  EXPECT_EQ(call("files_remove_renders", {{"projectDir", dir}, {"paths", json::array()}}), "0");

  // Must run before the variable is set below. The later call in the same process then shows that
  // the flag follows the environment and isn't kept from this first answer.
  EXPECT_EQ(call("files_dev_flags"), R"({"fixtures":false,"stubLlm":false})");
  EXPECT_EQ(call("files_dev_transcript",
                 {{"projectDir", dir}, {"hash", std::string(32, 'a')}, {"sourcePath", "/x.mp4"}}),
            "false");
  EXPECT_EQ(call("files_dev_log", {{"msg", "ข้อความ"}}), "null");
  ::setenv("ZORVIK_DEV_FIXTURES", "1", 1);
  EXPECT_EQ(call("files_dev_flags"), R"({"fixtures":true,"stubLlm":false})");
}

// One sequence on one store: the later counts depend on the folders and documents left by the
// earlier calls.
TEST_F(StoreReplyBytesTest, StoreAndStorageCommands) {
  EXPECT_EQ(call("store_info"), R"({"root":)" + text(data_dir()) + R"(,"envelopeVersion":1})");
  EXPECT_EQ(call("store_read_channels"), "null");
  EXPECT_EQ(call("store_read_project", {{"id", "p1"}}), "null");

  // The reply is the bare savedAt value, so its text goes into the expected record below unparsed.
  const std::string channels_saved =
      call("store_write_channels", {{"schemaVersion", 3}, {"data", {{"ช่อง", {1, 2}}}}});
  EXPECT_EQ(call("store_read_channels"),
            R"({"schemaVersion":3,"savedAt":)" + channels_saved + R"(,"data":{"ช่อง":[1,2]}})");

  EXPECT_EQ(call("store_project_dir", {{"id", "p2"}}), text(default_root() / "p2"));
  const std::string saved =
      call("store_write_project", {{"id", "p1"}, {"schemaVersion", 2}, {"data", {{"b", 1}}}});
  // The time differs on each run, so it is taken from the reply and dumped back to JSON text for
  // the records below.
  const std::string saved_at = json::parse(saved)["savedAt"].dump();
  EXPECT_EQ(saved, R"({"id":"p1","dir":)" + text(default_root() / "p1") + R"(,"savedAt":)" +
                       saved_at + "}");
  // Reading one project and listing them all must give this same record.
  const std::string p1_entry = R"({"id":"p1","dir":)" + text(default_root() / "p1") +
                               R"(,"schemaVersion":2,"savedAt":)" + saved_at +
                               R"(,"data":{"b":1}})";
  EXPECT_EQ(call("store_read_project", {{"id", "p1"}}), p1_entry);
  EXPECT_EQ(call("store_list_projects"), R"({"projects":[)" + p1_entry + R"(],"errors":[]})");

  write(default_root() / "orphan" / "render" / "a.mp4", "1234");
  // p1 has a document and isn't counted. The 2 entries are orphan, with the 4 bytes of "1234", and
  // p2, which is still empty.
  EXPECT_EQ(call("store_trash_info", {{"keep", json::array()}}),
            R"({"bytes":4,"entries":2,"freedBytes":0,"leftovers":[],"kept":[]})");
  // bytes and entries tell what is left afterwards, so the 4 moves to freedBytes.
  EXPECT_EQ(call("store_empty_trash", {{"keep", {"p2"}}}),
            R"({"bytes":0,"entries":0,"freedBytes":4,"leftovers":[],"kept":[]})");
  // Measured before the delete removes the file. It is p1's one file, hence "files":1 and a
  // freedBytes equal to its size.
  const auto project_bytes = std::filesystem::file_size(default_root() / "p1" / "project.json");
  EXPECT_EQ(call("store_delete_project", {{"id", "p1"}}),
            R"({"deleted":true,"freedBytes":)" + std::to_string(project_bytes) +
                R"(,"files":1,"cancelledJobs":0,"sharedRemoved":[],"sharedKept":0,)"
                R"("leftovers":[]})");

  // Free space changes from one moment to the next: it is taken from the reply itself. The folder
  // p2 was made but never saved: without its document it is no project to count or move.
  const std::string info = call("storage_info");
  EXPECT_EQ(info, R"({"root":)" + text(default_root()) + R"(,"isDefault":true,"defaultRoot":)" +
                      text(default_root()) + R"(,"exists":true,"freeBytes":)" +
                      json::parse(info)["freeBytes"].dump() + R"(,"projects":0})");
  // The folder passed is disk, but the target is the Zorvik folder inside it. With p1 deleted
  // there is nothing to move, so the counts and neededBytes are 0.
  const std::string plan = call("storage_plan", {{"folder", (temp() / "disk").string()}});
  EXPECT_EQ(plan, R"({"target":)" + text(temp() / "disk" / "Zorvik") +
                      R"(,"projects":0,"files":0,"bytes":0,"sameVolume":true,"freeBytes":)" +
                      json::parse(plan)["freeBytes"].dump() +
                      R"(,"neededBytes":0,"enoughSpace":true})");
}

}  // namespace
}  // namespace zorvik::store
