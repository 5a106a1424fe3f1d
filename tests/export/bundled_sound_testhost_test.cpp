// A sound of the built-in pack named by its "bundled:" reference, through the real test host
// with the app's setup (which records the pack the build made): the render mixes the pack's
// file, and the Final Cut Pro and CapCut exports carry it.
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "export/xml_check.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

const fs::path kPackSound = fs::path(ZORVIK_BUILD_RESOURCES) / "sfx" / "ding-bright.wav";

// A file that can't be read, or exceeds the 64 MiB limit, gives an empty string, so a caller that
// needs content has to check for that itself.
std::string bytes_of(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

// Every regular file below `folder` whose bytes equal `bytes`.
std::vector<fs::path> copies_below(const fs::path& folder, const std::string& bytes) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // The size is compared first, so that large files such as rendered video are not read into
    // memory just to be rejected.
    if (entry.is_regular_file() && entry.file_size() == bytes.size() &&
        bytes_of(entry.path()) == bytes) {
      found.push_back(entry.path());
    }
  }
  return found;
}

// One host process serves all three commands. Copies are found by content rather than by name, so
// the test doesn't depend on how an export names its files.
TEST(BundledSoundThroughTestHost, TheRenderAndBothExportsUseThePackFile) {
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "bundled-host",
                                                .setup = true,
                                                .args = {"--test-dialogs"}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  const fs::path clip = media_folder.path() / "quiet.mp4";
  // The clip's audio track is pure silence, so whatever is heard in the render comes from the
  // effect. It lasts 3 s and the edit uses the first 2.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=gray:size=320x180:rate=30", "-f",
                                   "lavfi", "-i", "anullsrc=r=48000:cl=stereo", "-t", "3", "-c:v",
                                   "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", clip.string()});
  const std::string pack_bytes = bytes_of(kPackSound);
  // Has to stop the test: with empty bytes, copies_below would look for empty files and the counts
  // below would mean nothing.
  ASSERT_FALSE(pack_bytes.empty()) << "the build made no " << kPackSound;
  // The brace depth matters: the outer pair makes an array and the next one its single object.
  // This list goes to both exports; the render has its own, with a gain.
  const json sfx = {{{"sound", "file"}, {"file", "bundled:ding-bright"}, {"at", {0.5}}}};

  // The render: the only sound of the list is the pack's ding, so the output is not silent.
  const fs::path out = project / "render" / "ding.mp4";
  fs::create_directories(out.parent_path());
  const json edl = {
      {"version", 1},
      {"sources", {{"s1", clip.string()}}},
      {"ranges", {{{"source", "s1"}, {"start", 0}, {"end", 2}}}},
      {"output", {{"width", 320}, {"height", 180}, {"fps", 30}}},
      {"sfx",
       {{{"sound", "file"}, {"file", "bundled:ding-bright"}, {"at", {0.5}}, {"gain", 1.0}}}}};
  const auto rendered = host.invoke("media_render", {{"projectDir", project.string()},
                                                     {"edl", edl},
                                                     {"outPath", out.string()},
                                                     {"options", {{"quality", "preview"}}},
                                                     {"jobId", "render-bundled"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  // The silent clip alone would peak far below −20 dB.
  EXPECT_GT(media::testing::audio_peak_db(out), -20.0);

  const json timeline = {{"name", "ding"},
                         {"width", 320},
                         {"height", 180},
                         {"fps", 30},
                         {"sources", {{"s1", clip.string()}}},
                         {"video", {{{"source", "s1"}, {"start", 0}, {"end", 2}}}},
                         {"sfx", sfx}};
  const fs::path fcpxml = host.root() / "out" / "ding.fcpxml";
  fs::create_directories(fcpxml.parent_path());
  // The path is picked before the command runs, and is the same one passed as outPath.
  host.pick_in_dialog("save", fcpxml);
  const auto exported = host.invoke(
      "export_nle", {{"timeline", timeline}, {"format", "fcpxml"}, {"outPath", fcpxml.string()}});
  ASSERT_EQ(exported["ok"], true) << exported.dump();
  // Warnings are reported beside a successful result, so "ok" alone would not show them.
  EXPECT_EQ(exported["value"]["warnings"], json::array()) << exported.dump();
  const std::string text = bytes_of(fcpxml);
  EXPECT_EQ(testing::xmllint_errors(text), "");
  // The editor gets its own copy of the pack's sound beside the project, named in the XML.
  const auto nle_copies = copies_below(host.root() / "out", pack_bytes);
  // None would mean the sound was left behind, two that it was copied twice. It is an ASSERT
  // because the next line reads element 0.
  ASSERT_EQ(nle_copies.size(), 1u);
  EXPECT_THAT(text, HasSubstr(nle_copies[0].filename().string()));

  // Kept apart from "out", where the first export has already put its copy.
  const fs::path drafts = host.root() / "drafts";
  fs::create_directories(drafts);
  host.pick_in_dialog("open", drafts);
  const auto drafted =
      host.invoke("export_capcut", {{"timeline", timeline}, {"draftsDir", drafts.string()}});
  ASSERT_EQ(drafted["ok"], true) << drafted.dump();
  // The export chooses the draft's folder under the picked one, so its path is taken from the
  // reply.
  const fs::path draft = drafted["value"]["draftDir"].get<std::string>();
  const auto draft_copies = copies_below(draft, pack_bytes);
  ASSERT_EQ(draft_copies.size(), 1u);
  // Having the file is not enough: the draft's own document has to name it too.
  EXPECT_THAT(bytes_of(draft / "draft_content.json"),
              HasSubstr(draft_copies[0].filename().string()));
}

}  // namespace
}  // namespace zorvik::exports
