/*
 * Runs the media source commands with JSON arguments through call_source_command, on clips and
 * pictures made in the test's own folder. Depending on the test, it looks at the reply or refusal,
 * the progress events, and which files and folders were opened to the page, which RecordingScope
 * writes down. The installed scope and the remembered projects root outlive a single test, so the
 * fixture sets both up beforehand and resets them afterwards. The later tests cover project
 * folders outside the root and links that lead out of a project.
 */
#include "commands/media_source_commands.hpp"

#include "core/asset_scope.hpp"
#include "core/jobs.hpp"
#include "media/media_fixtures.hpp"
#include "media/quick_hash.hpp"
#include "media/source_manifest.hpp"
#include "source_test_support.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <optional>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using commands::ReplyOutcome;
using nlohmann::json;
using testing::call_source_command;
using testing::object_keys;

// Keeps the grants in the order they arrive, repeats included, so a test can tell one grant from
// two. Writers and readers take the same lock, which keeps the lists whole if a command reports
// from another thread.
class RecordingScope final : public core::AssetScope {
 public:
  void allow_file(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    files_.push_back(file.string());
  }
  void allow_directory(const fs::path& folder, core::DirectoryScope scope) override {
    std::lock_guard lock(mutex_);
    // The suffix makes the kind of access part of the compared text: a folder opened recursively
    // ends in (all), one opened for its entries alone in (entries).
    folders_.push_back(folder.string() +
                       (scope == core::DirectoryScope::recursive ? " (all)" : " (entries)"));
  }
  // Returns a copy, so the result stays valid after the lock is released.
  std::vector<std::string> files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }
  std::vector<std::string> folders() const {
    std::lock_guard lock(mutex_);
    return folders_;
  }

 private:
  // Mutable because the const readers lock it too.
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
  std::vector<std::string> folders_;
};

// Gives a test an empty project inside a projects root of its own, with a recorder installed as
// the scope.
class SourceCommandsTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    // The base class goes first, since dir() below belongs to it.
    MediaTest::SetUp();
    core::install_asset_scope(scope_);
    // The variable has to be set before the remembered root is dropped and asked for again;
    // otherwise root_ could still be the one from before.
    data_home_.emplace("XDG_DATA_HOME", (dir() / "data").string());
    storage::forget_projects_root_for_testing();
    root_ = *storage::projects_root();
    fs::create_directories(root_ / "project");
    // Resolved once, because the expected texts are compared with resolved paths; a link somewhere
    // above the test's folder would make them differ.
    project_ = fs::canonical(root_ / "project");
  }
  void TearDown() override {
    core::install_asset_scope(nullptr);
    // The variable is released first and the root forgotten after it, so the next lookup cannot
    // keep this test's folder.
    data_home_.reset();
    storage::forget_projects_root_for_testing();
  }

  // Shared with the installed scope, so what was recorded can still be read after a test installs
  // another recorder.
  std::shared_ptr<RecordingScope> scope_ = std::make_shared<RecordingScope>();
  // Optional, because its value depends on dir() and so cannot be set before SetUp.
  std::optional<testing::ScopedEnv> data_home_;
  fs::path root_;
  fs::path project_;
};

TEST_F(SourceCommandsTest, ImportRepliesOneItemPerPathWithProgressEvents) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1});
  const auto missing = (dir() / "missing.mov").string();
  auto events = std::make_shared<testing::RecordingEvents>();
  // One good path and one missing: a file that fails gets an item of its own and must not fail the
  // whole call.
  const auto answer = call_source_command("media_import",
                                          {{"projectDir", project_.string()},
                                           {"paths", {clip.string(), missing}},
                                           {"jobId", "import-7"}},
                                          events);
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  // ordered_json keeps the keys as they were written, which object_keys then checks; plain json
  // would sort them.
  const auto reply = nlohmann::ordered_json::parse(answer.json);
  ASSERT_EQ(reply.size(), 2u);
  EXPECT_EQ(object_keys(reply[0]), (std::vector<std::string>{"path", "ok", "media"}));
  EXPECT_EQ(reply[0]["path"], clip.string());
  EXPECT_EQ(reply[0]["ok"], true);
  EXPECT_EQ(object_keys(reply[0]["media"]),
            (std::vector<std::string>{"hash", "path", "originalPath", "dir", "info", "poster",
                                      "filmstrip", "audioWav", "transcribed", "cached"}));
  EXPECT_EQ(reply[0]["media"]["cached"], false);
  // The comparison is exact, so a failed item has no media member, and its error has neither
  // detail nor hint nor reason.
  EXPECT_EQ(reply[1], (nlohmann::ordered_json{
                          {"path", missing},
                          {"ok", false},
                          {"error",
                           {{"code", "not_found"},
                            {"message", "ไม่พบไฟล์ " + missing + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"}}}}));

  const auto progress = events->payloads("media://progress");
  ASSERT_FALSE(progress.empty());
  for (const auto& event : progress) {
    EXPECT_EQ(event["jobId"], "import-7");
  }
  // The closing event holds just these three members; nothing in it names a file.
  EXPECT_EQ(progress.back(), (json{{"jobId", "import-7"}, {"phase", "done"}, {"pct", 100.0}}));
  // The project's media folder is opened as a whole. Of the two sources, the imported one is
  // opened under its resolved path, and the missing one leaves no grant.
  EXPECT_EQ(scope_->folders(), std::vector<std::string>{(project_ / "media").string() + " (all)"});
  EXPECT_EQ(scope_->files(), std::vector<std::string>{fs::canonical(clip).string()});
  // The job is gone once the call has answered.
  EXPECT_FALSE(core::cancel_job("import-7"));
}

TEST_F(SourceCommandsTest, ImportRefusesTheWholeCallForItsArguments) {
  // Held in running until the test ends, so the id is taken when the second case asks for it.
  const auto running = core::job_register("import-busy");
  ASSERT_TRUE(running);
  // The path lists are empty, so a refusal can come from the project folder or the job id alone.
  const struct {
    json arguments;
    json error;
  } cases[] = {
      {{{"projectDir", "relative"}, {"paths", json::array()}},
       {{"code", "invalid_request"}, {"message", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"}}},
      {{{"projectDir", project_.string()}, {"paths", json::array()}, {"jobId", "import-busy"}},
       {{"code", "busy"}, {"message", "งาน import-busy กำลังทำงานอยู่แล้ว"}}},
      {{{"projectDir", project_.string()}, {"paths", json::array()}, {"jobId", "bad id!"}},
       {{"code", "invalid_request"}, {"message", "รหัสงาน (jobId) ไม่ถูกต้อง"}}},
  };
  for (const auto& c : cases) {
    const auto answer = call_source_command("media_import", c.arguments);
    ASSERT_EQ(answer.outcome, ReplyOutcome::rejected) << c.arguments;
    EXPECT_EQ(json::parse(answer.json), c.error) << c.arguments;
  }
  // The same empty list without a bad argument resolves: having nothing to import is not an error.
  const auto empty = call_source_command(
      "media_import", {{"projectDir", project_.string()}, {"paths", json::array()}});
  EXPECT_EQ(empty.json, "[]");
}

TEST_F(SourceCommandsTest, CheckAndAllowProjectReportAndAllowHealthySources) {
  // Nothing has been imported and the project has no media folder yet. The check answers with an
  // empty list, and allowing the project still opens its folder.
  auto answer = call_source_command("media_check_sources", {{"projectDir", project_.string()}});
  EXPECT_EQ(answer.json, "[]");
  answer = call_source_command("media_allow_project", {{"projectDir", project_.string()}});
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(scope_->folders(), std::vector<std::string>{project_.string() + " (all)"});
  EXPECT_TRUE(scope_->files().empty());

  const auto kept = testing::make_clip(dir() / "kept.mp4", {.seconds = 0.5});
  // The other frame rate gives this clip different bytes and so a hash of its own. Source folders
  // are found by hash, so two equal files would count as one source.
  const auto gone = testing::make_clip(dir() / "gone.mp4", {.seconds = 0.5, .rate = 30});
  ASSERT_EQ(call_source_command("media_import", {{"projectDir", project_.string()},
                                                 {"paths", {kept.string(), gone.string()}}})
                .outcome,
            ReplyOutcome::resolved);
  // Resolved while the file is still there, as canonical() throws for a path that does not exist.
  const auto gone_path = fs::canonical(gone).string();
  fs::remove(gone);
  // A fresh recorder leaves out the grants the import made.
  auto scope = std::make_shared<RecordingScope>();
  core::install_asset_scope(scope);

  answer = call_source_command("media_check_sources", {{"projectDir", project_.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  const auto checks = nlohmann::ordered_json::parse(answer.json);
  ASSERT_EQ(checks.size(), 2u);
  // kept was imported first but is listed second, so the reply does not follow the order of
  // import.
  EXPECT_EQ(checks[0]["status"], "missing");
  EXPECT_EQ(checks[0]["path"], gone_path);
  // Compared as a whole: a healthy source whose record is current has no media member.
  EXPECT_EQ(checks[1], (nlohmann::ordered_json{{"hash", *quick_file_hash(kept)},
                                               {"path", fs::canonical(kept).string()},
                                               {"status", "ok"}}));
  // The missing source is reported, but its path is not opened.
  EXPECT_EQ(scope->files(), std::vector<std::string>{fs::canonical(kept).string()});

  answer = call_source_command("media_allow_project", {{"projectDir", project_.string()}});
  EXPECT_EQ(answer.json, "null");
  // The recorder was not replaced, so the first grant is from the check and the second from
  // media_allow_project, which opens the healthy source once more.
  EXPECT_EQ(scope->files(),
            (std::vector<std::string>{fs::canonical(kept).string(), fs::canonical(kept).string()}));
}

TEST_F(SourceCommandsTest, CheckSourcesRebuildsEntriesWhosePictureChanged) {
  const auto photo = testing::make_jpeg(dir() / "photo.jpg", 160, 90, 6);
  ASSERT_EQ(call_source_command("media_import",
                                {{"projectDir", project_.string()}, {"paths", {photo.string()}}})
                .outcome,
            ReplyOutcome::resolved);
  // Make the record look as an older version left it: no still, the stored picture size.
  const auto folder = media_source_dir(project_, *quick_file_hash(photo));
  auto manifest = *read_source_manifest(folder);
  // Version 2 is one below the 3 that a new record gets. The still's file is removed along with
  // its field, so no leftover can pass for a rebuilt one.
  manifest.version = 2;
  manifest.still.reset();
  manifest.info.width = 160;
  manifest.info.height = 90;
  fs::remove(folder / "still.jpg");
  ASSERT_TRUE(write_source_manifest(folder, manifest));

  const auto answer =
      call_source_command("media_check_sources", {{"projectDir", project_.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  const auto checks = json::parse(answer.json);
  ASSERT_EQ(checks.size(), 1u);
  // The status is ok and not changed, because the photo itself is the same and just the files
  // derived from it are renewed. The entry's path names the still in the source folder, not the
  // photo.
  EXPECT_EQ(checks[0]["status"], "ok");
  EXPECT_EQ(checks[0]["media"]["path"], (folder / "still.jpg").string());
  EXPECT_EQ(checks[0]["media"]["poster"], (folder / "poster-v3.jpg").string());
  // Counts as cached although its files were made again, since the source was already known to the
  // project.
  EXPECT_EQ(checks[0]["media"]["cached"], true);

  // The record is current now: a second check rebuilds nothing.
  const auto again = json::parse(
      call_source_command("media_check_sources", {{"projectDir", project_.string()}}).json);
  EXPECT_FALSE(again[0].contains("media"));
}

TEST_F(SourceCommandsTest, RelinkAllowsTheNewFile) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  ASSERT_EQ(call_source_command("media_import",
                                {{"projectDir", project_.string()}, {"paths", {clip.string()}}})
                .outcome,
            ReplyOutcome::resolved);
  const auto moved = dir() / "moved.mp4";
  // Renaming leaves the bytes as they are, so the moved file has the hash under which the clip was
  // imported.
  fs::rename(clip, moved);
  auto scope = std::make_shared<RecordingScope>();
  core::install_asset_scope(scope);
  const auto answer = call_source_command("media_relink", {{"projectDir", project_.string()},
                                                           {"hash", *quick_file_hash(moved)},
                                                           {"newPath", moved.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  const auto entry = json::parse(answer.json);
  EXPECT_EQ(entry["path"], fs::canonical(moved).string());
  // Shows that the entry from the import was reused and not built anew for the new path.
  EXPECT_EQ(entry["cached"], true);
  EXPECT_EQ(scope->files(), std::vector<std::string>{fs::canonical(moved).string()});

  // newPath is the file just accepted, so this refusal is for the form of the hash.
  const auto refused = call_source_command(
      "media_relink",
      {{"projectDir", project_.string()}, {"hash", "ABC"}, {"newPath", moved.string()}});
  EXPECT_EQ(json::parse(refused.json),
            (json{{"code", "invalid_request"}, {"message", "รหัสไฟล์ไม่ถูกต้อง"}}));
}

TEST_F(SourceCommandsTest, ProjectThumbAllowsTheProjectEvenWithoutAVideo) {
  // A null video gets a null reply and no refusal, and the project folder is opened all the same.
  const auto answer = call_source_command("media_project_thumb",
                                          {{"projectDir", project_.string()}, {"video", nullptr}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved);
  EXPECT_EQ(answer.json, "null");
  EXPECT_EQ(scope_->folders(), std::vector<std::string>{project_.string() + " (all)"});

  const auto video = testing::make_clip(project_ / "v.mp4", {.seconds = 0.5, .audio = false});
  // 0.2 s lies inside the clip of 0.5 s. The reply is the picture's path as a JSON string.
  const auto made = call_source_command(
      "media_project_thumb",
      {{"projectDir", project_.string()}, {"video", video.string()}, {"at", 0.2}});
  ASSERT_EQ(made.outcome, ReplyOutcome::resolved) << made.json;
  EXPECT_TRUE(fs::is_regular_file(json::parse(made.json).get<std::string>()));
}

// Every command that takes a project folder holds it to the projects root.
TEST_F(SourceCommandsTest, AProjectFolderOutsideTheRootIsRefused) {
  // Created, so that it is refused for where it lies and not for being absent.
  const auto outside = dir() / "outside";
  fs::create_directories(outside);
  const json refusal = {{"code", "invalid_request"}, {"message", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"}};
  // The import gets an empty path list on purpose: the folder has to be checked even when there is
  // nothing to import.
  const std::pair<const char*, json> commands[] = {
      {"media_allow_project", json::object()},
      {"media_check_sources", json::object()},
      {"media_import", {{"paths", json::array()}}},
      {"media_project_thumb", json::object()},
      {"media_relink", {{"hash", std::string(32, '0')}, {"newPath", "/x"}}},
  };
  // The root itself is refused as well, since a project has to lie below it.
  for (const auto& folder : {std::string("/"), outside.string(), root_.string()}) {
    for (const auto& [command, arguments] : commands) {
      auto with_folder = arguments;
      with_folder["projectDir"] = folder;
      const auto answer = call_source_command(command, with_folder);
      ASSERT_EQ(answer.outcome, ReplyOutcome::rejected) << command << " " << folder;
      EXPECT_EQ(json::parse(answer.json), refusal) << command << " " << folder;
    }
  }
  // A refusal must come before any effect: no folder opened to the page, nothing written into the
  // outside folder.
  EXPECT_TRUE(scope_->folders().empty());
  EXPECT_TRUE(fs::is_empty(outside));
}

// A project folder that is itself a link leads elsewhere: refused as the store refuses one, and
// nothing is imported into or opened to the page from the folder it leads to.
TEST_F(SourceCommandsTest, AProjectFolderThatIsALinkIsRefused) {
  const auto real = dir() / "real";
  fs::create_directories(real);
  // By its name the link lies directly under the root, so a check of the path text alone would
  // accept it.
  fs::create_directory_symlink(real, root_ / "linked");
  const auto linked = (root_ / "linked").string();
  // The message names the link and differs from the one for a folder outside the root, so the test
  // can tell which check refused the call.
  const json refusal = {{"code", "invalid_request"},
                        {"message", linked + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้"}};
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  for (const auto& [command, args] : std::vector<std::pair<std::string, json>>{
           {"media_allow_project", {{"projectDir", linked}}},
           {"media_import", {{"projectDir", linked}, {"paths", {clip.string()}}}},
           {"media_check_sources", {{"projectDir", linked}}}}) {
    const auto answer = call_source_command(command, args);
    ASSERT_EQ(answer.outcome, ReplyOutcome::rejected) << command << " " << answer.json;
    EXPECT_EQ(json::parse(answer.json), refusal) << command;
  }
  EXPECT_TRUE(scope_->folders().empty());
  EXPECT_TRUE(fs::is_empty(real));
}

TEST_F(SourceCommandsTest, MediaWritesFollowNoLinkOutOfTheProject) {
  const json refusal = {{"code", "invalid_request"}, {"message", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"}};
  const auto outside = dir() / "outside";
  fs::create_directories(outside);
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  const auto hash = *quick_file_hash(clip);
  ASSERT_EQ(call_source_command("media_import",
                                {{"projectDir", project_.string()}, {"paths", {clip.string()}}})
                .outcome,
            ReplyOutcome::resolved);
  // The imported source's folder now lies outside, reached through a link.
  fs::rename(project_ / "media" / hash, outside / hash);
  // The swap follows a real import, so the record and files behind the link are complete and just
  // their place is wrong; a refusal cannot be put down to a damaged source.
  fs::create_directory_symlink(outside / hash, project_ / "media" / hash);
  // Relative names, sorted because directory iteration has no fixed order, make two listings
  // comparable.
  const auto names_outside = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(outside)) {
      names.push_back(entry.path().lexically_relative(outside).string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto before = names_outside();

  // With a link in place of one source folder the call resolves and the item carries the refusal.
  // Further down, where the media folder itself is a link, the whole call is rejected with the
  // same error.
  const auto imported = call_source_command(
      "media_import", {{"projectDir", project_.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(imported.outcome, ReplyOutcome::resolved) << imported.json;
  EXPECT_EQ(json::parse(imported.json)[0]["error"], refusal);
  // The linked source is passed over without an error, so the list is empty although the project
  // has imported a clip.
  EXPECT_EQ(call_source_command("media_check_sources", {{"projectDir", project_.string()}}).json,
            "[]");
  const auto relinked = call_source_command(
      "media_relink",
      {{"projectDir", project_.string()}, {"hash", hash}, {"newPath", clip.string()}});
  EXPECT_EQ(json::parse(relinked.json), refusal);

  // The whole media folder, and the folder of the project's pictures.
  fs::remove(project_ / "media" / hash);
  // remove() takes a folder away if it is empty and throws if it is not, so the refused calls must
  // have left nothing else in media. The line above removed the link, not the folder it leads to.
  fs::remove(project_ / "media");
  fs::create_directory_symlink(outside, project_ / "media");
  const auto whole = call_source_command(
      "media_import", {{"projectDir", project_.string()}, {"paths", {clip.string()}}});
  EXPECT_EQ(json::parse(whole.json), refusal);
  // A picture that was there before: the thumbnail command must neither replace nor delete it
  // through the link set up below.
  std::ofstream(outside / "thumb-v-1-1.jpg") << "an older picture";
  fs::create_directories(project_ / "render");
  fs::create_directory_symlink(outside, project_ / "render" / "thumbs");
  const auto video = testing::make_clip(project_ / "v.mp4", {.seconds = 0.5, .audio = false});
  const auto thumb = call_source_command(
      "media_project_thumb", {{"projectDir", project_.string()}, {"video", video.string()}});
  EXPECT_EQ(json::parse(thumb.json), refusal);

  auto after = names_outside();
  // Written after the first listing was taken, so it is dropped here for the comparison and looked
  // for on its own below.
  std::erase(after, "thumb-v-1-1.jpg");
  EXPECT_EQ(after, before);
  EXPECT_TRUE(fs::exists(outside / "thumb-v-1-1.jpg"));
}

}  // namespace
}  // namespace zorvik::media
