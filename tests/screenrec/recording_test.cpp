// Recordings on real Chromium (Debian's) against the loopback fixture site, encoded by the real
// ffmpeg and checked with ffprobe: a scripted rehearsal becomes an H.264 video whose timeline
// tiles it, the frame card is a PNG with a transparent opening, and a cancel mid-step leaves no
// folder and no child behind. Waits are generous and nothing here times the machine.
#include "screenrec/record_screen.hpp"

#include "core/subprocess.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/tool_location.hpp"
#include "screenrec/fixture_site.hpp"
#include "screenrec/frame_card.hpp"
#include "screenrec/page_session.hpp"
#include "store/store_test_env.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>

namespace zorvik::screenrec {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FixtureSite;
using testing::ScopedFixtureRouting;

// The progress a job reported, in order.
class ProgressLog {
 public:
  // The callback keeps a pointer to this log, so the log must outlive every job that reports to
  // it. It locks because a job may report from another thread while the test polls seen().
  core::JobProgress reporter(std::string job_id) {
    return core::job_progress_new(std::move(job_id), [this](const core::ProgressEvent& event) {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    });
  }
  // Hands out a copy made under the lock, so a caller can walk the events while more arrive.
  std::vector<core::ProgressEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  bool seen(std::string_view phase) const {
    std::lock_guard lock(mutex_);
    return std::ranges::any_of(events_, [&](const auto& event) { return event.phase == phase; });
  }

 private:
  // Mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<core::ProgressEvent> events_;
};

// The names of our own live children (from /proc), so a test can see that none was left.
std::vector<std::string> child_names() {
  std::vector<std::string> names;
  const pid_t self = ::getpid();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string pid = entry.path().filename().string();
    // Process folders in /proc are named by their number; entries such as "meminfo" are passed
    // over.
    if (pid.empty() || !std::isdigit(static_cast<unsigned char>(pid[0]))) {
      continue;
    }
    // A process can end between the listing and this read. The line then stays empty, no ')' is
    // found and the entry is skipped.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    // The name stands in parentheses and may itself hold spaces or ')', so the last ')' marks its
    // end. From "812 (a) b) S 700" come the name "a) b", the state S and the parent 700.
    const auto close = line.rfind(')');
    if (close == std::string::npos) {
      continue;
    }
    // Skips the ')' and the space after it, so that the state and then the parent's id are read
    // first.
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    // A zombie has already ended and only waits to be reaped, so it does not count as left
    // running.
    if (parent == self && state != 'Z') {
      names.push_back(line.substr(line.find('(') + 1, close - line.find('(') - 1));
    }
  }
  return names;
}

json probe(const fs::path& file) {
  // EXPECT is used in these helpers because the ASSERT macros return without a value and compile
  // only in functions that return void.
  const auto ffprobe = media::ffprobe_path();
  EXPECT_TRUE(ffprobe);
  // With -count_frames ffprobe decodes the stream and counts what it read, so nb_read_frames does
  // not rest on a number in the file's header.
  core::SubprocessOptions options;
  options.program = ffprobe->string();
  options.args = {"-v",
                  "error",
                  "-select_streams",
                  "v:0",
                  "-count_frames",
                  "-show_entries",
                  "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames,color_space,"
                  "color_range:"
                  "format=duration",
                  "-of",
                  "json",
                  file.string()};
  options.stdout_options = core::OutputOptions::captured();
  const auto ran = core::run(std::move(options));
  EXPECT_TRUE(ran && ran->success());
  // Parsing without exceptions turns bad output into a discarded value; a run that could not be
  // made gives null.
  return ran ? json::parse(ran->stdout_text, nullptr, false) : json();
}

// One RGBA pixel of a picture, read by ffmpeg.
std::string pixel(const fs::path& picture, int x, int y) {
  const auto ffmpeg = media::ffmpeg_path();
  EXPECT_TRUE(ffmpeg);
  core::SubprocessOptions options;
  options.program = ffmpeg->string();
  // Crops to the single pixel and writes it raw, so the output is four bytes: red, green, blue,
  // alpha. It may contain zero bytes, which std::string keeps.
  options.args = {"-v",  "error",
                  "-i",  picture.string(),
                  "-vf", "crop=1:1:" + std::to_string(x) + ":" + std::to_string(y) + ",format=rgba",
                  "-f",  "rawvideo",
                  "-"};
  options.stdout_options = core::OutputOptions::captured();
  const auto ran = core::run(std::move(options));
  EXPECT_TRUE(ran && ran->success());
  return ran ? ran->stdout_text : std::string();
}

TEST(RecordingRun, TheEncoderGetsThePageScaledIntoTheScreenUnderTheCard) {
  const auto args =
      build_encoder_args(record_layout(LayoutKind::desktop), 30, "/r/card.png", "/r/recording.mp4");
  // The page's frames come through the standard-input door, the card through media's door.
  ASSERT_EQ(args.size(), 55U);
  // The checks below read arguments by position, which is why the count of 55 is asserted first.
  // An option added to or taken from the encoder's command moves these indexes.
  EXPECT_EQ(args[6], "30");
  // Each input takes six arguments: positions 9 to 14 for the frames from standard input, 19 to 24
  // for the card.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 9, args.begin() + 15),
            media::stdin_input("image2pipe"));
  EXPECT_EQ(std::vector<std::string>(args.begin() + 19, args.begin() + 25),
            media::media_input("/r/card.png"));
  // The page is scaled into the screen and laid at its place on the background.
  EXPECT_TRUE(args[26].starts_with("[0:v]scale=1536:864:flags=lanczos,")) << args[26];
  // The 1280×720 page times 1.2 gives 1536×864. Set at x 192 it leaves 192 on the right too: 192 +
  // 1536 + 192 = 1920.
  EXPECT_NE(args[26].find("s=1920x1080:r=30[bg];[bg][page]overlay=192:76:"), std::string::npos);
  EXPECT_EQ(args[42], "-g");
  // The longest distance between key frames is 60 frames, which is two seconds at 30 fps.
  EXPECT_EQ(args[43], "60");
  EXPECT_EQ(args.back(), "/r/recording.mp4");
  const auto phone = build_encoder_args(record_layout(LayoutKind::mobile), 24, "c", "v");
  // On the phone layout the screen is centred across as well: 220 + 640 + 220 = 1080.
  EXPECT_TRUE(phone[26].starts_with("[0:v]scale=640:1386:")) << phone[26];
  EXPECT_NE(phone[26].find("s=1080x1920:r=24[bg];[bg][page]overlay=220:180:"), std::string::npos);
}

// The poster's time is the middle of the first step, held to at most 0.05 s before the end of the
// video and never below zero. A timeline without steps gives 0.
TEST(RecordingRun, ThePosterIsTakenInTheMiddleOfTheFirstStep) {
  RecordingTimeline timeline;
  EXPECT_DOUBLE_EQ(poster_time(timeline), 0);
  timeline.duration = 10;
  timeline.steps.resize(2);
  timeline.steps[0].start = 0;
  timeline.steps[0].end = 4;
  // The step runs from 0 to 4, so its middle is 2.0, well inside the 10 seconds.
  EXPECT_DOUBLE_EQ(poster_time(timeline), 2.0);
  timeline.duration = 0.03;
  // The limit would be 0.03 - 0.05, which is negative, so the time becomes 0.
  EXPECT_DOUBLE_EQ(poster_time(timeline), 0);
  timeline.duration = 3;
  // The limit is 2.95 here, so the middle at 2.0 stands.
  EXPECT_NEAR(poster_time(timeline), 2.0, 1e-12);
  timeline.duration = 1;
  // The middle at 2.0 lies past the end of a one-second video, so the limit of 1 - 0.05 is taken.
  EXPECT_NEAR(poster_time(timeline), 0.95, 1e-12);
}

TEST(RecordingRun, SleepsEndEarlyWithCancelled) {
  core::CancelSource source;
  EXPECT_TRUE(sleep_or_cancel(std::chrono::milliseconds(1), source.flag()));
  source.set();
  // The flag is already set, so this returns at once; a sleep that ignored it would hold the test
  // for an hour.
  const auto slept = sleep_or_cancel(std::chrono::hours(1), source.flag());
  ASSERT_FALSE(slept);
  EXPECT_STREQ(slept.error().code, "cancelled");
}

// Gives each test a project folder in the store's test root and a fixture site with routing to it.
// Tests describe their steps as JSON through params() and run them through record().
class RecordingTest : public zorvik::testing::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    project_ = default_root() / "trip";
    fs::create_directories(project_);
    // The folder has to exist before it can be made canonical. Links in the path are resolved here
    // because the tests compare result paths with this one.
    project_ = fs::canonical(project_);
    site_ = std::make_unique<FixtureSite>();
    routing_ = std::make_unique<ScopedFixtureRouting>(*site_);
  }
  void TearDown() override {
    // The routing was built on the site, so it is taken down first, and both go before the store's
    // own environment.
    routing_.reset();
    site_.reset();
    StoreTest::TearDown();
  }

  // Steps go through decode_step, so a test's JSON has to be valid step input. The channel and the
  // start page are defaults that a test may overwrite before recording.
  static RecordParams params(const std::string& steps) {
    RecordParams params;
    params.profile = "main";
    params.url = FixtureSite::url("/");
    for (const auto& item : json::parse(steps)) {
      auto step = decode_step(item);
      EXPECT_TRUE(step) << step.error();
      params.steps.push_back(*step);
    }
    return params;
  }

  core::Result<RecordResult> record(RecordParams request, ProgressLog& log,
                                    const core::CancelFlag& cancel) {
    // A refused preparation comes back through the same result type as a failed recording, and no
    // job is started for it.
    auto prepared = prepare_recording(project_, std::move(request));
    if (!prepared) {
      return std::unexpected(prepared.error());
    }
    return record_prepared(*prepared, core::JobContext{log.reporter("rec-test"), cancel});
  }

  std::vector<std::string> recording_folders() const {
    std::vector<std::string> names;
    // A missing screenrec folder and an empty one give the same empty list, as either means that
    // no recording was left.
    if (fs::exists(project_ / "screenrec")) {
      names = names_in(project_ / "screenrec");
    }
    return names;
  }

  fs::path project_;
  // Members are destroyed in reverse order, so the routing also goes before the site if TearDown
  // does not get to reset them.
  std::unique_ptr<FixtureSite> site_;
  std::unique_ptr<ScopedFixtureRouting> routing_;
};

TEST_F(RecordingTest, AThreeStepRehearsalBecomesAVideoThatItsTimelineTiles) {
  ProgressLog log;
  const core::CancelSource never;
  // The steps differ on purpose: the first has neither id nor duration, the second names its id,
  // and the third sets its duration with no padding and has no target.
  auto result = record(params(R"([
    {"say":"พิมพ์ชื่อลูกค้า","action":{"type":"fill","target":{"role":"textbox","name":"Name"},"value":"ส้มโอ"}},
    {"id":"save","say":"กดบันทึก","action":{"type":"click","target":{"role":"button","name":"Save"}}},
    {"say":"เสร็จ","durationMs":700,"padMs":0,"action":{"type":"wait","ms":200}}
  ])"),
                       log, never.flag());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message << " "
                      << result.error().detail.value_or("");

  const fs::path folder = result->video.parent_path();
  EXPECT_EQ(folder.parent_path(), project_ / "screenrec");
  EXPECT_TRUE(folder.filename().string().starts_with("rec-"));
  // The list is exact, so a frame card or other work file left in the folder fails here as well.
  EXPECT_EQ(names_in(folder), (std::vector<std::string>{"poster.jpg", "recording.mp4", "steps.json",
                                                        "timeline.json"}));
  EXPECT_EQ(result->video, folder / "recording.mp4");
  EXPECT_EQ(result->poster, folder / "poster.jpg");
  EXPECT_EQ(result->timeline_path, folder / "timeline.json");
  EXPECT_GT(fs::file_size(result->poster), 0U);

  const json info = probe(result->video);
  const json& stream = info["streams"][0];
  EXPECT_EQ(stream["codec_name"], "h264");
  EXPECT_EQ(stream["pix_fmt"], "yuv420p");
  EXPECT_EQ(stream["width"], 1920);
  EXPECT_EQ(stream["height"], 1080);
  EXPECT_EQ(stream["r_frame_rate"], "30/1");
  // ffprobe writes the duration and the frame count as JSON strings, so they are converted before
  // comparing.
  const double duration = std::stod(info["format"]["duration"].get<std::string>());
  const RecordingTimeline& timeline = result->timeline;
  // The tolerance of 0.05 s is one and a half frames at 30 fps. The length is checked twice, from
  // the container's duration and from the frames counted.
  EXPECT_NEAR(duration, timeline.duration, 0.05);
  EXPECT_NEAR(std::stod(stream["nb_read_frames"].get<std::string>()) / 30.0, timeline.duration,
              0.05);
  EXPECT_DOUBLE_EQ(result->duration, timeline.duration);
  EXPECT_EQ(result->width, 1920U);
  EXPECT_EQ(result->fps, 30U);

  // The steps tile the video: the lead-in before the first, each ending where the next begins,
  // the last running to the end; each held at least for its narration.
  ASSERT_EQ(timeline.steps.size(), 3U);
  EXPECT_GT(timeline.steps[0].start, 0.3);
  for (std::size_t i = 0; i < 3; ++i) {
    const TimelineStep& step = timeline.steps[i];
    EXPECT_EQ(step.index, i);
    // The last step has no successor, so its end is compared with the length of the video.
    const double next = i + 1 < 3 ? timeline.steps[i + 1].start : timeline.duration;
    EXPECT_DOUBLE_EQ(step.end, next) << i;
    EXPECT_GE(step.end - step.start, static_cast<double>(step.speech_ms) / 1000.0) << i;
    EXPECT_EQ(step.url, "http://shop.example/");
  }
  EXPECT_EQ(timeline.steps[1].id, "save");
  EXPECT_EQ(timeline.steps[1].action, ActionKind::click);
  ASSERT_TRUE(timeline.steps[1].target_box);
  // Target boxes are in pixels of the finished picture, not of the page. The screen begins at x
  // 192, so no target can lie further left.
  EXPECT_GE(timeline.steps[1].target_box->x, 192);
  // The given durationMs is taken as it stands: 700, with no padding and not marked as estimated.
  EXPECT_EQ(timeline.steps[2].speech_ms, 700U);
  EXPECT_FALSE(timeline.steps[2].speech_estimated);
  EXPECT_FALSE(timeline.steps[2].target_css);
  EXPECT_EQ(timeline.mode, RecordMode::rehearsal);
  EXPECT_EQ(timeline.echoed_writes, 1U);  // the save, answered here
  EXPECT_GT(timeline.frames_received, 0U);
  // The save was clicked, yet no POST may have reached the site: a rehearsal answers it itself and
  // counts it above.
  for (const auto& request : site_->requests()) {
    EXPECT_NE(request.method, "POST") << request.path;
  }

  const json written = json::parse(std::ifstream(result->timeline_path));
  // Both sides are parsed before comparing, so spacing and key order in the file do not matter.
  EXPECT_EQ(written, json::parse(serialize_timeline(timeline)));
  EXPECT_EQ(written["url"], "http://shop.example/");
  EXPECT_EQ(json::parse(std::ifstream(folder / "steps.json"))[1]["id"], "save");

  // Repeats in a row are folded into one. A phase that came back later would appear twice and fail
  // the comparison.
  std::vector<std::string> phases;
  for (const auto& event : log.events()) {
    if (phases.empty() || phases.back() != event.phase) {
      phases.push_back(event.phase);
    }
  }
  EXPECT_EQ(phases,
            (std::vector<std::string>{"launch", "load", "record", "encode", "poster", "done"}));
  // Event 2 is the first of the record phase only while launch and load report one event each;
  // another report in either moves this index.
  EXPECT_EQ(log.events()[2].message, "ขั้นที่ 1/3: พิมพ์ชื่อลูกค้า");
  // The channel's browser is closed and its profile free again.
  EXPECT_FALSE(web::channel_browser_claimed(*web::browser_profile_dir("main")));
}

// A pixel of a picture or of frame `frame` of a video, decoded as its colour tags say.
std::array<int, 3> rgb_at(const fs::path& file, int x, int y, int frame = 0) {
  const auto ffmpeg = media::ffmpeg_path();
  EXPECT_TRUE(ffmpeg);
  core::SubprocessOptions options;
  options.program = ffmpeg->string();
  // The comma inside eq() is escaped for ffmpeg, where it would otherwise begin the next filter.
  // The crop takes 2×2 pixels because in yuv420p such a block shares one colour sample; only its
  // first pixel is read.
  options.args = {
      "-v",        "error",
      "-i",        file.string(),
      "-vf",       fmt::format("select=eq(n\\,{}),crop=2:2:{}:{},format=rgb24", frame, x, y),
      "-frames:v", "1",
      "-f",        "rawvideo",
      "-"};
  options.stdout_options = core::OutputOptions::captured();
  const auto ran = core::run(std::move(options));
  EXPECT_TRUE(ran && ran->success());
  std::array<int, 3> rgb{-1, -1, -1};
  if (ran && ran->stdout_text.size() >= 3) {
    for (int c = 0; c < 3; ++c) {
      // Goes through unsigned char because a plain char may be signed, and a full channel would
      // then read as -1 instead of 255.
      rgb[c] = static_cast<unsigned char>(ran->stdout_text[c]);
    }
  }
  return rgb;
}

TEST_F(RecordingTest, ARecordingAndItsPosterKeepThePagesColours) {
  ProgressLog log;
  const core::CancelSource never;
  auto request =
      params(R"([{"say":"ดูสี","durationMs":900,"padMs":0,"action":{"type":"wait","ms":300}}])");
  request.url = FixtureSite::url("/colours");
  // The same colour at both ends makes the gradient flat, so the card can be checked at one point
  // without working out a blend.
  request.bg_from = "#ff0000";
  request.bg_to = "#ff0000";
  const auto result = record(std::move(request), log, never.flag());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message << " "
                      << result.error().detail.value_or("");
  const json stream = probe(result->video)["streams"][0];
  EXPECT_EQ(stream["color_space"], "bt709");
  EXPECT_EQ(stream["color_range"], "tv");

  // The squares' middles: the page's 1280×720 view is drawn 1.2 times larger at 192,76.
  struct Square {
    // The middles lie 384 apart, which is 320 page pixels times 1.2, and 192 is added for the left
    // edge of the screen. The row below is 76 + 216, or 180 down the page.
    int x;
    std::array<int, 3> rgb;
  };
  const Square squares[] = {
      {192 + 192, {255, 0, 0}},
      {192 + 576, {0, 255, 0}},
      {192 + 960, {0, 0, 255}},
      {192 + 1344, {0x0f, 0x6f, 0xc6}},
  };
  // Turns the poster's moment into a frame number at 30 fps, so the video is read at about the
  // picture the poster shows. The poster is a single picture and is read at frame 0.
  const int frame = static_cast<int>(poster_time(result->timeline) * 30);
  for (const fs::path& file : {result->video, result->poster}) {
    for (const auto& square : squares) {
      const auto got = rgb_at(file, square.x, 76 + 216, file == result->video ? frame : 0);
      for (int c = 0; c < 3; ++c) {
        // Lossy encoding and the conversion to and from YUV shift values a little, so each channel
        // may be off by 3.
        EXPECT_NEAR(got[c], square.rgb[c], 3)
            << file.filename() << " x " << square.x << " channel " << c;
      }
    }
    // The frame card's background, left of the screen.
    const auto card = rgb_at(file, 60, 540, file == result->video ? frame : 0);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(card[c], c == 0 ? 255 : 0, 3) << file.filename() << " card channel " << c;
    }
  }
}

TEST_F(RecordingTest, ARealRecordingSendsFormsAimedAtNewWindowsFromItsTab) {
  ProgressLog log;
  const core::CancelSource never;
  // The search takes the tab to its result page, so the middle step goes back to the forms before
  // the order can be sent.
  RecordParams request = params(R"([
    {"say":"ค้นหา","action":{"type":"click","target":{"text":"Search"}}},
    {"say":"กลับ","action":{"type":"navigate","url":"/forms"}},
    {"say":"สั่งซื้อ","action":{"type":"click","target":{"text":"Send order"}}}
  ])");
  request.url = FixtureSite::url("/forms");
  request.mode = RecordMode::real;
  // Real mode is refused in the preparation unless this names the site's host.
  request.confirm_host = "shop.example";
  auto result = record(std::move(request), log, never.flag());
  ASSERT_TRUE(result) << result.error().code << " " << result.error().message;
  const auto& steps = result->timeline.steps;
  ASSERT_EQ(steps.size(), 3U);
  // A step's address is the one its action led to, which shows that the form opened in the
  // recorded tab and not in a new window.
  EXPECT_EQ(steps[0].url, "http://shop.example/search?q=mango");
  EXPECT_EQ(steps[2].url, "http://shop.example/submit");
  // One copy of the requests is kept because the iterators found in it are compared with its own
  // end().
  const auto requests = site_->requests();
  const auto sent = [&](const std::string& method, const std::string& target) {
    return std::ranges::find_if(requests, [&](const testing::SiteRequest& r) {
      return r.method == method && r.target == target;
    });
  };
  EXPECT_NE(sent("GET", "/search?q=mango"), requests.end());
  const auto order = sent("POST", "/submit");
  ASSERT_NE(order, requests.end());
  EXPECT_EQ(order->body, "item=mango");
  // In real mode the write goes to the site, so none is answered locally.
  EXPECT_EQ(result->timeline.echoed_writes, 0U);
}

TEST_F(RecordingTest, ACancelMidStepLeavesNoFolderAndNoChild) {
  ProgressLog log;
  core::CancelSource cancel;
  // The job runs on its own thread and uses the log and the cancel source by reference. The future
  // is declared after them and waits for the job when destroyed, so both stay valid even if an
  // assertion leaves the test early.
  auto running = std::async(std::launch::async, [&] {
    return record(params(R"([{"say":"รอ","action":{"type":"wait","ms":15000}},
                             {"say":"ไม่ถึง","action":{"type":"none"}}])"),
                  log, cancel.flag());
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
  // The loop ends when recording has begun, when 90 seconds have passed, or when the job has
  // already finished. Waiting on the future also serves as the pause between looks.
  while (!log.seen("record") && std::chrono::steady_clock::now() < deadline &&
         running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
  }
  ASSERT_TRUE(log.seen("record"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // inside the step's wait
  cancel.set();
  const auto result = running.get();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  EXPECT_EQ(result.error().message, "ยกเลิกงานแล้ว");
  EXPECT_TRUE(recording_folders().empty());
  EXPECT_TRUE(child_names().empty()) << ::testing::PrintToString(child_names());
  EXPECT_FALSE(web::channel_browser_claimed(*web::browser_profile_dir("main")));
}

TEST_F(RecordingTest, ACancelWhileTheBrowserStartsLeavesNoFolder) {
  ProgressLog log;
  core::CancelSource cancel;
  // The flag is set before the job begins, yet launch is still reported: the cancel is noticed
  // while the browser starts, not before.
  cancel.set();
  RecordParams request = params(R"([{"say":"x","action":{"type":"none"}}])");
  // A channel of its own, because the abandoned start can hold its profile for a while after the
  // result is back.
  request.profile = "starting";
  const auto result = record(std::move(request), log, cancel.flag());
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "cancelled");
  EXPECT_TRUE(recording_folders().empty());
  EXPECT_TRUE(log.seen("launch"));
  // The abandoned start ends on its own and its browser goes with it.
  const auto profile = *web::browser_profile_dir("starting");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // record() returns without waiting for the browser, so the test polls until the claim and all
  // child processes are gone, for up to 120 seconds.
  while ((web::channel_browser_claimed(profile) || !child_names().empty()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_FALSE(web::channel_browser_claimed(profile));
}

TEST_F(RecordingTest, RefusalsComeBeforeAnyJobBrowserOrFolder) {
  RecordParams real = params(R"([{"say":"x","action":{"type":"none"}}])");
  real.url = "http://SHOP.example/";
  real.mode = RecordMode::real;
  real.confirm_host = "  Shop.Example ";
  EXPECT_TRUE(prepare_recording(project_, real));
  real.confirm_host = "www.shop.example";
  auto refused = prepare_recording(project_, real);
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "confirm_required");
  EXPECT_EQ(refused.error().message, "โหมดบันทึกจริงต้องยืนยันก่อนทุกครั้ง: พิมพ์ชื่อเว็บ shop.example ในช่องยืนยัน");
  // With no confirmation at all real mode is refused too, while the same request passes as a
  // rehearsal, which needs none.
  real.confirm_host.reset();
  EXPECT_FALSE(prepare_recording(project_, real));
  real.mode = RecordMode::rehearsal;
  EXPECT_TRUE(prepare_recording(project_, real));

  auto no_steps = prepare_recording(project_, params("[]"));
  ASSERT_FALSE(no_steps);
  EXPECT_STREQ(no_steps.error().code, "invalid_request");
  EXPECT_EQ(no_steps.error().message, "ยังไม่มีขั้นตอน");
  RecordParams local = params(R"([{"say":"x","action":{"type":"none"}}])");
  local.url = "http://127.0.0.1/";
  auto guarded = prepare_recording(project_, local);
  ASSERT_FALSE(guarded);
  EXPECT_STREQ(guarded.error().code, "url_refused");
  EXPECT_TRUE(recording_folders().empty());

  // The frame rate is held between 10 and 60. Zero is not treated as "use the default"; it becomes
  // 10 like any other low value.
  EXPECT_EQ(clamp_fps(0), 10U);
  EXPECT_EQ(clamp_fps(5), 10U);
  EXPECT_EQ(clamp_fps(24), 24U);
  EXPECT_EQ(clamp_fps(61), 60U);
  EXPECT_EQ(clamp_fps(1000), 60U);
  EXPECT_EQ(new_recording_job_id().substr(0, 10), "screenrec-");
}

TEST_F(RecordingTest, TheFrameCardIsAPictureOfTheOutputSizeWithATransparentOpening) {
  const auto browser = web::find_browser();
  ASSERT_TRUE(browser);
  auto start = url_guard_check(FixtureSite::url("/next"));
  ASSERT_TRUE(start) << start.error().message;
  PageSessionRequest request;
  // The card is drawn by a page in a real browser, so a whole session is opened for it, here in
  // rehearsal mode and with a profile of its own.
  request.scope = build_site_scope(start->url, {}, false);
  request.start = *start;
  request.layout = record_layout(LayoutKind::desktop);
  request.browser_path = browser->path;
  request.profile_dir = temp() / "card-profile";
  auto session = open_page_session(request);
  ASSERT_TRUE(session) << session.error();
  auto png = draw_frame_card(**session, "#ff0000", "#ff0000", "shop.example");
  // The browser is closed before the picture is checked, so a failed drawing does not leave it
  // running.
  web::close_browser(*(*session)->browser);
  ASSERT_TRUE(png) << png.error();
  const fs::path card = temp() / "card.png";
  // The temporary stream closes at the end of this statement, so the file is complete before
  // ffprobe reads it. Binary mode keeps the PNG's bytes as they are.
  std::ofstream(card, std::ios::binary) << *png;
  const json info = probe(card);
  EXPECT_EQ(info["streams"][0]["width"], 1920);
  EXPECT_EQ(info["streams"][0]["height"], 1080);
  EXPECT_EQ(pixel(card, 960, 540)[3], '\0');                             // the opening
  // The length is given because the expected bytes contain zeros, and a plain C string would end
  // at the first one.
  EXPECT_EQ(pixel(card, 5, 1075), std::string("\xff\0\0\xff", 4));       // the gradient
  EXPECT_EQ(static_cast<unsigned char>(pixel(card, 600, 50)[3]), 255U);  // the title bar
}

}  // namespace
}  // namespace zorvik::screenrec
