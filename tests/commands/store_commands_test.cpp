#include "commands/store_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "commands/store_cleanup_commands.hpp"
#include "core/test_points.hpp"
#include "store/project_store.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <list>
#include <set>
#include <thread>

namespace zorvik::store {
namespace {

using commands::dispatch_command;
using commands::ReplyOutcome;
using commands::testing::Answer;
using commands::testing::make_call;
using commands::testing::Recorder;
using nlohmann::json;

const commands::CommandRegistry& registry() {
  static const commands::CommandRegistry instance = [] {
    commands::CommandRegistry registry;
    register_project_store_commands(registry);
    register_store_cleanup_commands(registry);
    return registry;
  }();
  return instance;
}

class StoreCommandsTest : public testing::StoreTest {
 protected:
  // Dispatches the call; `recorder` gets its answer.
  static void send(const std::string& name, json args, Recorder& recorder) {
    ASSERT_TRUE(dispatch_command(registry(), make_call(name, std::move(args), recorder))) << name;
  }

  static Answer call(const std::string& name, json args = json::object()) {
    Recorder recorder;
    send(name, std::move(args), recorder);
    return recorder.wait();
  }

  void project(const std::string& id, std::string_view text) {
    write(default_root() / id / "project.json", text);
  }
};

// The listing and the reads answer from the blocking pool with the bytes the records' JSON
// form gives: projects newest first then by id, unreadable ones in `errors`.
TEST_F(StoreCommandsTest, RepliesFromAWorkerAreTheRecordsBytes) {
  project("b",
          R"({"schemaVersion": 1, "kind": "project", "savedAt": 10, "data": {"z": [], "a": {}}})");
  project("A", R"({"schemaVersion": 1, "kind": "project", "savedAt": 10, "data": "ไทย"})");
  project("newest", R"({"schemaVersion": 2, "kind": "project", "savedAt": 20, "data": [1.5, -2]})");
  project("bare", R"({"title": "old", "clips": [{"in": 0}]})");
  project("broken", R"({"schemaVersion": )");
  project("empty", "");
  project("latin1", "{\"title\": \"caf\xE9\"}");  // the reader quotes the bad byte
  std::filesystem::create_directories(default_root() / "unreadable" / "project.json");
  std::filesystem::create_directories(default_root() / "nojson" / "media");
  write(default_root() / "with space" / "project.json", "{}");
  write(data_dir() / "channels.json",
        R"({"schemaVersion": 3, "kind": "channels", "data": {"list": ["ช่อง"]}})");

  const Answer listed = call("store_list_projects");
  EXPECT_NE(listed.thread, std::this_thread::get_id());
  EXPECT_EQ(listed.outcome, ReplyOutcome::resolved);
  const auto records = store_list_projects();
  ASSERT_TRUE(records);
  EXPECT_EQ(listed.json, core::record::write(*records).dump());
  const auto reply = json::parse(listed.json);
  std::vector<std::string> ids;
  for (const auto& entry : reply["projects"]) {
    ids.push_back(entry["id"]);
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"newest", "A", "b", "bare"}));
  std::set<std::string> failed;
  for (const auto& error : reply["errors"]) {
    failed.insert(error["id"].get<std::string>());
  }
  EXPECT_EQ(failed, (std::set<std::string>{"broken", "empty", "latin1", "unreadable"}));

  EXPECT_EQ(call("store_read_project", {{"id", "b"}}).json,
            core::record::write(**store_read_project("b")).dump());
  EXPECT_EQ(call("store_read_project", {{"id", "nojson"}}).json, "null");
  const Answer bad_id = call("store_read_project", {{"id", "a b"}});
  EXPECT_EQ(bad_id.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(bad_id.json, json("รหัสโปรเจกต์ไม่ถูกต้อง: a b").dump());
  // A megabyte of id is not sent back whole: a few dozen characters of it around "…".
  const Answer huge_id = call("store_read_project", {{"id", std::string(1'000'000, 'a') + "!"}});
  EXPECT_EQ(
      huge_id.json,
      json("รหัสโปรเจกต์ไม่ถูกต้อง: " + std::string(40, 'a') + "…" + std::string(19, 'a') + "!").dump());
  EXPECT_EQ(call("store_read_channels").json, core::record::write(**store_read_channels()).dump());
  EXPECT_EQ(call("store_info").json, core::record::write(*store_info()).dump());
  // An argument that does not decode is refused at once, on the calling thread.
  Recorder missing;
  send("store_read_project", json::object(), missing);
  ASSERT_TRUE(missing.answered_now());
  EXPECT_EQ(missing.wait().json,
            json("invalid args `id` for command `store_read_project`: command store_read_project "
                 "missing required key id")
                .dump());
}

// Holds every listing at its read of a project's document (the store's test point) until
// `open()`; a listing still held at the end of a test is let go.
struct ListingGate {
  Recorder& listing;
  bool opened = false;
  explicit ListingGate(Recorder& held) : listing(held) {
    core::testing::pause_at(std::string(kProjectListReadPoint));
  }
  void open() {
    core::testing::resume(kProjectListReadPoint);
    opened = true;
  }
  ~ListingGate() {
    if (!opened) {
      open();
    }
    listing.wait();
  }
};

// A listing held inside its read of a document: meanwhile the other store commands answer.
TEST_F(StoreCommandsTest, QuickCommandsAnswerWhileAListingIsHeld) {
  project("done", R"({"schemaVersion": 1, "kind": "project", "savedAt": 1, "data": "done"})");
  project("held", R"({"schemaVersion": 1, "kind": "project", "savedAt": 2, "data": 0})");

  Recorder listing;
  ListingGate gate{listing};
  send("store_list_projects", json::object(), listing);

  EXPECT_EQ(call("store_info").outcome, ReplyOutcome::resolved);
  EXPECT_EQ(call("store_read_project", {{"id", "done"}}).json,
            core::record::write(**store_read_project("done")).dump());
  const Answer saved = call("store_write_channels", {{"schemaVersion", 1}, {"data", {1}}});
  EXPECT_EQ(saved.outcome, ReplyOutcome::resolved) << saved.json;
  EXPECT_EQ(call("store_read_channels").outcome, ReplyOutcome::resolved);
  EXPECT_FALSE(listing.answered_now());

  gate.open();
  const auto reply = json::parse(listing.wait().json);
  ASSERT_EQ(reply["projects"].size(), 2u);
  EXPECT_EQ(reply["projects"][0]["id"], "held");
}

// A deletion sent after a write of the same project lands after it, even while that write
// waits behind a held listing: the project is gone at the end, not written back.
TEST_F(StoreCommandsTest, ADeletionKeepsItsPlaceAfterAWriteOfItsProject) {
  project("held", R"({"schemaVersion": 1, "kind": "project", "savedAt": 2, "data": 0})");
  Recorder listing;
  ListingGate gate{listing};
  send("store_list_projects", json::object(), listing);

  Recorder write;
  send("store_write_project", {{"id", "a"}, {"schemaVersion", 1}, {"data", {{"n", 1}}}}, write);
  Recorder deletion;
  send("store_delete_project", {{"id", "a"}}, deletion);
  EXPECT_FALSE(write.answered_now());

  gate.open();
  EXPECT_EQ(write.wait().outcome, ReplyOutcome::resolved) << write.wait().json;
  const Answer deleted = deletion.wait();
  ASSERT_EQ(deleted.outcome, ReplyOutcome::resolved) << deleted.json;
  EXPECT_EQ(json::parse(deleted.json)["deleted"], true) << deleted.json;
  EXPECT_FALSE(std::filesystem::exists(default_root() / "a"));
}

// Writes of one project sent one after another land in that order, and a read or listing sent
// after them sees the last; other projects' writes run beside them.
TEST_F(StoreCommandsTest, WritesToOneProjectLandInTheOrderSent) {
  constexpr int kWrites = 40;
  std::list<Recorder> writes;
  for (int i = 0; i < kWrites; ++i) {
    for (const char* id : {"a", "b"}) {
      send("store_write_project", {{"id", id}, {"schemaVersion", i}, {"data", {{"n", i}}}},
           writes.emplace_back());
    }
  }
  Recorder read_back;
  send("store_read_project", {{"id", "a"}}, read_back);
  Recorder listing;
  send("store_list_projects", json::object(), listing);
  for (auto& write : writes) {
    EXPECT_EQ(write.wait().outcome, ReplyOutcome::resolved) << write.wait().json;
  }
  EXPECT_EQ(json::parse(read_back.wait().json)["data"], (json{{"n", kWrites - 1}}));
  for (const auto& entry : json::parse(listing.wait().json)["projects"]) {
    EXPECT_EQ(entry["schemaVersion"], kWrites - 1) << entry["id"];
  }
  for (const char* id : {"a", "b"}) {
    const auto on_disk = json::parse(read(default_root() / id / "project.json"));
    EXPECT_EQ(on_disk["data"], (json{{"n", kWrites - 1}})) << id;
  }
}

}  // namespace
}  // namespace zorvik::store
