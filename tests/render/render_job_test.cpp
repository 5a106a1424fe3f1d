// The render end to end with the real ffmpeg on generated clips: frame-exact output, the fit
// modes, cancellation in the middle of a cut, the queue between two renders, and what a failed
// or refused render leaves behind. Each render runs in a job context the test makes itself, as
// the command's job step would: its progress is the test's to read, its cancel the test's to set.
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::job_context;
using testing::ProgressSink;
using testing::RenderTest;

MediaRenderRequest request_for(Edl edl, const fs::path& project, const fs::path& out,
                               std::string job_id, RenderQuality quality = RenderQuality::final) {
  return MediaRenderRequest{.project_dir = project.string(),
                            .edl = std::move(edl),
                            .out_path = out.string(),
                            .options = RenderOptions{.quality = quality, .keep_temp = false},
                            .job_id = std::move(job_id)};
}

// ffmpeg hangs (with a child of its own) in the one run that writes `output`.
media::testing::FakeBehaviour hang_when(std::string output) {
  media::testing::FakeBehaviour behaviour;
  behaviour.mode = media::testing::FakeBehaviour::Mode::hang_with_child;
  behaviour.only_with_arg = std::move(output);
  return behaviour;
}

TEST_F(RenderTest, ThreeRangesRenderToExactlyTheirFramesAndSamples) {
  const auto clip = media::testing::make_clip(
      dir() / "source.mp4", {.width = 320, .height = 180, .seconds = 8, .rate = 30});
  const fs::path out = project() / "out" / "clip.mp4";
  fs::create_directories(out.parent_path());
  // A file already at the target is replaced only by the finished render.
  { std::ofstream(out) << "old"; }
  auto events = std::make_shared<ProgressSink>();
  const auto result = media_render(
      request_for(testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}, {"s1", 2, 4}, {"s1", 4, 7}},
                                     320, 180, 30),
                  project(), out, "render-three"),
      project(), job_context("render-three", events));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");

  const auto facts = testing::stream_facts(out);
  EXPECT_NEAR(facts.duration, 6.0, 0.05);
  EXPECT_EQ(facts.frames, 180u);
  EXPECT_EQ(facts.video_codec, "h264");
  EXPECT_EQ(facts.pix_fmt, "yuv420p");
  EXPECT_EQ(facts.audio_codec, "aac");
  EXPECT_EQ(facts.sample_rate, 48000u);
  EXPECT_EQ(facts.channels, 2u);
  // Six seconds of sound at 48 kHz: the three ranges' samples, no more and no fewer; decoding
  // gives them all, plus at most the padding of the encoder's last frame.
  EXPECT_EQ(facts.samples, 6u * 48'000);
  EXPECT_GE(facts.decoded_samples, 6u * 48'000);
  EXPECT_LT(facts.decoded_samples, 6u * 48'000 + 1024);
  const auto boxes = testing::top_level_boxes(out);
  const auto moov = std::ranges::find(boxes, "moov");
  const auto mdat = std::ranges::find(boxes, "mdat");
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov, mdat);

  const auto reply = core::record::write(*result);
  std::vector<std::string> keys;
  for (const auto& item : reply.items()) {
    keys.push_back(item.key());
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"outPath", "duration", "expectedDuration", "introDuration",
                                      "width", "height", "size", "fps", "bitRate", "videoCodec"}));
  EXPECT_EQ(result->out_path, out.string());
  EXPECT_NEAR(result->duration, 6.0, 0.05);
  EXPECT_DOUBLE_EQ(result->expected_duration, 6.0);
  EXPECT_EQ(result->width, 320u);
  EXPECT_EQ(result->height, 180u);
  EXPECT_DOUBLE_EQ(result->fps, 30);
  EXPECT_EQ(result->video_codec, "h264");
  EXPECT_EQ(result->size, fs::file_size(out));

  // Nothing of the work is left: no work folder, no ".render", no temporary output.
  EXPECT_FALSE(fs::exists(project() / ".render"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator()), 1);

  const auto messages = events->messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "กำลังตรวจไฟล์ต้นฉบับ");
  EXPECT_EQ(messages.back(), "เสร็จแล้ว");
  for (const char* step :
       {"กำลังตัดช่วงที่ 1/3", "กำลังตัดช่วงที่ 3/3", "กำลังต่อคลิป", "กำลังวัดระดับเสียง", "กำลังประกอบวิดีโอ"}) {
    EXPECT_NE(std::ranges::find(messages, step), messages.end()) << step;
  }
  double last = 0;
  for (const auto& event : events->events()) {
    EXPECT_GE(event["pct"].get<double>(), last) << event.dump();
    last = event["pct"].get<double>();
  }
}

TEST_F(RenderTest, AVerticalOutputFromAWideSourceHasTheExactFrameSizeInEveryFitMode) {
  const auto clip = media::testing::make_clip(
      dir() / "wide.mp4", {.width = 640, .height = 360, .seconds = 1, .rate = 25});
  for (const FitMode fit : {FitMode::crop_center, FitMode::fit, FitMode::blur_pad}) {
    const fs::path out = project() / ("vertical-" + std::string(word(fit)) + ".mp4");
    auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 0.5}}, 360, 640, 25);
    edl.output.fit = fit;
    edl.audio.loudnorm = false;
    const auto result = media_render(
        request_for(std::move(edl), project(), out, "render-fit", RenderQuality::draft), project(),
        job_context("render-fit"));
    ASSERT_TRUE(result) << word(fit) << ": " << result.error().message << " "
                        << result.error().detail.value_or("");
    const auto facts = testing::stream_facts(out);
    EXPECT_EQ(facts.width, 360u) << word(fit);
    EXPECT_EQ(facts.height, 640u) << word(fit);
    EXPECT_EQ(facts.frames, 13u) << word(fit);  // round(0.5 × 25)
  }
}

TEST_F(RenderTest, CancelDuringTheSecondSegmentLeavesNothingBehind) {
  const auto clip = media::testing::make_clip(dir() / "source.mp4", {.seconds = 3, .rate = 30});
  const fs::path out = project() / "cancelled.mp4";
  const std::string job_id = "render-cancel";
  const fs::path work = project() / ".render" / job_id;
  fake().behave("ffmpeg", hang_when(media::ffmpeg_file_arg(work / "seg_0001.mp4")));
  // A fake job: no registry and no event sink; the test keeps the progress and holds the cancel.
  std::mutex reported_mutex;
  std::vector<core::ProgressEvent> reported;
  core::CancelSource cancel;
  const core::JobContext job{core::job_progress_new(job_id,
                                                    [&](const core::ProgressEvent& event) {
                                                      std::lock_guard lock(reported_mutex);
                                                      reported.push_back(event);
                                                    }),
                             cancel.flag()};
  auto render = std::async(std::launch::async, [&] {
    return media_render(
        request_for(testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}, {"s1", 1, 2}}, 160, 90, 30),
                    project(), out, job_id),
        project(), job);
  });
  ASSERT_TRUE(fake().children_reach(1));
  EXPECT_TRUE(fs::is_regular_file(work / "seg_0000.mp4"));
  EXPECT_EQ(core::running_job_count(), 0u);
  cancel.set();
  const auto result = render.get();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  EXPECT_EQ(result.error().message, "ยกเลิกงานแล้ว");
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(project() / "cancelled.part.mp4"));
  EXPECT_FALSE(fs::exists(project() / ".render"));
  for (const pid_t child : fake().child_pids()) {
    EXPECT_TRUE(media::testing::process_group_ends(child)) << child;
  }
  // The fake saw the render's progress up to the second cut, under the job's identifier, and
  // nothing that claims it finished.
  std::vector<std::string> messages;
  for (const auto& event : reported) {
    EXPECT_EQ(event.job_id, job_id);
    messages.push_back(event.message.value_or(""));
  }
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.front(), "กำลังตรวจไฟล์ต้นฉบับ");
  EXPECT_NE(std::ranges::find(messages, "กำลังตัดช่วงที่ 2/2"), messages.end());
  EXPECT_EQ(std::ranges::find(messages, "เสร็จแล้ว"), messages.end());
}

TEST_F(RenderTest, ASecondRenderWaitsOnceAndStartsAfterTheFirstHasCleanedUp) {
  const auto clip = media::testing::make_clip(dir() / "source.mp4", {.seconds = 2, .rate = 25});
  const fs::path first_work = project() / ".render" / "render-first";
  fake().behave("ffmpeg", hang_when(media::ffmpeg_file_arg(first_work / "seg_0000.mp4")));
  const auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 160, 90, 25);
  core::CancelSource cancel_first;
  auto first = std::async(std::launch::async, [&] {
    return media_render(request_for(edl, project(), project() / "first.mp4", "render-first"),
                        project(),
                        job_context("render-first", core::null_event_sink(), cancel_first.flag()));
  });
  ASSERT_TRUE(fake().children_reach(1));

  auto second_events = std::make_shared<ProgressSink>();
  bool first_folder_at_start = true;
  second_events->on_event = [&](const nlohmann::json& event) {
    if (event.value("message", "") == "กำลังตรวจไฟล์ต้นฉบับ") {
      first_folder_at_start = fs::exists(first_work);
    }
  };
  auto second = std::async(std::launch::async, [&] {
    return media_render(request_for(edl, project(), project() / "second.mp4", "render-second"),
                        project(), job_context("render-second", second_events));
  });
  ASSERT_TRUE(second_events->wait_for_message("รอคิวตัดต่อ (ทำทีละไฟล์)"));

  // A third that gives up while it waits never runs and leaves no folder.
  auto third_events = std::make_shared<ProgressSink>();
  core::CancelSource cancel_third;
  auto third = std::async(std::launch::async, [&] {
    return media_render(request_for(edl, project(), project() / "third.mp4", "render-third"),
                        project(), job_context("render-third", third_events, cancel_third.flag()));
  });
  ASSERT_TRUE(third_events->wait_for_message("รอคิวตัดต่อ (ทำทีละไฟล์)"));
  cancel_third.set();
  const auto third_result = third.get();
  ASSERT_FALSE(third_result);
  EXPECT_STREQ(third_result.error().code, "cancelled");
  EXPECT_FALSE(fs::exists(project() / ".render" / "render-third"));

  cancel_first.set();
  EXPECT_STREQ(first.get().error().code, "cancelled");
  const auto result = second.get();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_FALSE(first_folder_at_start);
  const auto messages = second_events->messages();
  EXPECT_EQ(std::ranges::count(messages, "รอคิวตัดต่อ (ทำทีละไฟล์)"), 1);
  EXPECT_EQ(messages.front(), "รอคิวตัดต่อ (ทำทีละไฟล์)");
  EXPECT_EQ(testing::stream_facts(project() / "second.mp4").frames, 25u);
}

}  // namespace
}  // namespace zorvik::render
