// The store through the real test host: the command table over loopback HTTP, with the data
// folder in a temporary folder of this test.
#include "commands/command_list.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
}

// A value of each declared type that passes the argument decoder, so that the command reaches its
// project folder.
json plain_value(commands::ArgType type) {
  switch (type) {
    case commands::ArgType::text:
    case commands::ArgType::path:
    case commands::ArgType::channel:
      return "x";
    case commands::ArgType::boolean:
      return false;
    case commands::ArgType::integer:
    case commands::ArgType::number:
      return 1;
    case commands::ArgType::object:
      return json::object();
    case commands::ArgType::array:
    case commands::ArgType::path_list:
      return json::array();
    case commands::ArgType::any:
      break;
  }
  return nullptr;
}

// The text of a refusal in any of the commands' error shapes.
std::string refusal_text(const json& answer) {
  const auto& error = answer["error"];
  if (error.is_string()) {
    return error.get<std::string>();
  }
  return error.contains("message") ? error["message"].get<std::string>() : error.dump();
}

// A project folder that is a link leads elsewhere: every command that takes a project folder is
// refused with the store's text for it (or, the few named below, refuses its own arguments first),
// and nothing is made or written in the folder the link leads to.
TEST_F(TestHostStore, EveryCommandRefusesAProjectFolderThatIsALink) {
  namespace fs = std::filesystem;
  const auto outside = temp() / "outside";
  fs::create_directories(outside / "render");
  std::ofstream(outside / "project.json") << "{}";
  fs::create_directories(data_dir() / "projects");
  fs::create_directory_symlink(outside, data_dir() / "projects" / "linked");
  const auto linked = (data_dir() / "projects" / "linked").string();
  const std::string refusal = linked + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้";
  // Records the argument decoder reads whole before a command runs.
  const json edl = {{"version", 1},
                    {"sources", json::object()},
                    {"ranges", json::array()},
                    {"output", {{"width", 320}, {"height", 180}, {"fps", 30}}}};
  const std::map<std::string, json> given = {{"media_render", {{"edl", edl}}},
                                             {"media_timeline_words", {{"edl", edl}}}};

  std::vector<std::string> refused_otherwise;
  for (const auto& spec : commands::command_list()) {
    if (spec.arg_index("projectDir") == std::string::npos) {
      continue;
    }
    json args = json::object();
    for (const auto& arg : spec.args) {
      if (!arg.optional) {
        args[arg.name] = plain_value(arg.type);
      }
    }
    if (const auto found = given.find(spec.name); found != given.end()) {
      args.update(found->second);
    }
    bool otherwise = false;
    for (const auto& folder : {linked, linked + "/render"}) {
      args["projectDir"] = folder;
      const auto answer = invoke(spec.name, args);
      ASSERT_TRUE(answer.contains("ok")) << spec.name << " " << answer.dump();
      if (answer["ok"] != false || refusal_text(answer) != refusal) {
        otherwise = true;
      }
    }
    if (otherwise) {
      refused_otherwise.push_back(spec.name);
    }
  }
  // Records whose required members the decoder refuses first (a stock hit, a cut-out, recording or
  // animation request), the sample's address and digest checked before anything else, and the
  // developer fixture, which does nothing unless its switch is on.
  std::ranges::sort(refused_otherwise);
  EXPECT_EQ(refused_otherwise,
            (std::vector<std::string>{"animation_render", "broll_download", "broll_preview",
                                      "files_dev_transcript", "matte_preview", "sample_download",
                                      "screenrec_record"}));
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(outside)) {
    names.push_back(entry.path().lexically_relative(outside).string());
  }
  std::ranges::sort(names);
  EXPECT_EQ(names, (std::vector<std::string>{"project.json", "render"}));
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
                            "leftovers": [], "kept": []}})"));
  EXPECT_FALSE(fs::exists(data_dir() / "projects" / "orphan"));
}

// "เปิดโฟลเดอร์" of a folder the clean-up keeps: only a folder of the `kept` list the host works
// out itself reaches the desktop's opener (a stand-in `xdg-open` that writes its argument into a
// FIFO; reading the FIFO waits for it). A kept link opens the folder that holds it.
TEST(TestHostKeptFolder, OpensOnlyAFolderTheCleanUpKeeps) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/kept-opener-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path opener_dir = pattern;
  const fs::path fifo = opener_dir / "opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(opener_dir / "xdg-open")
      << "#!/bin/sh\nprintf '%s' \"$1\" > '" << fifo.string() << "'\n";
  fs::permissions(opener_dir / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "kept-host",
       .own_keyring = false,
       .environment = {{"PATH", opener_dir.string() + ":" + (path ? path : "/usr/bin:/bin")}}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const auto opened = [&] {
    std::ifstream in(fifo);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  const fs::path projects = host.data_dir() / "projects";
  const fs::path orphan = projects / "orphan";
  fs::create_directories(orphan);
  std::ofstream(orphan / "notes.txt") << "the user's";
  fs::create_directories(host.data_dir() / "trash");
  fs::create_directory_symlink(host.root(), host.data_dir() / "trash" / "away");
  const auto info = host.invoke("store_trash_info", {{"keep", json::array()}});
  ASSERT_EQ(info["value"]["kept"].size(), 2u) << info.dump();

  const auto open = [&](const fs::path& folder, const json& keep) {
    return host.invoke("store_open_kept_folder", {{"path", folder.string()}, {"keep", keep}});
  };
  const json refused = {{"ok", false},
                        {"error", "เปิดได้เฉพาะโฟลเดอร์ที่การล้างถังขยะเก็บไว้ ลองเปิดหน้านี้ใหม่"}};
  EXPECT_EQ(open(projects, json::array()), refused);
  EXPECT_EQ(open(orphan / "..", json::array()), refused);
  EXPECT_EQ(open(host.root(), json::array()), refused);
  EXPECT_EQ(open(orphan, {"orphan"}), refused);  // a project the page knows is no orphan

  EXPECT_EQ(open(orphan, json::array()), json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(opened(), orphan.string());  // nothing refused above reached the opener first
  EXPECT_EQ(open(host.data_dir() / "trash" / "away", json::array())["ok"], true);
  EXPECT_EQ(opened(), (host.data_dir() / "trash").string());
  fs::remove_all(opener_dir);
}

}  // namespace
}  // namespace zorvik::store
