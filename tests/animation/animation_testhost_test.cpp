// The animation commands end to end through the real test host: a render with real Chromium and
// ffmpeg, its cached second call, the stored source read back, stills of the video, a reference
// picture normalised into the project, the status and the style-file refusals.
#include "core/subprocess.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The width and height ffprobe reports for a picture or video.
std::pair<int, int> probe_size(const fs::path& file) {
  core::SubprocessOptions options;
  options.program = "ffprobe";
  // Only the first video stream is asked for, as JSON, so the answer can be parsed from the
  // captured output.
  options.args = {"-v",  "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                  "-of", "json",  file.string()};
  options.stdout_options = core::OutputOptions::captured();
  auto ran = core::run(std::move(options));
  if (!ran || !ran->success()) {
    // No real picture has this size, so a failed probe shows up as a failed size comparison in the
    // calling test.
    return {0, 0};
  }
  const auto stream = json::parse(ran->stdout_text)["streams"][0];
  return {stream["width"].get<int>(), stream["height"].get<int>()};
}

bool make_picture(const fs::path& file, const std::string& size) {
  core::SubprocessOptions options;
  options.program = "ffmpeg";
  // The picture is a generated test pattern cut to one frame, so no sample file is needed. There
  // is no -y, so the path must not exist yet.
  options.args = {"-hide_banner",
                  "-loglevel",
                  "error",
                  "-f",
                  "lavfi",
                  "-i",
                  "testsrc2=size=" + size + ":rate=1",
                  "-frames:v",
                  "1",
                  file.string()};
  auto ran = core::run(std::move(options));
  return ran && ran->success();
}

TEST(AnimationTestHost, RenderSourcesStillsReferencesAndStyles) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "animation-host",
       .prepare = [](const fs::path& data) { fs::create_directories(data / "projects" / "p1"); }});
  ASSERT_TRUE(started) << started.error();
  // This only borrows the process; started owns it and must stay in scope until the last call.
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "p1";

  const json status = host.invoke("animation_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"]["ffmpeg"], true);
  EXPECT_TRUE(status["value"]["browser"].is_object());

  // The smallest page that meets the contract: an errors list, a ready promise and a seek function
  // that returns a list, empty when all went well. It paints red before half a second and blue
  // after, over the whole viewport.
  const std::string page =
      "<!doctype html><body style=\"margin:0\"><div id=\"c\" "
      "style=\"width:100vw;height:100vh\"></div><script>window.__zorvik={errors:[],"
      "ready:Promise.resolve(),seek:function(t){document.getElementById('c').style.background="
      "t<0.5?'rgb(200,20,20)':'rgb(20,20,200)';return [];}};</script></body>";
  // One second at 10 fps gives the 10 frames expected below.
  const json request = {{"key", "intro-01"}, {"document", page}, {"source", "<div>intro</div>"},
                        {"width", 160},      {"height", 90},     {"fps", 10},
                        {"durationSec", 1}};
  const json rendered =
      host.invoke("animation_render",
                  {{"projectDir", project.string()}, {"request", request}, {"jobId", "a1"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  const json& reply = rendered["value"];
  EXPECT_EQ(reply["relPath"], "animations/intro-01.mp4");
  EXPECT_EQ(reply["htmlRelPath"], "animations/intro-01.html");
  EXPECT_EQ(reply["cached"], false);
  EXPECT_EQ(reply["frames"], 10);
  EXPECT_EQ(reply["fps"], 10);
  // Only the kind of this value is pinned, not a count.
  EXPECT_TRUE(reply["blocked"].is_number_unsigned());
  EXPECT_GT(reply["size"].get<std::uint64_t>(), 0u);
  EXPECT_EQ(probe_size(reply["path"].get<std::string>()), std::make_pair(160, 90));

  // The same request without a jobId: the id is not needed, and leaving it out does not prevent
  // the cached answer.
  const json cached =
      host.invoke("animation_render", {{"projectDir", project.string()}, {"request", request}});
  EXPECT_EQ(cached["value"]["cached"], true) << cached.dump();
  // The request is a list in field order here instead of an object. It is refused with an
  // animation code, not as a malformed argument. Key, size, rate and length are of the kind
  // accepted above, so the refusal comes from the texts.
  const json bad =
      host.invoke("animation_render",
                  {{"projectDir", project.string()},
                   {"request", json::array({"intro-02", "<p>http://x</p>", "s", 160, 90, 10, 1})}});
  EXPECT_EQ(bad["error"]["code"], "invalid_animation") << bad.dump();

  // A leading "./" is accepted. What comes back is the request's source, not the full page sent as
  // its document.
  const json source =
      host.invoke("animation_read_source",
                  {{"projectDir", project.string()}, {"relPath", "./animations/intro-01.html"}});
  EXPECT_EQ(source["value"], "<div>intro</div>") << source.dump();
  // No such file was made, yet the answer is about the folder: the path is judged before the disk
  // is looked at.
  const json outside = host.invoke("animation_read_source",
                                   {{"projectDir", project.string()}, {"relPath", "cards/x.html"}});
  EXPECT_EQ(outside["error"]["message"], "อ่านได้เฉพาะไฟล์แอนิเมชันในโฟลเดอร์ animations/");

  // The backslash path is accepted as the same video. Six entries, among them a negative time and
  // a string, give four stills.
  const json stills =
      host.invoke("animation_snapshots", {{"projectDir", project.string()},
                                          {"relPath", "animations\\intro-01.mp4"},
                                          {"times", json::array({-1, 0.5, "x", 0.2, 0.3, 0.4})}});
  ASSERT_EQ(stills["ok"], true) << stills.dump();
  ASSERT_EQ(stills["value"].size(), 4u);
  for (int n = 0; n < 4; ++n) {
    const fs::path still = stills["value"][n].get<std::string>();
    // Stills are numbered by their place in the answer, from q0 to q3, so entries that yield
    // nothing leave no gap in the names.
    EXPECT_EQ(still.filename(), "intro-01-q" + std::to_string(n) + ".jpg");
    EXPECT_EQ(probe_size(still), std::make_pair(160, 90));
  }
  // The folder is right but the name is refused, with the message for a wrong path and not one for
  // a missing file.
  const json wrong = host.invoke("animation_snapshots", {{"projectDir", project.string()},
                                                         {"relPath", "animations/ab.mp4"},
                                                         {"times", json::array()}});
  EXPECT_EQ(wrong["error"]["message"], "อ่านได้เฉพาะวิดีโอแอนิเมชันในโฟลเดอร์ animations/");

  // The capital extension checks that letter case does not matter when the type is judged.
  const fs::path picture = host.root() / "photo.PNG";
  ASSERT_TRUE(make_picture(picture, "2000x1500"));
  const json imported = host.invoke("animation_import_reference",
                                    {{"projectDir", project.string()}, {"src", picture.string()}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const std::string rel = imported["value"]["relPath"];
  EXPECT_TRUE(rel.starts_with("animations/refs/") && rel.ends_with(".jpg")) << rel;
  // The picture is scaled by 0.64 with its shape kept: 2000 becomes 1280 and 1500 becomes 960.
  EXPECT_EQ(probe_size(imported["value"]["path"].get<std::string>()), std::make_pair(1280, 960));
  // Importing the same picture again gives the same path, so repeated imports do not pile up
  // copies under new names.
  const json again = host.invoke("animation_import_reference",
                                 {{"projectDir", project.string()}, {"src", picture.string()}});
  EXPECT_EQ(again["value"]["relPath"], rel);
  // The test makes no such file; the refusal rests on the extension.
  const json gif = host.invoke("animation_import_reference",
                               {{"projectDir", project.string()}, {"src", "/tmp/photo.gif"}});
  EXPECT_EQ(gif["error"]["message"], "แนบได้เฉพาะรูป .png .jpg .webp");
  // The walk is recursive so that it covers refs/ too. A name with ".part" would be an unfinished
  // file left by a render, a still or an import.
  for (const auto& entry : fs::recursive_directory_iterator(project / "animations")) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
  }

  // The path was not chosen in a save window, so the export is refused and nothing may be written.
  // The error is plain text here, unlike the object with code and message that the animation
  // commands above return.
  const json exported =
      host.invoke("animation_style_export",
                  {{"path", (host.data_dir() / "mcp.json").string()}, {"text", "{}"}});
  EXPECT_EQ(exported["error"], "บันทึกได้เฉพาะไฟล์ที่เลือกในหน้าต่างบันทึก") << exported.dump();
  EXPECT_FALSE(fs::exists(host.data_dir() / "mcp.json"));
}

// The video named here does not exist in the project, so an answer about the argument's type shows
// that the type is checked before the file is looked for.
TEST(AnimationTestHost, SnapshotTimesThatAreNotAListAreRefusedBeforeAnyWork) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH,
       .temp_prefix = "animation-times",
       .prepare = [](const fs::path& data) { fs::create_directories(data / "projects" / "p1"); }});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "p1";
  const std::string refused = "invalid args `times` for command `animation_snapshots`: ";
  // The wording depends on the kind of value: a string is quoted, an integer or boolean stands in
  // backticks, and null and an object are named without their content.
  const std::pair<json, std::string> cases[] = {
      {nullptr, "invalid type: null, expected a sequence"},
      {"x", "invalid type: string \"x\", expected a sequence"},
      {1, "invalid type: integer `1`, expected a sequence"},
      {true, "invalid type: boolean `true`, expected a sequence"},
      {json::object(), "invalid type: map, expected a sequence"},
  };
  for (const auto& [times, text] : cases) {
    const json reply = host.invoke("animation_snapshots", {{"projectDir", project.string()},
                                                           {"relPath", "animations/gone-01.mp4"},
                                                           {"times", times}});
    EXPECT_EQ(reply["ok"], false) << times.dump() << " " << reply.dump();
    EXPECT_EQ(reply["error"], refused + text) << times.dump() << " " << reply.dump();
  }
}

}  // namespace
}  // namespace zorvik::animation
