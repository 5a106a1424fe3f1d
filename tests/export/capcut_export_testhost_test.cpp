// `export_capcut` through the real test host: clips made by ffmpeg are imported into a project
// and a timeline over them, with captions, a logo and a channel font, becomes a complete CapCut
// draft whose documents name the footage linked into the draft.
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A failed read gives an empty string, so the test asserts that the content is not empty before it
// compares the two documents.
std::string draft_file(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

// Each command goes to the host process by name with JSON arguments, and the reply carries ok with
// either value or error. The order matters: the clips are imported, the drafts folder is picked in
// the dialog, and then the estimate and the export run on the same timeline.
TEST(TestHostCapcut, AnExportOfImportedClipsWritesACompleteDraft) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "capcut-host", .args = {"--test-dialogs"}});
  ASSERT_TRUE(started) << started.error();
  // The first star opens the result and the second the pointer in it, so host is valid as long as
  // started lives.
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  // The clips differ in size and frame rate. One name has a space and the other Thai letters, and
  // both must come back unchanged after the numbers 01- and 02- in the draft.
  const auto wide =
      media::testing::make_clip(media_folder.path() / "wide clip.mp4",
                                {.width = 320, .height = 180, .seconds = 3, .rate = 30});
  const auto other = media::testing::make_clip(
      media_folder.path() / "อื่น.mov", {.width = 160, .height = 90, .seconds = 2, .rate = 25});
  const fs::path logo = media_folder.path() / "logo.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=white:s=40x20", "-frames:v", "1", logo.string()});
  const auto imported = host.invoke("media_import", {{"projectDir", project.string()},
                                                     {"paths", {wide.string(), other.string()}},
                                                     {"jobId", "import-capcut"}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();

  // In these braces a list whose items are all pairs starting with a string becomes a JSON object,
  // and other lists become arrays. So sources is an object keyed by id, while video, captions and
  // fonts need one more pair of braces to be arrays of objects.
  const json timeline = {
      {"name", "ทดสอบ: CapCut"},
      {"width", 320},
      {"height", 180},
      {"fps", 30},
      {"sources", {{"s1", wide.string()}, {"s2", other.string()}}},
      {"video",
       {{{"source", "s1"}, {"start", 0.5}, {"end", 1.5}},
        {{"source", "s2"}, {"start", 0}, {"end", 1}}}},
      {"captions", {{{"start", 0.2}, {"end", 1.0}, {"text", "สวัสดี ครับ"}, {"pops", {"สวัสดี"}}}}},
      {"captionStyle", {{"fontId", "caption"}}},
      {"logo", {{"path", logo.string()}, {"x", 10}, {"y", 10}}},
      {"fonts",
       {{{"id", "caption"},
         {"family", "Garuda"},
         {"path", "/usr/share/fonts/truetype/tlwg/Garuda.ttf"}}}},
  };
  const fs::path drafts = host.root() / "drafts";
  fs::create_directories(drafts);
  // Comes before the export, which accepts only a folder that a dialog returned.
  host.pick_in_dialog("open", drafts);

  const auto bytes = host.invoke("export_capcut_extra_bytes",
                                 {{"timeline", timeline}, {"draftsDir", drafts.string()}});
  ASSERT_EQ(bytes["ok"], true) << bytes.dump();
  EXPECT_EQ(bytes["value"], 0);  // the footage and the drafts share the temporary folder's disk

  const auto reply =
      host.invoke("export_capcut", {{"timeline", timeline}, {"draftsDir", drafts.string()}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  const auto& value = reply["value"];
  // The colon of the timeline's name is dropped, so the folder name differs from the name sent.
  EXPECT_EQ(value["draftName"], "ทดสอบ CapCut");
  const fs::path draft = drafts / "ทดสอบ CapCut";
  EXPECT_EQ(value["draftDir"], draft.string());
  const std::string content = draft_file(draft / "draft_content.json");
  ASSERT_FALSE(content.empty());
  EXPECT_EQ(draft_file(draft / "draft_info.json"), content);
  const json doc = json::parse(content);
  const json meta = json::parse(draft_file(draft / "draft_meta_info.json"));
  EXPECT_EQ(meta["draft_name"], "ทดสอบ CapCut");
  EXPECT_EQ(meta["draft_id"], doc["id"]);
  EXPECT_EQ(doc["canvas_config"]["width"], 320);
  std::vector<std::string> tracks;
  for (const auto& track : doc["tracks"]) {
    tracks.push_back(track["name"]);
  }
  // The order of the tracks counts too: footage, then logo, then captions. The two clips share the
  // first track.
  EXPECT_EQ(tracks, (std::vector<std::string>{"Zorvik: คนพูด", "โลโก้", "ซับไทย"}));
  for (const auto& material : doc["materials"]["videos"]) {
    const std::string path = material["path"].get<std::string>();
    EXPECT_TRUE(fs::exists(path)) << path;
    // The closing slash keeps a sibling folder whose name merely begins with "assets" from
    // passing.
    EXPECT_TRUE(path.starts_with((draft / "assets").string() + "/")) << path;
  }
  EXPECT_TRUE(fs::exists(draft / "assets" / "media" / "01-wide clip.mp4"));
  EXPECT_TRUE(fs::exists(draft / "assets" / "media" / "02-อื่น.mov"));
  // The clip's own name and the link in the draft: neither the import nor the estimate added
  // another.
  EXPECT_EQ(fs::hard_link_count(wide), 2U);

  const auto info = host.invoke("export_capcut_info", json::object());
  ASSERT_EQ(info["ok"], true) << info.dump();
  // Checks only that the scan is present, not its counts.
  EXPECT_TRUE(info["value"].contains("scan"));

  // The folder is picked but was not created, so the refusal comes from its absence and not from a
  // missing choice.
  host.pick_in_dialog("open", drafts / "none");
  const auto missing = host.invoke(
      "export_capcut", {{"timeline", timeline}, {"draftsDir", (drafts / "none").string()}});
  ASSERT_EQ(missing["ok"], false);
  EXPECT_EQ(missing["error"]["code"], "not_found");
}

}  // namespace
}  // namespace zorvik::exports
