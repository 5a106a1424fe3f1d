// What the render refuses before it starts, with the exact texts, and the planning checks that
// need the sources probed first. The project folder and the job identifier are the command's
// job step's to check (tests/commands/project_job_test.cpp).
#include "render/render_command.hpp"
#include "core/dialog_paths.hpp"
#include "core/jobs.hpp"
#include "render/render_job.hpp"
#include "render/render_job_texts.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::RenderTest;

// One way to spoil a valid request: change edits it in place, code and message are the expected
// error, and name labels a failed check.
struct RefusalCase {
  const char* name;
  std::function<void(MediaRenderRequest&)> change;
  const char* code;
  std::string message;
};

// Each case starts from a fresh request that would be acceptable, on a real clip, so the refusal
// can come only from the one field its change touched. The checks after the loop cover all cases
// together: no work folder, no output, the file outside the project unchanged and no ffmpeg run.
TEST_F(RenderTest, RefusalsBeforeAnyFileIsWritten) {
  const auto clip = media::testing::make_clip(dir() / "source.mp4", {.seconds = 2, .rate = 25});
  { std::ofstream(dir() / "holiday.mp4") << "the user's own"; }
  const RefusalCase cases[] = {
      {"version 2", [](auto& r) { r.edl.version = 2; }, "invalid_edl",
       "แผนการตัดต่อไม่ถูกต้อง: ไม่รองรับ EDL เวอร์ชัน 2"},
      {"quality",
       [](auto& r) {
         // The quality is held as either a value or an error. Here it carries the error of a
         // failed reading, and the render must hand back that same code and text.
         r.options =
             RenderOptions{.quality = edl::QualityChoice(std::unexpected(core::app_error_new(
                               "invalid_request", "quality ต้องเป็น draft, preview หรือ final"))),
                           .keep_temp = false};
       },
       "invalid_request", "quality ต้องเป็น draft, preview หรือ final"},
      {"relative output", [](auto& r) { r.out_path = "out.mp4"; }, "invalid_request",
       "ต้องระบุที่บันทึกไฟล์เป็น path เต็ม"},
      {"wrong extension", [&](auto& r) { r.out_path = (dir() / "out.avi").string(); },
       "invalid_request", "ไฟล์ผลลัพธ์ต้องเป็น .mp4"},
      {"no extension", [&](auto& r) { r.out_path = (dir() / "out").string() + "/x"; },
       "invalid_request", "ไฟล์ผลลัพธ์ต้องเป็น .mp4"},
      {"missing folder", [&](auto& r) { r.out_path = (project() / "nowhere" / "o.mp4").string(); },
       "not_found", "ไม่พบไฟล์ " + (project() / "nowhere").string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      // Outside every project only where a save dialog pointed.
      {"outside the project", [&](auto& r) { r.out_path = (dir() / "holiday.mp4").string(); },
       "invalid_request", "บันทึกวิดีโอได้เฉพาะในโฟลเดอร์โปรเจกต์ หรือที่ที่เลือกในหน้าต่างบันทึก"},
      // The work folders are removed after the job: a result written there would be deleted
      // right after the reply gave its facts.
      {"inside its own work folder",
       [&](auto& r) {
         r.out_path = (project() / ".render" / "render-checked" / "clip.mp4").string();
       },
       "invalid_request", "ต้องระบุที่บันทึกไฟล์เป็น path เต็ม"},
      {"in the work folders' parent",
       [&](auto& r) { r.out_path = (project() / "." / ".render" / "clip.mp4").string(); },
       "invalid_request", "ต้องระบุที่บันทึกไฟล์เป็น path เต็ม"},
  };
  for (const auto& c : cases) {
    MediaRenderRequest request{
        .project_dir = project().string(),
        .edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 160, 90, 25),
        .out_path = (project() / "out.mp4").string(),
        .options = std::nullopt,
        .job_id = "render-refused"};
    // Runs on this round's own request, so no change leaks into the next case.
    c.change(request);
    const auto result = media_render(request, project(), testing::job_context(request.job_id));
    ASSERT_FALSE(result) << c.name;
    EXPECT_STREQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
    EXPECT_FALSE(result.error().detail) << c.name;
  }
  EXPECT_FALSE(fs::exists(project() / ".render"));
  EXPECT_FALSE(fs::exists(project() / "out.mp4"));
  std::string holiday;
  // The refused output path named an existing file; its text shows that it was neither replaced
  // nor emptied.
  std::getline(std::ifstream(dir() / "holiday.mp4"), holiday);
  EXPECT_EQ(holiday, "the user's own");
  // No ffmpeg child was started for any of them.
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
}

// These refusals depend on facts about the files themselves, such as length, streams and identity,
// so they come later than the ones above. They must still leave no work folder. The second half
// then renders successfully beside a file that is not the render's own.
TEST_F(RenderTest, OutputAndPlanChecksAfterTheProbe) {
  const auto clip = media::testing::make_clip(dir() / "source.mp4", {.seconds = 1, .rate = 25});
  const fs::path out = project() / "render" / "out";
  fs::create_directories(out);
  // A file in the way of the temporary name is someone else's: kept, and a numbered name used.
  { std::ofstream(out / "kept.part.mp4") << "not ours"; }
  const RefusalCase cases[] = {
      {"over the source",
       [&](auto& r) {
         // The extra "." makes the path differ from the source's as text while naming the same
         // file. Recording it as chosen in a save dialog gets it past the rule on folders outside
         // the project, so the refusal comes from the check against the sources.
         r.out_path = (dir() / "." / "source.mp4").string();
         core::record_dialog_paths(std::vector<std::string>{r.out_path}, core::DialogKind::saved);
       },
       "invalid_request", "ห้ามบันทึกทับไฟล์ต้นฉบับ"},
      {"range after the clip ends",
       [](auto& r) {
         // The first range stays valid and the copy is the wrong one, hence number 2 in the
         // message, counted from 1. At 25 frames per second the last frame of the 1 s clip starts
         // at 0.96, so a range from 0.98 has no frame to begin with.
         r.edl.ranges.push_back(r.edl.ranges.front());
         r.edl.ranges[1].start = 0.98;
         r.edl.ranges[1].end = 3;
       },
       "invalid_edl", "ช่วงที่ 2 เริ่มหลังจากคลิปจบแล้ว"},
      {"source without picture",
       [&](auto& r) {
         // A sound file exists and can be opened; only its streams show that there is no picture.
         r.edl.sources["s1"] = media::testing::make_wav(dir() / "tone.wav", 1).string();
       },
       "invalid_edl", "ไฟล์ " + (dir() / "tone.wav").string() + " ไม่มีภาพ"},
  };
  for (const auto& c : cases) {
    MediaRenderRequest request{
        .project_dir = project().string(),
        .edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 0.5}}, 160, 90, 25),
        .out_path = (out / "kept.mp4").string(),
        .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = false},
        .job_id = "render-checked"};
    c.change(request);
    const auto result = media_render(request, project(), testing::job_context(request.job_id));
    ASSERT_FALSE(result) << c.name;
    EXPECT_STREQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
  EXPECT_FALSE(fs::exists(project() / ".render"));

  // The capital .MOV must pass the extension check, and the finished file keeps the name exactly
  // as asked.
  MediaRenderRequest request{
      .project_dir = project().string(),
      .edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 0.5}}, 160, 90, 25),
      .out_path = (out / "kept.MOV").string(),
      .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = true},
      .job_id = "render-kept"};
  request.edl.audio.loudnorm = false;
  const auto result = media_render(request, project(), testing::job_context(request.job_id));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(fs::is_regular_file(out / "kept.MOV"));
  std::string kept;
  std::getline(std::ifstream(out / "kept.part.mp4"), kept);
  EXPECT_EQ(kept, "not ours");
  EXPECT_FALSE(fs::exists(out / "kept.part-1.mp4"));
  // keepTemp leaves the work folder.
  EXPECT_TRUE(fs::is_regular_file(project() / ".render" / "render-kept" / "base.mov"));
}

// The output's folder inside the project is swapped for a link to a folder outside after the
// checks, as the encode begins: the render is never written through it.
TEST_F(RenderTest, AnOutputFolderSwappedForALinkIsNotWrittenThrough) {
  // The real folder and the link's target both lie in the test's folder, but only the first is
  // inside the project.
  const auto clip = media::testing::make_clip(dir() / "source.mp4", {.seconds = 1, .rate = 25});
  const fs::path out = project() / "render" / "out";
  const fs::path elsewhere = dir() / "elsewhere";
  fs::create_directories(out);
  fs::create_directories(elsewhere);
  auto events = std::make_shared<testing::ProgressSink>();
  bool swapped = false;
  // The composing message is the signal that the path checks are over. The flag limits the swap to
  // the first such message: a second one would try to rename the link itself.
  events->on_event = [&](const nlohmann::json& event) {
    if (!swapped && event.value("message", "") == texts::kComposing) {
      // The folder is moved aside rather than deleted, which frees its name for the link.
      fs::rename(out, project() / "render" / "out-moved");
      fs::create_directory_symlink(elsewhere, out);
      swapped = true;
    }
  };
  MediaRenderRequest request{
      .project_dir = project().string(),
      .edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 0.5}}, 160, 90, 25),
      .out_path = (out / "clip.mp4").string(),
      .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = false},
      .job_id = "render-swapped"};
  request.edl.audio.loudnorm = false;
  const auto result =
      media_render(request, project(), testing::job_context(request.job_id, events));
  // Without this, an empty folder elsewhere would prove nothing, since the swap might not have
  // happened. The emptiness check also covers temporary files, not just the final name.
  EXPECT_TRUE(swapped);
  EXPECT_FALSE(result);
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Passes an edit list and the body's length in seconds to the check, which gives the text for one
// offending item, or nullopt when all fit. The list grows through the test, so later steps also
// show which kind of item is reported first.
TEST(RenderPlan, ItemsMustLieInsideTheBodyAsCut) {
  Edl edl;
  EXPECT_EQ(item_time_beyond_body(edl, 5), std::nullopt);
  edl.transitions.push_back({1, TransitionKind::fade, TransitionStrength::subtle});
  // A transition exactly at the end counts as beyond: 5 fails against a length of 5 and passes
  // against 5.01.
  edl.transitions.push_back({5, TransitionKind::fade, TransitionStrength::subtle});
  EXPECT_EQ(item_time_beyond_body(edl, 5), "เวลาของ ทรานสิชันที่ 2 เกินความยาววิดีโอ");
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), std::nullopt);
  Freeze freeze;
  freeze.at = 4;
  // A freeze is judged by where it ends: 4 + 1.0005 = 5.0005 fits into 5.01, while 4 + 1.02 = 5.02
  // does not.
  freeze.duration = 1.0005;
  edl.freezes.push_back(freeze);
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), std::nullopt);
  edl.freezes[0].duration = 1.02;
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), "เวลาของ จุดหยุดภาพที่ 1 เกินความยาววิดีโอ");
  // The freeze is still too long and would keep the next result from being nullopt.
  edl.freezes.clear();
  // Voice effects have some slack at their end: 5.06 is 0.05 past the body and passes, 5.07 is
  // refused.
  edl.voice_fx.push_back({4, 5.06, VoiceEffect::robot});
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), std::nullopt);
  edl.voice_fx[0].end = 5.07;
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), "เวลาของ เอฟเฟกต์เสียงพูดช่วงที่ 1 เกินความยาววิดีโอ");
  VoiceClip line;
  line.file = "v.wav";
  // The voice effect still ends at 5.07, yet the message names the voice line, so voice lines are
  // looked at before voice effects.
  line.at = 6;
  edl.voice.push_back(line);
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), "เวลาของ เสียงพากย์บรรทัดที่ 1 เกินความยาววิดีโอ");
  Overlay overlay;
  // A start equal to the length is already too late. The voice line and the voice effect are still
  // wrong as well, so overlays come before both.
  overlay.start_in_output = 5.01;
  edl.overlays.push_back(overlay);
  EXPECT_EQ(item_time_beyond_body(edl, 5.01), "เวลาของ overlay ที่ 1 เกินความยาววิดีโอ");
}

}  // namespace
}  // namespace zorvik::render
