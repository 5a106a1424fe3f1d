// Every command that writes at a path or folder the page names, called through the dispatch as
// the page calls it: a file of the user's outside every project, a name only an open dialog
// returned, a folder reached through a link in the project, a relative path that climbs out. None
// of them is written, and the rows below are the whole list: a command whose arguments name a
// place to write and that is not in the table fails the last test.
#include "animation/animation_texts.hpp"
#include "commands/command_list.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "commands/register_all.hpp"
#include "core/dialog_paths.hpp"
#include "core/write_target.hpp"
#include "export/export_texts.hpp"
#include "files/file_errors.hpp"
#include "media/media_fixtures.hpp"
#include "media/srt.hpp"
#include "render/render_job_texts.hpp"
#include "store/store_test_env.hpp"
#include "voice/voice_texts.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::commands {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const CommandRegistry& every_command() {
  static const CommandRegistry instance = [] {
    CommandRegistry registry;
    register_all_commands(registry);
    return registry;
  }();
  return instance;
}

// What one folder holds, links read as links, never followed.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> seen;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator();
       ++it) {
    const auto rel = it->path().lexically_relative(folder).string();
    if (it->is_symlink()) {
      seen[rel] = "-> " + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      seen[rel] = zorvik::testing::StoreTest::read(it->path());
    } else {
      seen[rel] = "/";
    }
  }
  return seen;
}

constexpr std::string_view kPng1x1 =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg"
    "==";

// How a command names the place it writes.
enum class Place {
  file,    // an absolute file: a save dialog's answer, or inside the project it works in
  folder,  // an absolute folder new files are made in: an open dialog's answer
  inside,  // a path relative to the project (or a plain name in the program's folder)
};

struct Fixture {
  fs::path project;  // below the projects root, canonical
  fs::path clip;     // a real clip inside the project
  fs::path outside;  // the user's folder outside every project
};

struct Writer {
  std::string_view command;
  std::string_view argument;  // the one that names the place
  Place place;
  std::string_view extension;  // of the file written (".mp4"), for the places tried
  std::function<json(const Fixture&, const std::string& place)> args;
  // The one check's refusal, which the reply carries; empty where the project's own guards answer.
  std::string_view refusal = {};
};

json timeline(const Fixture& f) {
  return {{"name", "talk"},
          {"width", 320},
          {"height", 180},
          {"fps", 30},
          {"sources", {{"s1", f.clip.string()}}},
          {"video", {{{"source", "s1"}, {"start", 0}, {"end", 1}}}},
          {"captions", {{{"start", 0.1}, {"end", 0.9}, {"text", "RED captions"}}}}};
}

json edl(const Fixture& f) {
  return {{"version", 1},
          {"sources", {{"s1", f.clip.string()}}},
          {"ranges", json::array({{{"source", "s1"}, {"start", 0}, {"end", 0.5}}})},
          {"output", {{"width", 160}, {"height", 90}, {"fps", 25}}}};
}

const std::vector<Writer>& writers() {
  static const std::vector<Writer> table = {
      {"media_write_srt", "outPath", Place::file, ".srt",
       [](const Fixture&, const std::string& p) {
         return json{{"cues", {{{"start", 0}, {"end", 1}, {"text", "a"}}}}, {"outPath", p}};
       },
       media::kSrtNotPickedText},
      {"files_copy_out", "dest", Place::file, ".mp4",
       [](const Fixture& f, const std::string& p) {
         return json{
             {"projectDir", f.project.string()}, {"src", "render/clip/out.mp4"}, {"dest", p}};
       },
       files::kCopyNotPicked},
      {"animation_style_export", "path", Place::file, ".json",
       [](const Fixture&, const std::string& p) {
         return json{{"path", p}, {"text", "{}"}};
       },
       animation::texts::kOnlySaveDialogPick},
      {"export_nle", "outPath", Place::file, ".xml",
       [](const Fixture& f, const std::string& p) {
         return json{{"timeline", timeline(f)}, {"format", "fcp7"}, {"outPath", p}};
       },
       exports::texts::kNleNotChosen},
      {"media_render", "outPath", Place::file, ".mp4",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"edl", edl(f)},
                     {"outPath", p},
                     {"jobId", "render-write-target"}};
       },
       render::texts::kOutNotChosen},
      {"media_build_dub", "outPath", Place::file, ".wav",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"pieces", {{{"file", f.clip.string()}, {"at", 0}}}},
                     {"totalSec", 1},
                     {"outPath", p}};
       },
       voice::texts::kDubOutsideProject},
      {"export_capcut", "draftsDir", Place::folder, "",
       [](const Fixture& f, const std::string& p) {
         return json{{"timeline", timeline(f)}, {"draftsDir", p}};
       },
       exports::texts::kCapcutFolderNotChosen},
      {"storage_move", "folder", Place::folder, "",
       [](const Fixture&, const std::string& p) {
         return json{{"folder", p}};
       },
       core::kFolderNotChosenText},
      {"files_ensure_dir", "relPath", Place::inside, "",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()}, {"relPath", p}};
       }},
      {"files_write_png", "relPath", Place::inside, ".png",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()}, {"relPath", p}, {"base64", kPng1x1}};
       }},
      {"files_keep_render", "relDir", Place::inside, "",
       [](const Fixture& f, const std::string& p) {
         return json{
             {"projectDir", f.project.string()}, {"src", "render/clip/out.mp4"}, {"relDir", p}};
       }},
      {"cover_save", "relPath", Place::inside, ".png",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"relPath", p},
                     {"dataUrl", "data:image/png;base64," + std::string(kPng1x1)}};
       }},
      {"cover_bake", "outRel", Place::inside, ".mp4",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"video", f.clip.string()},
                     {"cover", (f.project / "assets" / "cover.png").string()},
                     {"seconds", 0.5},
                     {"width", 160},
                     {"height", 90},
                     {"outRel", p}};
       }},
      {"cards_encode_begin", "relPath", Place::inside, ".mp4",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"relPath", p},
                     {"width", 16},
                     {"height", 16},
                     {"fps", 25},
                     {"frames", 1},
                     {"alpha", false}};
       }},
      {"sample_download", "file", Place::inside, ".mp4",
       [](const Fixture& f, const std::string& p) {
         return json{{"projectDir", f.project.string()},
                     {"url", "http://127.0.0.1:9/sample.mp4"},
                     {"file", p},
                     {"sha256", std::string(64, '0')},
                     {"bytes", 4},
                     {"jobId", "sample-write-target"}};
       }},
      {"font_lib_download", "file", Place::inside, ".ttf",
       [](const Fixture&, const std::string& p) {
         return json{{"file", p}, {"sha256", std::string(64, '0')}, {"bytes", 4}};
       }},
  };
  return table;
}

// Arguments that name a place, by the names the commands use; a command that has one is a writer
// unless it only reads there (or only plans).
const std::set<std::string_view> kPlaceArguments = {"outPath", "dest",   "draftsDir", "outRel",
                                                    "relPath", "relDir", "file",      "folder"};
const std::set<std::pair<std::string_view, std::string_view>> kReadsThere = {
    {"animation_read_source", "relPath"},        // the scene page, read beneath the project
    {"animation_snapshots", "relPath"},          // the scene page it photographs
    {"font_lib_read", "file"},                   // a font of the library, read
    {"font_lib_preview", "file"},                // a preview picture, answered to the page
    {"storage_plan", "folder"},                  // only measures the move
    {"export_capcut_extra_bytes", "draftsDir"},  // only counts the bytes a draft would copy
};

class WriteTargetsTest : public zorvik::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    core::forget_dialog_paths_for_testing();
    const fs::path root = default_root() / "p1";
    write(root / "project.json", R"({"schemaVersion":1,"envelopeVersion":1,"kind":"project",)"
                                 R"("savedAt":1,"data":{}})");
    f_.project = fs::canonical(root);
    fs::create_directories(f_.project / "media");
    f_.clip = media::testing::make_clip(f_.project / "media" / "clip.mp4");
    fs::create_directories(f_.project / "render" / "clip");
    fs::copy_file(f_.clip, f_.project / "render" / "clip" / "out.mp4");
    write(f_.project / "assets" / "cover.png", "png");
    f_.outside = temp() / "outside";
    for (const std::string_view ext : {".srt", ".mp4", ".json", ".xml", ".wav", ".png", ".ttf"}) {
      write(f_.outside / ("victim" + std::string(ext)), "the user's own");
    }
    fs::create_directories(f_.outside / "drafts");
    fs::create_symlink(f_.outside, f_.project / "render" / "link");
  }
  void TearDown() override {
    core::forget_dialog_paths_for_testing();
    StoreTest::TearDown();
  }

  // The places a writer of this kind must refuse, each with a dialog's answers recorded first.
  struct Try {
    std::string place;
    std::vector<std::string> opened;
    std::vector<std::string> saved;
  };
  std::vector<Try> hostile(const Writer& w) const {
    const std::string victim = "victim" + std::string(w.extension);
    const std::string outside_file = (f_.outside / victim).string();
    const std::string fresh = (f_.outside / ("new" + std::string(w.extension))).string();
    switch (w.place) {
      case Place::file:
        return {{outside_file, {}, {}},
                {fresh, {}, {}},
                {outside_file, {outside_file}, {}},  // only an open dialog returned it
                {(f_.project / "render" / "link" / victim).string(), {}, {}},
                {(f_.project / "render" / "link" / ".." / "outside" / victim).string(),
                 {},
                 {(f_.project / "render" / "outside" / victim).string()}}};
      case Place::folder:
        return {{(f_.outside / "drafts").string(), {}, {}},
                {(f_.outside / "drafts").string(), {}, {(f_.outside / "drafts").string()}},
                {(f_.project / "render" / "link" / "drafts").string(), {}, {}}};
      case Place::inside:
        return {{"../../../../outside/new" + std::string(w.extension), {}, {}},
                {"render/link/new" + std::string(w.extension), {}, {}},
                {fresh, {}, {fresh}}};
    }
    return {};
  }

  Fixture f_;
};

TEST_F(WriteTargetsTest, NoWriterWritesWhereTheUserDidNotChoose) {
  for (const Writer& w : writers()) {
    for (const Try& t : hostile(w)) {
      const auto before = snapshot(f_.outside);
      core::forget_dialog_paths_for_testing();
      core::record_dialog_paths(t.opened, core::DialogKind::opened);
      core::record_dialog_paths(t.saved, core::DialogKind::saved);
      const auto answer =
          testing::dispatch_and_wait(every_command(), std::string(w.command), w.args(f_, t.place));
      EXPECT_EQ(answer.outcome, ReplyOutcome::rejected) << w.command << " at " << t.place;
      if (!w.refusal.empty()) {
        EXPECT_NE(answer.json.find(std::string(w.refusal)), std::string::npos)
            << w.command << " at " << t.place << ": " << answer.json;
      }
      EXPECT_EQ(snapshot(f_.outside), before) << w.command << " at " << t.place;
    }
  }
}

// The same calls go through where the user did choose: the refusals above are the rule's, not an
// argument the table got wrong.
TEST_F(WriteTargetsTest, TheSameCallsWriteWhereTheUserChose) {
  const auto picked = [](const fs::path& path) {
    core::record_dialog_paths(std::vector<std::string>{path.string()}, core::DialogKind::saved);
    return path.string();
  };
  struct Allowed {
    std::string_view command;
    std::string place;
    fs::path written;
  };
  const fs::path chosen = temp() / "chosen";
  fs::create_directories(chosen / "drafts");
  core::record_dialog_paths(std::vector<std::string>{(chosen / "drafts").string()},
                            core::DialogKind::opened);
  const fs::path in_render = f_.project / "render" / "clip";
  const Allowed cases[] = {
      {"media_write_srt", picked(chosen / "talk.srt"), chosen / "talk.srt"},
      {"files_copy_out", picked(chosen / "talk.mp4"), chosen / "talk.mp4"},
      {"animation_style_export", picked(chosen / "style.json"), chosen / "style.json"},
      {"export_nle", picked(chosen / "talk.xml"), chosen / "talk.xml"},
      {"media_render", (in_render / "clip_9x16.mp4").string(), in_render / "clip_9x16.mp4"},
      {"media_build_dub", (f_.project / "voice" / "dub.wav").string(),
       f_.project / "voice" / "dub.wav"},
      {"export_capcut", (chosen / "drafts").string(), chosen / "drafts"},
  };
  for (const Allowed& c : cases) {
    const auto row = std::ranges::find(writers(), c.command, &Writer::command);
    ASSERT_NE(row, writers().end()) << c.command;
    const auto answer =
        testing::dispatch_and_wait(every_command(), std::string(c.command), row->args(f_, c.place));
    EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << c.command << ": " << answer.json;
    EXPECT_TRUE(fs::exists(c.written)) << c.command;
  }
}

TEST(WriteTargets, EveryCommandThatNamesAPlaceToWriteIsInTheTable) {
  std::set<std::pair<std::string_view, std::string_view>> listed;
  for (const Writer& w : writers()) {
    listed.emplace(w.command, w.argument);
    const CommandSpec* spec = find_command_spec(w.command);
    ASSERT_NE(spec, nullptr) << w.command;
    EXPECT_NE(spec->arg_index(w.argument), std::string_view::npos) << w.command;
  }
  for (const CommandSpec& spec : command_list()) {
    for (const ArgSpec& arg : spec.args) {
      if (!kPlaceArguments.contains(arg.name)) {
        continue;
      }
      const std::pair<std::string_view, std::string_view> key{spec.name, arg.name};
      EXPECT_TRUE(listed.contains(key) || kReadsThere.contains(key))
          << spec.name << " names a place in `" << arg.name
          << "`: add it to the writers, checked with core::write_target_allowed";
    }
  }
}

}  // namespace
}  // namespace zorvik::commands
