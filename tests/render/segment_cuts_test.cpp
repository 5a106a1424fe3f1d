// The segments of a render cut side by side with the real ffmpeg: the files are those of cuts
// run one after another, the progress keeps range order, the failure reported is the first in
// range order with every file of the segments not kept removed, and a cancel ends every child.
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/render_command.hpp"
#include "render/render_job.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::job_context;
using testing::ProgressSink;
using testing::RenderTest;

std::string file_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> segment_files(const fs::path& work) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(work, ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("seg_")) {
      names.insert(name);
    }
  }
  return names;
}

// Six ranges of a twelve-second clip, one muted and one quieter, so the cuts differ.
Edl six_ranges(const fs::path& clip) {
  auto edl = testing::plain_edl({{"s1", clip}},
                                {{"s1", 0, 1.5},
                                 {"s1", 2, 3.5},
                                 {"s1", 4, 5.2},
                                 {"s1", 5.5, 7},
                                 {"s1", 7.5, 9},
                                 {"s1", 9.5, 11.5}},
                                320, 180, 25);
  edl.ranges[1].mute = true;
  edl.ranges[4].gain = 0.5;
  edl.audio.loudnorm = false;
  return edl;
}

class SegmentCutsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    clip_ = media::testing::make_clip(dir() / "source.mp4",
                                      {.width = 320, .height = 180, .seconds = 12, .rate = 25});
  }

  // The job alone (no command around it), with its own work folder and `max_children` cuts at
  // once; the work folder is left as the job leaves it.
  core::Result<RenderResult> render(const Edl& edl, const std::string& name,
                                    std::size_t max_children, core::CancelFlag cancel = {},
                                    core::JobProgress progress = core::job_progress_new(
                                        "cuts", [](const core::ProgressEvent&) {})) {
    const fs::path work = work_dir(name);
    fs::create_directories(work);
    return render_edl(RenderJob{.project_dir = project(),
                                .out_path = project() / (name + ".mp4"),
                                .work_dir = work,
                                .edl = &edl,
                                .quality = RenderQuality::draft,
                                .cancel = std::move(cancel),
                                .progress = std::move(progress),
                                .max_children = max_children});
  }

  fs::path work_dir(const std::string& name) const { return project() / ".render" / name; }

  // Every ffmpeg child the render started has ended, with whatever it started itself.
  void expect_no_child_left() {
    for (const auto& run : fake().runs_of("ffmpeg")) {
      EXPECT_TRUE(media::testing::process_group_ends(run.pid)) << run.pid;
    }
    for (const pid_t child : fake().child_pids()) {
      EXPECT_TRUE(media::testing::process_group_ends(child)) << child;
    }
  }

  fs::path clip_;
};

TEST_F(SegmentCutsTest, SideBySideCutsWriteTheFilesOfCutsOneAfterAnotherWithProgressInOrder) {
  const Edl edl = six_ranges(clip_);
  auto events = std::make_shared<ProgressSink>();
  const auto side_by_side = media_render(
      MediaRenderRequest{
          .project_dir = project().string(),
          .edl = edl,
          .out_path = (project() / "side.mp4").string(),
          .options = RenderOptions{.quality = RenderQuality::draft, .keep_temp = true},
          .job_id = "cuts-side"},
      project(), job_context("cuts-side", events));
  ASSERT_TRUE(side_by_side) << side_by_side.error().message << " "
                            << side_by_side.error().detail.value_or("");
  const auto alone = render(edl, "cuts-alone", 1);
  ASSERT_TRUE(alone) << alone.error().message << " " << alone.error().detail.value_or("");

  const auto files = segment_files(work_dir("cuts-side"));
  EXPECT_EQ(files.size(), 12u);
  EXPECT_EQ(files, segment_files(work_dir("cuts-alone")));
  for (const auto& name : files) {
    EXPECT_EQ(file_bytes(work_dir("cuts-side") / name), file_bytes(work_dir("cuts-alone") / name))
        << name;
  }
  EXPECT_EQ(testing::stream_facts(project() / "side.mp4").frames,
            testing::stream_facts(project() / "cuts-alone.mp4").frames);

  // The bar never goes back, and the cuts are named in range order (a cut that starts beside
  // an earlier one may be named first), from the first to the last.
  double last = 0;
  std::vector<int> named;
  for (const auto& event : events->events()) {
    EXPECT_GE(event["pct"].get<double>(), last) << event.dump();
    last = event["pct"].get<double>();
    if (event["phase"] == "extract") {
      EXPECT_LE(event["pct"].get<double>(), 60.0);
      const std::string message = event.value("message", "");
      ASSERT_TRUE(message.starts_with("กำลังตัดช่วงที่ ") && message.ends_with("/6")) << message;
      const int number = message[message.size() - 3] - '0';
      if (!named.empty()) {
        EXPECT_GE(number, named.back()) << message;
      }
      named.push_back(number);
    }
  }
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named.front(), 1);
  EXPECT_EQ(named.back(), 6);
}

TEST_F(SegmentCutsTest, TheFirstFailureInRangeOrderWinsAndNoFileOfALaterCutStays) {
  // The third range's frame image is an empty file: its child fails as it opens its inputs, while
  // the sixth fails at once (as if its source could not be opened) and the fourth and fifth run.
  Edl edl = six_ranges(clip_);
  fs::create_directories(project() / "frames");
  { std::ofstream(project() / "frames" / "broken.png"); }
  edl.ranges[2].frame = RangeFrame{.image = "frames/broken.png", .screen = PxRect{0, 0, 160, 90}};
  const fs::path work = work_dir("cuts-failed");
  auto sixth = media::testing::FakeBehaviour::failing(1, "file:/x/source.mp4: Permission denied\n");
  sixth.only_with_arg = media::ffmpeg_file_arg(work / "seg_0005.mp4");
  fake().behave("ffmpeg", sixth);

  const auto result = render(edl, "cuts-failed", 6);
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "ffmpeg_failed");
  EXPECT_NE(result.error().message.find("ตัดช่วงที่ 3"), std::string::npos) << result.error().message;

  // The cuts after the third had started; only the two before it left their files.
  std::set<std::string> started;
  for (const auto& run : fake().runs_of("ffmpeg")) {
    for (const auto& arg : run.args) {
      if (arg.find("/seg_") != std::string::npos && arg.ends_with(".mp4")) {
        started.insert(fs::path(arg).filename().string());
      }
    }
  }
  EXPECT_TRUE(started.contains("seg_0003.mp4"));
  EXPECT_TRUE(started.contains("seg_0005.mp4"));
  EXPECT_EQ(segment_files(work), (std::set<std::string>{"seg_0000.mp4", "seg_0000.wav",
                                                        "seg_0001.mp4", "seg_0001.wav"}));
  EXPECT_FALSE(fs::exists(work / "base.mov"));
  EXPECT_FALSE(fs::exists(project() / "cuts-failed.part.mp4"));
  expect_no_child_left();
}

TEST_F(SegmentCutsTest, ACancelMidCutEndsEveryChildAndKeepsNoPartialFile) {
  const Edl edl = six_ranges(clip_);
  const fs::path work = work_dir("cuts-cancel");
  media::testing::FakeBehaviour hang;
  hang.mode = media::testing::FakeBehaviour::Mode::hang_with_child;
  hang.only_with_arg = media::ffmpeg_file_arg(work / "seg_0003.mp4");
  fake().behave("ffmpeg", hang);

  core::CancelSource cancel;
  std::mutex reported_mutex;
  std::vector<core::ProgressEvent> reported;
  auto progress = core::job_progress_new("cuts-cancel", [&](const core::ProgressEvent& event) {
    std::lock_guard lock(reported_mutex);
    reported.push_back(event);
  });
  auto running = std::async(std::launch::async,
                            [&] { return render(edl, "cuts-cancel", 6, cancel.flag(), progress); });
  ASSERT_TRUE(fake().children_reach(1));
  cancel.set();
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  expect_no_child_left();
  // Whatever was cut before the fourth range may stay (the command removes the folder); nothing
  // of the fourth or later does.
  for (const auto& name : segment_files(work)) {
    EXPECT_LT(name, "seg_0003") << name;
  }
  EXPECT_FALSE(fs::exists(work / "base.mov"));
  std::lock_guard lock(reported_mutex);
  for (const auto& event : reported) {
    EXPECT_NE(event.message.value_or(""), "กำลังต่อคลิป");
  }
}

}  // namespace
}  // namespace zorvik::render
