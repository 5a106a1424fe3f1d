// `reference_analyze` on references the real ffmpeg makes: colour blocks joined by hard cuts, a
// zooming texture, captions drawn at the bottom, sound with pauses and a silent track. Every
// ffmpeg run of this binary goes through the fake folder's wrappers (media_fixtures), which run
// the real program unless a test makes the hardware-decoding run fail or hang.
#include "reference/reference_analyze.hpp"
#include "core/jobs.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::reference {
namespace {

namespace fs = std::filesystem;
using media::testing::FakeBehaviour;
using media::testing::run_real_ffmpeg;

// The caption test hands this path to drawtext, so that test needs the font installed at this
// exact place.
constexpr const char* kFont = "/usr/share/fonts/truetype/tlwg/Garuda-Bold.ttf";

// A job of the test's own: its progress kept in order, a callback per event, a cancel switch.
class TestJob {
 public:
  // The progress callback holds its own shared_ptr to the record instead of a pointer to the job,
  // so an event that arrives late still has somewhere to go. Each call makes a new progress
  // object, but they share one event list and one cancel flag.
  core::JobContext context() {
    auto shared = shared_;
    return core::JobContext{
        core::job_progress_new("ref-test",
                               [shared](const core::ProgressEvent& event) {
                                 std::function<void(const core::ProgressEvent&)> callback;
                                 {
                                   const std::lock_guard lock(shared->mutex);
                                   shared->events.push_back(event);
                                   callback = shared->callback;
                                 }
                                 // Called after the lock is released: the mutex is not recursive,
                                 // so a callback that asks for events() or sets another callback
                                 // would otherwise deadlock.
                                 if (callback) {
                                   callback(event);
                                 }
                               }),
        cancel_.flag()};
  }
  // Replaces the callback before it. Events already recorded are not replayed, so a test sets it
  // before the analysis starts.
  void on_event(std::function<void(const core::ProgressEvent&)> callback) {
    const std::lock_guard lock(shared_->mutex);
    shared_->callback = std::move(callback);
  }
  // The copy is taken under the lock, so a caller can walk it while new events are still being
  // added.
  std::vector<core::ProgressEvent> events() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->events;
  }
  // Only neighbouring repeats are folded: frames, frames, audio gives frames, audio, while a phase
  // that came back later would be listed again. That makes the result a check of the order as well
  // as of the names.
  std::vector<std::string> phases() const {
    std::vector<std::string> names;
    for (const auto& event : events()) {
      if (names.empty() || names.back() != event.phase) {
        names.push_back(event.phase);
      }
    }
    return names;
  }
  // Sets the flag that context() handed out. It takes no lock of this class, so a progress
  // callback may call it.
  void cancel() { cancel_.set(); }

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::vector<core::ProgressEvent> events;
    std::function<void(const core::ProgressEvent&)> callback;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  core::CancelSource cancel_;
};

class ReferenceAnalyzeTest : public media::testing::MediaTest {
 protected:
  // temp_root() is built on the base fixture's dir(), so the base is set up first. The folder has
  // to exist before left_in_temp() looks into it, because directory_iterator throws on a missing
  // path.
  void SetUp() override {
    MediaTest::SetUp();
    fs::create_directories(temp_root());
  }
  // The system's temporary folder of the runs, so that a test sees what they leave there.
  fs::path temp_root() const { return dir() / "tmp"; }
  // Looks at the top level only, so a scratch folder left behind counts as one entry whatever it
  // holds.
  std::vector<fs::path> left_in_temp() const {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(temp_root())) {
      left.push_back(entry.path());
    }
    return left;
  }

  // Four 5-second colour blocks (hard cuts at 5, 10 and 15 s) over a tone with noise that pauses
  // for 0.6 s every 2 s.
  fs::path cut_reference() const {
    const fs::path file = dir() / "cuts.mp4";
    std::string graph;
    // Each source is labelled with its own colour string, and the concat below must name the same
    // four strings in the order wanted. At 25 fps a block is 125 frames, the whole clip 500.
    for (const char* colour : {"0xC83232", "0x3264C8", "0x32C850", "0xE6D232"}) {
      graph += std::string("color=c=") + colour + ":s=160x90:r=25:d=5[" + colour + "];";
    }
    // The sound runs while mod(t,2) is below 1.4 and is zero for the rest, which leaves pauses at
    // 1.4, 3.4 and so on up to 19.4 s: ten in 20 s, or 30 a minute.
    graph +=
        "[0xC83232][0x3264C8][0x32C850][0xE6D232]concat=n=4:v=1:a=0[v];"
        "aevalsrc=exprs='if(lt(mod(t,2),1.4),0.4*sin(2*PI*300*t)+0.05*(random(0)-0.5),0)'"
        ":s=44100:d=20[s]";
    // Made with run_real_ffmpeg, so this run is not among those the tests count with runs_of.
    run_real_ffmpeg({"-filter_complex", graph, "-map", "[v]", "-map", "[s]", "-c:v", "libx264",
                     "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", file.string()});
    return file;
  }

  // A still texture, zooming in and out over a second every 2.5 s when `zooming` (enlarged
  // first, so that the zoom's whole-pixel crops move it smoothly).
  fs::path texture(const std::string& name, bool zooming) const {
    const fs::path file = dir() / name;
    std::string chain =
        "color=c=gray:s=320x180:r=25:d=12,format=yuv420p,"
        "geq=lum='128+100*sin(X/9)*sin(Y/7)':cb=128:cr=128";
    // The factor is 1.25 at first, falls to 1 between 0.75 and 1.75 s, stays there until 3.25 s
    // and is back at 1.25 by 4.25 s, then repeats every 5 s. In 12 s that makes five moves. The x
    // and y terms keep the centre fixed, and d=1 gives one output frame per input frame, so the
    // length does not change.
    if (zooming) {
      chain +=
          ",scale=1280:720,zoompan=z='1+0.25*clip(abs(mod(in/25,5)-2.5)-0.75,0,1)'"
          ":x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s=320x180:fps=25";
    }
    run_real_ffmpeg({"-f", "lavfi", "-i", chain, "-c:v", "libx264", "-preset", "ultrafast",
                     "-pix_fmt", "yuv420p", file.string()});
    return file;
  }

  // Every analysis of these tests goes through here. TMPDIR points at the test's own folder during
  // the call, which is what makes left_in_temp() a check of the run's own clean-up.
  core::Result<ReferenceAnalysis> analyze(const fs::path& file, TestJob& job) const {
    const media::testing::ScopedEnv tmp("TMPDIR", temp_root().string());
    return reference_analyze(file, job.context());
  }
};

TEST(SamplingPlan, SizesAndRatesFromTheProbe) {
  struct Case {
    std::uint32_t width, height;
    double fps, duration;
    std::uint32_t gray_w, gray_h, colour_w, colour_h, rate;
    double colour_rate, sample;
  };
  // The short side is 64 for gray and 144 for colour, and the long side follows the shape up to a
  // cap: 1920x1080 gives 64 × 16 / 9 = 114, while 3000x1000 would give 192 and is held at 160.
  // Rates stop at 30. A zero or 0.5 fps expects 25, and an unknown length expects the full 240 s
  // sample. The colour rate falls from 4 to 1 as the sample grows.
  const std::vector<Case> cases = {
      {1920, 1080, 25, 600, 114, 64, 256, 144, 25, 1.0, 240},
      {1080, 1920, 29.97, 30, 64, 114, 144, 256, 30, 4.0, 30},
      {1000, 1000, 59.94, 120, 64, 64, 144, 144, 30, 2.0, 120},
      {3000, 1000, 23.976, 10, 160, 64, 360, 144, 24, 4.0, 10},
      {0, 1000, 0, 10, 64, 160, 144, 360, 25, 4.0, 10},
      {1920, 1080, 0.5, NAN, 114, 64, 256, 144, 25, 1.0, 240},
  };
  for (const auto& c : cases) {
    media::MediaInfo info;
    info.width = c.width;
    info.height = c.height;
    info.fps = c.fps;
    info.duration = c.duration;
    const auto plan = sampling_plan(info);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(plan.gray_width, c.gray_w);
    EXPECT_EQ(plan.gray_height, c.gray_h);
    EXPECT_EQ(plan.colour_width, c.colour_w);
    EXPECT_EQ(plan.colour_height, c.colour_h);
    EXPECT_EQ(plan.frame_rate, c.rate);
    EXPECT_EQ(plan.colour_rate, c.colour_rate);
    EXPECT_EQ(plan.sample_sec, c.sample);
  }
  media::MediaInfo hd;
  hd.width = 1920;
  hd.height = 1080;
  hd.fps = 25;
  hd.duration = 600;
  const auto plan = sampling_plan(hd);
  // One decode feeds both outputs: split sends every frame to the small gray branch, while the
  // colour branch first drops to its lower rate, so that only the kept frames are scaled.
  EXPECT_EQ(frame_filter_graph(plan),
            "[0:v]fps=25,split=2[a][b];[a]scale=114:64:flags=area,format=gray[g];[b]fps=1.0000,"
            "scale=256:144:flags=area,format=rgb24[c]");
  const auto args = frame_decode_args(plan, "/v/in.mp4", "/t/gray.raw", "/t/color.raw");
  // The input through media's door: the file protocol and the media demuxers only.
  ASSERT_EQ(args.size(), 27u);
  // Placed before the input, -t limits how much is read: of this 600 s clip ffmpeg reads the first
  // 240 s. The checks below go by position, so an added option shifts them all, and the size is
  // asserted first to keep the indexing in range.
  EXPECT_EQ(args[5], "-t");
  EXPECT_EQ(args[6], "240.000");
  EXPECT_EQ(std::vector<std::string>(args.begin() + 7, args.begin() + 13),
            media::media_input("/v/in.mp4"));
  EXPECT_EQ(args[12], "file:/v/in.mp4");
  EXPECT_EQ(args[21], "file:/t/gray.raw");
  const auto sound = audio_decode_args(plan, "/v/in.mp4");
  EXPECT_EQ(sound.size(), 21u);
  // The sound comes back through standard output, unlike the frames, which go to two files.
  EXPECT_EQ(sound.back(), "pipe:1");
}

TEST_F(ReferenceAnalyzeTest, CutsLooksAndSoundOfAColourBlockReference) {
  const fs::path file = cut_reference();
  TestJob job;
  const auto analysis = analyze(file, job);
  ASSERT_TRUE(analysis) << analysis.error().message;
  EXPECT_EQ(analysis->file_name, "cuts.mp4");
  EXPECT_EQ(analysis->analyzed_sec, 20);
  EXPECT_EQ(analysis->width, 160u);
  EXPECT_EQ(analysis->fps, 25);
  EXPECT_TRUE(analysis->has_audio);
  const CutStats& cuts = analysis->cuts;
  EXPECT_EQ(cuts.shots, 4u);
  ASSERT_EQ(cuts.times.size(), 3u);
  // The tolerance is one frame at 25 fps.
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(cuts.times[k], 5.0 * static_cast<double>(k + 1), 0.04);
  }
  EXPECT_EQ(cuts.confidence, Confidence::medium);
  // Each of the four shots has its own colour, so each is a look of its own and every one of the
  // three cuts changes the look.
  EXPECT_EQ(analysis->broll.looks, 4u);
  EXPECT_EQ(analysis->broll.look_changes, 3u);
  EXPECT_TRUE(analysis->broll.present);
  EXPECT_EQ(analysis->zoom.events, 0u);
  EXPECT_EQ(analysis->palette.size(), 4u);
  EXPECT_FALSE(analysis->caption.found);
  ASSERT_TRUE(analysis->audio);
  // The clip has 30 pauses a minute by construction; the bound leaves room for one that is missed
  // at the edges.
  EXPECT_GT(analysis->audio->pauses_per_min, 20);
  EXPECT_NEAR(analysis->audio->longest_pause_sec, 0.6, 0.11);
  EXPECT_EQ(analysis->method, "heuristic");

  EXPECT_EQ(job.phases(),
            (std::vector<std::string>{"probe", "frames", "audio", "analyze", "done"}));
  const auto events = job.events();
  EXPECT_EQ(events.front().pct, 1);
  EXPECT_EQ(events.front().message, "กำลังอ่านไฟล์");
  EXPECT_EQ(events.back().pct, 100);
  EXPECT_EQ(events.back().message, std::nullopt);
  for (const auto& event : events) {
    // Decoding owns the range from 3 to 75 percent, whatever the length of the clip.
    if (event.phase == "frames") {
      EXPECT_GE(event.pct, 3);
      EXPECT_LE(event.pct, 75);
    }
  }
  EXPECT_TRUE(left_in_temp().empty());
  // One decode of the frames (hardware decoding asked for, and working), one of the sound.
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 2u);
  // The runner puts its own progress options in front of the decode arguments, so positions seen
  // in a recorded run are shifted against those of frame_decode_args.
  EXPECT_EQ(runs[0].args[0], "-progress");
  EXPECT_NE(std::find(runs[0].args.begin(), runs[0].args.end(), "-hwaccel"), runs[0].args.end());
}

TEST_F(ReferenceAnalyzeTest, ZoomsOnAZoomingTextureAndNoneOnAStillOne) {
  TestJob zoom_job;
  const auto zooming = analyze(texture("zoom.mp4", true), zoom_job);
  ASSERT_TRUE(zooming) << zooming.error().message;
  // The clip makes five zoom moves; two found are enough here. None of them may be taken for a
  // cut, although the whole picture changes.
  EXPECT_GE(zooming->zoom.events, 2u);
  EXPECT_TRUE(zooming->zoom.present);
  EXPECT_EQ(zooming->cuts.cuts, 0u);
  EXPECT_FALSE(zooming->has_audio);
  EXPECT_EQ(zooming->audio, std::nullopt);
  // The clip has no sound track, so the audio phase is skipped rather than reported empty.
  EXPECT_EQ(zoom_job.phases(), (std::vector<std::string>{"probe", "frames", "analyze", "done"}));

  // The same texture without the zoom is the control: its fine pattern alone must not count as
  // movement.
  TestJob still_job;
  const auto still = analyze(texture("still.mp4", false), still_job);
  ASSERT_TRUE(still) << still.error().message;
  EXPECT_EQ(still->zoom.events, 0u);
  EXPECT_EQ(still->cuts.cuts, 0u);
}

TEST_F(ReferenceAnalyzeTest, CaptionsAtTheBottomAndASilentTrack) {
  const fs::path file = dir() / "captions.mp4";
  std::string chain = "color=c=0x6E7887:s=320x180:r=25:d=8";
  const char* lines[] = {"HELLO THERE FRIENDS", "WELCOME BACK AGAIN",  "LETS START TODAY",
                         "THIS IS THE PLAN",    "WATCH UNTIL THE END", "LIKE AND SUBSCRIBE",
                         "SEE YOU NEXT TIME",   "THANKS FOR WATCHING"};
  // Each caption is on for one second. between() includes both ends, so the frame exactly at a
  // whole second inside the clip carries the old and the new caption together.
  for (int k = 0; k < 8; ++k) {
    chain += std::string(",drawtext=fontfile=") + kFont + ":text='" + lines[k] +
             "':fontsize=26:fontcolor=white:borderw=2:bordercolor=black:x=(w-tw)/2:y=h-th-14"
             ":enable='between(t," +
             std::to_string(k) + "," + std::to_string(k + 1) + ")'";
  }
  // anullsrc never ends by itself; the output's -t 8 stops it along with the picture.
  run_real_ffmpeg({"-f", "lavfi", "-i", chain, "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono",
                   "-t", "8", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                   "-c:a", "aac", file.string()});
  TestJob job;
  const auto analysis = analyze(file, job);
  ASSERT_TRUE(analysis) << analysis.error().message;
  const CaptionStats& caption = analysis->caption;
  EXPECT_TRUE(caption.found);
  EXPECT_EQ(caption.position, "bottom");
  // The text ends 14 pixels above the lower edge of a 180-pixel frame, and 0.7 is row 126.
  EXPECT_GT(caption.band_top, 0.7);
  // Only the first hex digit is compared, which asks for a red value of at least 0xF0.
  EXPECT_EQ(caption.text_color.substr(0, 2), "#F");  // white, give or take the encoder
  EXPECT_EQ(caption.outline, "stroke");
  // A missing outline colour turns into a failed comparison here instead of a read of an empty
  // optional.
  EXPECT_EQ(caption.outline_color.value_or("").substr(0, 2), "#0");  // a dark stroke
  EXPECT_GT(caption.coverage, 0.8);
  // The captions change over a still picture: no cuts.
  EXPECT_EQ(analysis->cuts.cuts, 0u);
  // A track of silence is sound, but too little to measure.
  EXPECT_TRUE(analysis->has_audio);
  EXPECT_EQ(analysis->audio, std::nullopt);
  // The silent track is still decoded, so the audio phase appears although no audio record comes
  // out.
  EXPECT_EQ(job.phases(),
            (std::vector<std::string>{"probe", "frames", "audio", "analyze", "done"}));
}

TEST_F(ReferenceAnalyzeTest, AFailedHardwareDecodeIsRetriedInSoftware) {
  const fs::path file = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 2});
  FakeBehaviour broken = FakeBehaviour::failing(1, "Device creation failed: -22.");
  // It had got half way before it failed.
  broken.stdout_text = "out_time_us=1000000\nprogress=continue\n";
  // Limits the failure to runs that ask for hardware decoding; the software retry and the sound
  // decode reach the real program.
  broken.only_with_arg = "-hwaccel";
  fake().behave("ffmpeg", broken);
  TestJob job;
  const auto analysis = analyze(file, job);
  ASSERT_TRUE(analysis) << analysis.error().message;
  EXPECT_EQ(analysis->analyzed_sec, 2);

  const auto runs = fake().runs_of("ffmpeg");
  // The failed hardware decode, its software retry and the sound.
  ASSERT_EQ(runs.size(), 3u);
  EXPECT_NE(std::find(runs[0].args.begin(), runs[0].args.end(), "-hwaccel"), runs[0].args.end());
  EXPECT_EQ(std::find(runs[1].args.begin(), runs[1].args.end(), "-hwaccel"), runs[1].args.end());
  EXPECT_EQ(runs[1].args.size(), 3u + 27u);  // the runner's "-progress pipe:1 -nostats" first
  std::vector<double> frames;
  for (const auto& event : job.events()) {
    if (event.phase == "frames") {
      frames.push_back(event.pct);
    }
  }
  // 3 %, the failed run's half way (39 %), then from 3 % again.
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0], 3);
  // The frames phase spans 72 points from 3 to 75, and the fake reported one of two seconds: 3 +
  // 72 × 0.5 = 39.
  EXPECT_EQ(frames[1], 39);
  EXPECT_EQ(frames[2], 3);
  EXPECT_TRUE(left_in_temp().empty());
}

TEST_F(ReferenceAnalyzeTest, DecodeFailuresOfTheFramesAndOfTheSound) {
  const fs::path file = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 2});
  // The sound cannot be decoded: the analysis goes on without it.
  FakeBehaviour no_sound = FakeBehaviour::failing(1, "Invalid data found when processing input");
  // The sample format is named only in the sound decode, so the frames are still read normally.
  no_sound.only_with_arg = "s16le";
  fake().behave("ffmpeg", no_sound);
  TestJob job;
  const auto without_sound = analyze(file, job);
  ASSERT_TRUE(without_sound) << without_sound.error().message;
  // has_audio tells that the file has a track, audio that it could be measured; a reader has to
  // check the second before using it.
  EXPECT_TRUE(without_sound->has_audio);
  EXPECT_EQ(without_sound->audio, std::nullopt);

  // Both frame decodes fail: the second one's failure is the answer, and nothing is left.
  fake().behave("ffmpeg", FakeBehaviour::failing(1, "Invalid data found when processing input"));
  TestJob failing_job;
  const auto failed = analyze(file, failing_job);
  ASSERT_FALSE(failed);
  EXPECT_EQ(std::string(failed.error().code), "ffmpeg_failed");
  EXPECT_NE(failed.error().message.find("อ่านภาพจากคลิปตัวอย่าง"), std::string::npos);
  // The count runs on over both analyses: frames and failed sound in the first, hardware and
  // software frames in the second, which never gets to the sound.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 2u + 2u);
  EXPECT_TRUE(left_in_temp().empty());
}

TEST_F(ReferenceAnalyzeTest, CancelDuringTheDecodeEndsAtOnceAndLeavesNothing) {
  const fs::path file = media::testing::make_clip(dir() / "clip.mp4", {.seconds = 2});
  FakeBehaviour stuck;
  stuck.mode = FakeBehaviour::Mode::stuck_progress;
  stuck.only_with_arg = "-hwaccel";
  fake().behave("ffmpeg", stuck);
  TestJob job;
  // The runner's first progress block (no message) says ffmpeg is decoding.
  job.on_event([&job](const core::ProgressEvent& event) {
    if (event.phase == "frames" && !event.message) {
      job.cancel();
    }
  });
  const auto analysis = analyze(file, job);
  ASSERT_FALSE(analysis);
  EXPECT_EQ(std::string(analysis.error().code), "cancelled");
  EXPECT_EQ(analysis.error().message, "ยกเลิกงานแล้ว");
  // A cancelled hardware decode must not be treated like a failed one: a software retry would show
  // up here as a second run.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);
  EXPECT_TRUE(left_in_temp().empty());
}

TEST_F(ReferenceAnalyzeTest, RefusalsBeforeAnyDecode) {
  const fs::path short_clip = media::testing::make_clip(dir() / "short.mp4", {.seconds = 0.8});
  TestJob job;
  const auto too_short = analyze(short_clip, job);
  ASSERT_FALSE(too_short);
  EXPECT_EQ(std::string(too_short.error().code), "invalid_request");
  EXPECT_EQ(too_short.error().message, "คลิปสั้นเกินไป (ต้องยาวอย่างน้อย 1 วินาที)");
  // The refusal comes from the probe alone, before the frames phase is announced.
  EXPECT_EQ(job.phases(), std::vector<std::string>{"probe"});

  const fs::path sound = media::testing::make_wav(dir() / "voice.wav", 2);
  TestJob sound_job;
  const auto no_video = analyze(sound, sound_job);
  ASSERT_FALSE(no_video);
  EXPECT_EQ(no_video.error().message, "ไฟล์นี้ไม่มีภาพ เลือกไฟล์วิดีโอแทน");
  // Covers both refusals above, the short clip and the file without a picture.
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
  EXPECT_TRUE(left_in_temp().empty());

  struct Case {
    std::string path;
    const char* code;
    std::string message;
  };
  const std::string folder = dir().string();
  // An empty or relative path is refused by its form, before the disk matters. An existing folder
  // gets the same answer as a missing file, since only a file will do.
  const std::vector<Case> cases = {
      {"", "invalid_request", "ต้องเป็นไฟล์ในเครื่อง (path เต็ม)"},
      {"clip.mp4", "invalid_request", "ต้องเป็นไฟล์ในเครื่อง (path เต็ม)"},
      {folder, "not_found", "ไม่พบไฟล์ " + folder + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      {folder + "/gone.mp4", "not_found", "ไม่พบไฟล์ " + folder + "/gone.mp4 ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
  };
  for (const auto& c : cases) {
    const auto checked = reference_local_path(c.path);
    ASSERT_FALSE(checked) << c.path;
    EXPECT_EQ(std::string(checked.error().code), c.code) << c.path;
    EXPECT_EQ(checked.error().message, c.message) << c.path;
  }
  // The path check does not look at the content: the clip refused above for its length passes
  // here, and its path comes back unchanged.
  EXPECT_EQ(reference_local_path(short_clip.string()), short_clip);
}

}  // namespace
}  // namespace zorvik::reference
