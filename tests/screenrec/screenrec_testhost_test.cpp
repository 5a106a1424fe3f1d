// The screen recorder's commands end to end through the real test host, against the fixture site
// (its name routed and given a test address with the host's --route and --resolve).
#include "fakes/testhost_process.hpp"
#include "screenrec/fixture_site.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

namespace zorvik::screenrec {
namespace {

using nlohmann::json;
using testing::FixtureSite;

TEST(ScreenrecTestHost, StatusAddressCheckAndAnExploreRound) {
  // Declared before the host because the host's arguments come from it, and so also destroyed
  // after the host that talks to it.
  FixtureSite site;
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "screenrec-host", .args = site.host_args()});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;

  const json status = host.invoke("screenrec_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  ASSERT_TRUE(status["value"]["browser"].is_object()) << status.dump();
  EXPECT_EQ(status["value"]["browser"]["kind"], "chrome");
  // Only the type is checked, since whether ffmpeg is installed depends on the machine that runs
  // the test.
  EXPECT_TRUE(status["value"]["ffmpeg"].is_boolean());
  // nlohmann::json keeps its keys sorted, so this means that no member of the status sorts before
  // "browser".
  EXPECT_EQ(status["value"].begin().key(), "browser");

  // The fragment is dropped from the address and the path is kept.
  const json checked = host.invoke("screenrec_check_url", {{"url", FixtureSite::url("/a#b")}});
  EXPECT_EQ(checked["value"], json::parse(R"({"url":"http://shop.example/a","host":"shop.example",)"
                                          R"("origin":"http://shop.example"})"))
      << checked.dump();
  const json local = host.invoke("screenrec_check_url", {{"url", "http://10.0.0.1/"}});
  EXPECT_EQ(local["error"]["code"], "url_refused");

  const json opened =
      host.invoke("screenrec_explore_open",
                  {{"request", {{"profile", "main"}, {"url", FixtureSite::url("/")}}}});
  ASSERT_EQ(opened["ok"], true) << opened.dump();
  const std::string id = opened["value"]["sessionId"];
  // The snapshot describes elements by role and quoted name, the same pair that a step can use as
  // its target.
  EXPECT_NE(opened["value"]["snapshot"]["text"].get<std::string>().find("button \"Save\""),
            std::string::npos);

  const json acted = host.invoke(
      "screenrec_explore_act",
      {{"sessionId", id},
       {"step",
        {{"say", "กดบันทึก"}, {"action", {{"type", "click"}, {"target", {{"text", "Save"}}}}}}}});
  ASSERT_EQ(acted["ok"], true) << acted.dump();
  // The outer ok says that the command ran; this inner one says that the step itself worked on the
  // page.
  EXPECT_EQ(acted["value"]["ok"], true) << acted.dump();
  // The click on Save makes the page send one write, which is answered locally. The loop at the
  // end confirms it from the other side: the site has logged no POST.
  EXPECT_EQ(acted["value"]["snapshot"]["echoedWrites"], 1);
  EXPECT_TRUE(acted["value"]["outcome"]["targetCss"].is_object());

  // A click takes no value, so the step is refused while it is decoded and the whole command
  // fails, unlike a step that runs and reports its own result. The session survives, as the next
  // snapshot shows.
  const json bad_step =
      host.invoke("screenrec_explore_act",
                  {{"sessionId", id}, {"step", {{"action", {{"type", "click"}, {"value", "x"}}}}}});
  EXPECT_EQ(bad_step["ok"], false);

  const json snapshot = host.invoke("screenrec_explore_snapshot", {{"sessionId", id}});
  EXPECT_EQ(snapshot["value"]["url"], "http://shop.example/") << snapshot.dump();
  const json shot = host.invoke("screenrec_explore_screenshot", {{"sessionId", id}});
  EXPECT_TRUE(shot["value"].get<std::string>().starts_with("data:image/jpeg;base64,"));
  EXPECT_EQ(host.invoke("screenrec_explore_close", {{"sessionId", id}})["value"], nullptr);
  // The id stays known as a closed session after the close, which is reported with its own error
  // code.
  const json closed = host.invoke("screenrec_explore_snapshot", {{"sessionId", id}});
  EXPECT_EQ(closed["error"]["code"], "session_closed");
  for (const auto& request : site.requests()) {
    EXPECT_NE(request.method, "POST") << request.path;
  }
}

TEST(ScreenrecTestHost, ARehearsalRecordingIsAnsweredWithItsFilesAndTimeline) {
  namespace fs = std::filesystem;
  FixtureSite site;
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "screenrec-rec", .args = site.host_args()});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "trip";
  // The project folder is created by the test; the recorder then adds its screenrec folder below
  // it.
  fs::create_directories(project);

  // The first step causes a write and the second only speaks for 300 ms, so the timeline has one
  // echoed write and two entries.
  const json steps = json::parse(R"([
    {"say":"กดบันทึก","action":{"type":"click","target":{"role":"button","name":"Save"}}},
    {"say":"จบ","durationMs":300,"action":{"type":"none"}}
  ])");
  const json recorded = host.invoke(
      "screenrec_record",
      {{"projectDir", project.string()},
       {"request", {{"profile", "main"}, {"url", FixtureSite::url("/")}, {"steps", steps}}},
       {"jobId", "rec-e2e"}});
  ASSERT_EQ(recorded["ok"], true) << recorded.dump();
  const json& value = recorded["value"];
  // The eight members are the ones read below, so adding one to the answer fails here until the
  // test knows it.
  EXPECT_EQ(value.size(), 8U) << value.dump();
  const fs::path video = value["video"].get<std::string>();
  const fs::path folder = video.parent_path();
  // canonical() resolves symbolic links, so a temporary directory reached by two spellings still
  // compares equal.
  EXPECT_EQ(fs::canonical(folder.parent_path()), fs::canonical(project / "screenrec"));
  EXPECT_TRUE(fs::exists(video));
  EXPECT_TRUE(fs::exists(value["poster"].get<std::string>()));
  EXPECT_FALSE(fs::exists(folder / "card.png"));
  // The request names neither a layout nor a rate, so 1920 × 1080 at 30 are the defaults.
  EXPECT_EQ(value["width"], 1920);
  EXPECT_EQ(value["height"], 1080);
  EXPECT_EQ(value["fps"], 30);
  const json& timeline = value["timeline"];
  EXPECT_EQ(timeline["mode"], "rehearsal");
  EXPECT_EQ(timeline["echoedWrites"], 1);
  ASSERT_EQ(timeline["steps"].size(), 2U);
  // The last step has to end exactly where the video does, with no tolerance, so both must come
  // from the same value.
  EXPECT_EQ(timeline["steps"][1]["end"], value["duration"]);
  // The file on disk and the returned timeline must agree, so a reader may use either one.
  EXPECT_EQ(json::parse(std::ifstream(value["timelinePath"].get<std::string>())), timeline);

  // A refused script leaves no job and no folder.
  const json refused = host.invoke(
      "screenrec_record",
      {{"projectDir", project.string()},
       {"request",
        {{"profile", "main"}, {"url", FixtureSite::url("/")}, {"steps", json::array()}}}});
  EXPECT_EQ(refused["error"]["code"], "invalid_request") << refused.dump();
  // The one entry is the folder of the successful recording above; a refusal that came after the
  // folder was made would leave two.
  EXPECT_EQ(std::distance(fs::directory_iterator(project / "screenrec"), fs::directory_iterator()),
            1);
  // An explicit null is not the same as leaving the layout out: the member may be absent, but if
  // present it must name a layout.
  const json bad_layout = host.invoke("screenrec_record", {{"projectDir", project.string()},
                                                           {"request",
                                                            {{"profile", "main"},
                                                             {"url", FixtureSite::url("/")},
                                                             {"layout", nullptr},
                                                             {"steps", steps}}}});
  EXPECT_EQ(bad_layout["ok"], false) << bad_layout.dump();
}

}  // namespace
}  // namespace zorvik::screenrec
