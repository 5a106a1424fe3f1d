// The store through the real test host: the command table over loopback HTTP, with the data
// folder in a temporary folder of this test.
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zorvik::store {
namespace {

using nlohmann::json;

class TestHostStore : public ::testing::Test {
 public:
  void SetUp() override {
    auto started = fakes::TestHostProcess::start(
        {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "store-host", .own_keyring = false});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  std::filesystem::path data_dir() const { return host_->data_dir(); }
  std::filesystem::path temp() const { return host_->root(); }

 private:
  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(TestHostStore, WrittenProjectIsListedAndStoredInItsEnvelope) {
  const auto saved =
      invoke("store_write_project",
             {{"id", "trip"}, {"schemaVersion", 3}, {"data", {{"b", 1}, {"a", "ไทย"}}}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  const auto project_dir = data_dir() / "projects" / "trip";
  EXPECT_EQ(saved["value"]["id"], "trip");
  EXPECT_EQ(saved["value"]["dir"], project_dir.string());
  const auto saved_at = saved["value"]["savedAt"];

  const auto listed = invoke("store_list_projects", nlohmann::json::object());
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  EXPECT_EQ(listed["value"]["errors"], nlohmann::json::array());
  ASSERT_EQ(listed["value"]["projects"].size(), 1u);
  const auto& entry = listed["value"]["projects"][0];
  EXPECT_EQ(entry["id"], "trip");
  EXPECT_EQ(entry["schemaVersion"], 3);
  EXPECT_EQ(entry["savedAt"], saved_at);
  EXPECT_EQ(entry["data"], nlohmann::json::parse(R"({"a": "ไทย", "b": 1})"));

  std::ifstream file(project_dir / "project.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "{\n  \"schemaVersion\": 3,\n  \"envelopeVersion\": 1,\n  \"kind\": \"project\",\n"
            "  \"savedAt\": " +
                saved_at.dump() + ",\n  \"data\": {\n    \"a\": \"ไทย\",\n    \"b\": 1\n  }\n}");
  EXPECT_TRUE(std::filesystem::is_directory(project_dir / "media"));

  const auto bad =
      invoke("store_write_project", {{"id", "a b"}, {"schemaVersion", 1}, {"data", 1}});
  EXPECT_EQ(bad, nlohmann::json::parse(R"({"ok": false, "error": "รหัสโปรเจกต์ไม่ถูกต้อง: a b"})"));
  const auto negative =
      invoke("store_write_project", {{"id", "trip"}, {"schemaVersion", -1}, {"data", 1}});
  EXPECT_EQ(negative["ok"], false);
  EXPECT_TRUE(negative["error"].get<std::string>().starts_with(
      "invalid args `schemaVersion` for command `store_write_project`: "));
}

// Project folders are held to the projects root, and no write follows a link out of a project;
// a project folder that is itself a link stays a project.
TEST_F(TestHostStore, ProjectFoldersAndWritesStayInsideTheProjectsRoot) {
  namespace fs = std::filesystem;
  const auto made = invoke("store_project_dir", {{"id", "trip"}});
  ASSERT_EQ(made["ok"], true) << made.dump();
  const fs::path project = made["value"].get<std::string>();
  const auto outside = temp() / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "victim") << "kept";
  fs::create_directory_symlink(outside, project / "linkout");
  fs::create_directories(project / "render" / "clip");
  std::ofstream(project / "render" / "clip" / "out.mp4") << "render";
  fs::create_directory_symlink(outside, project / "render" / "v9");

  const json only_in_project = "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์";
  const json refusal = {{"code", "invalid_request"}, {"message", only_in_project}};
  for (const auto& folder : {std::string("/"), outside.string()}) {
    EXPECT_EQ(invoke("media_allow_project", {{"projectDir", folder}}),
              json({{"ok", false}, {"error", refusal}}))
        << folder;
    EXPECT_EQ(invoke("media_import", {{"projectDir", folder}, {"paths", json::array()}}),
              json({{"ok", false}, {"error", refusal}}))
        << folder;
  }
  const json refused = {{"ok", false}, {"error", only_in_project}};
  EXPECT_EQ(
      invoke("files_ensure_dir", {{"projectDir", project.string()}, {"relPath", "linkout/made"}}),
      refused);
  // "\x89PNG\r\n\x1a\n" in base64.
  EXPECT_EQ(invoke("files_write_png", {{"projectDir", project.string()},
                                       {"relPath", "linkout/x.png"},
                                       {"base64", "iVBORw0KGgo="}}),
            refused);
  EXPECT_EQ(invoke("files_keep_render", {{"projectDir", project.string()},
                                         {"src", "render/clip/out.mp4"},
                                         {"relDir", "render/v9"}}),
            refused);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(outside)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"victim"});
  EXPECT_TRUE(fs::is_regular_file(project / "render" / "clip" / "out.mp4"));

  const auto real = temp() / "real-project";
  fs::create_directories(real);
  fs::create_directory_symlink(real, data_dir() / "projects" / "linked");
  const auto linked = (data_dir() / "projects" / "linked").string();
  EXPECT_EQ(invoke("media_allow_project", {{"projectDir", linked}}),
            json({{"ok", true}, {"value", nullptr}}));
  const auto ensured =
      invoke("files_ensure_dir", {{"projectDir", linked}, {"relPath", "render/a"}});
  ASSERT_EQ(ensured["ok"], true) << ensured.dump();
  EXPECT_TRUE(fs::is_directory(real / "render" / "a"));
}

// The page discards an empty new project with `store_delete_project`; the clean-up commands
// answer with the page's keep list.
TEST_F(TestHostStore, DeletingAProjectAndEmptyingTheTrash) {
  namespace fs = std::filesystem;
  ASSERT_EQ(
      invoke("store_write_project", {{"id", "draft"}, {"schemaVersion", 1}, {"data", 1}})["ok"],
      true);
  const auto made = invoke("store_project_dir", {{"id", "orphan"}});
  ASSERT_EQ(made["ok"], true) << made.dump();

  const auto deleted = invoke("store_delete_project", {{"id", "draft"}});
  ASSERT_EQ(deleted["ok"], true) << deleted.dump();
  EXPECT_EQ(deleted["value"]["deleted"], true);
  EXPECT_EQ(deleted["value"]["files"], 1);
  EXPECT_FALSE(fs::exists(data_dir() / "projects" / "draft"));
  EXPECT_EQ(invoke("store_list_projects")["value"]["projects"], json::array());
  EXPECT_EQ(invoke("store_delete_project", {{"id", "draft"}})["value"]["deleted"], false);

  EXPECT_EQ(invoke("store_trash_info", {{"keep", {"orphan"}}})["value"]["entries"], 0);
  EXPECT_EQ(invoke("store_empty_trash", {{"keep", json::array()}}),
            json::parse(R"({"ok": true, "value": {"bytes": 0, "entries": 0, "freedBytes": 0,
                            "leftovers": []}})"));
  EXPECT_FALSE(fs::exists(data_dir() / "projects" / "orphan"));
}

}  // namespace
}  // namespace zorvik::store
