// Scene pages rendered by real Chromium (headless, no network) into real H.264 files: the
// colours a page paints for each time come out frame by frame, an unchanged scene is answered
// from its video, and pages that break the contract or hang fail with their codes.
#include "animation/render.hpp"

#include "animation/sandbox/page_sandbox.hpp"
#include "animation/sources.hpp"
#include "web/browser.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using zorvik::testing::ScopedTempFolder;

// Ten colours, one per tenth of a second: frame i of a 10 fps render shows colour i.
constexpr int kColours[10][3] = {{230, 30, 30},  {30, 200, 40},  {40, 60, 220},   {240, 220, 40},
                                 {220, 40, 220}, {40, 210, 220}, {250, 250, 250}, {20, 20, 20},
                                 {240, 130, 20}, {130, 60, 200}};

// Builds a page whose background is the colour for the time it is asked to show. Rounding t*10
// absorbs small errors in the decimal time, and the remainder keeps longer scenes within the ten
// colours: 12.3 seconds gives 123, so colour 3.
std::string colour_page() {
  std::string list;
  for (const auto& colour : kColours) {
    list += "'rgb(" + std::to_string(colour[0]) + "," + std::to_string(colour[1]) + "," +
            std::to_string(colour[2]) + ")',";
  }
  // The image points at a file the page does not bring along, so the render must also finish when
  // a resource cannot be loaded.
  return "<!doctype html><html><body style=\"margin:0\">"
         "<div id=\"c\" style=\"width:100vw;height:100vh\"></div>"
         "<img src=\"x.png\" alt=\"\">"
         "<script>var colours=[" +
         list +
         "];"
         "window.__zorvik={errors:[],ready:Promise.resolve(),seek:function(t){"
         "document.getElementById('c').style.background=colours[Math.round(t*10)%10];"
         "return [];}};"
         "</script></body></html>";
}

// The centre pixel of every frame of the video, decoded by ffmpeg.
std::vector<std::array<int, 3>> centre_colours(const fs::path& video) {
  core::SubprocessOptions options;
  options.program = media::ffmpeg_path().value().string();
  // A 2 by 2 crop at the centre in rgb24 is 4 pixels of 3 bytes, so each frame is exactly 12 bytes
  // of raw output.
  options.args = {"-hide_banner",       "-loglevel", "error",    "-i",       video.string(), "-vf",
                  "crop=2:2:iw/2:ih/2", "-f",        "rawvideo", "-pix_fmt", "rgb24",        "-"};
  options.stdout_options = core::OutputOptions::captured();
  auto ran = core::run(std::move(options));
  std::vector<std::array<int, 3>> out;
  if (!ran || !ran->success()) {
    // An empty list makes the frame count check fail in the calling test.
    return out;
  }
  const std::string& bytes = ran->stdout_text;
  // Steps one frame at a time, takes its first pixel, and ignores an incomplete frame at the end.
  for (std::size_t at = 0; at + 12 <= bytes.size(); at += 12) {
    // Without the cast a plain char may be negative, and a bright 250 would come out as -6.
    out.push_back({static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]),
                   static_cast<unsigned char>(bytes[at + 2])});
  }
  return out;
}

// Gives each test its own data, cache and temporary folders through environment variables, and
// joins preparing and running a render into one call. The environment belongs to the whole
// process, so these tests cannot run side by side in threads.
class AnimationRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (temp_.path() / "cache").c_str(), 1);
    // Comes after the variables are set, so that the projects root is next looked up under this
    // test's folder and not an earlier one.
    storage::forget_projects_root_for_testing();
    // This must match the place where the application looks for projects under XDG_DATA_HOME.
    project_ = temp_.path() / "data" / "com.velquorin.zorvik" / "projects" / "p1";
    fs::create_directories(project_);
    // The temporary folder the browser would use is the test's own, so what a run leaves in it
    // shows.
    if (const char* outer = std::getenv("TMPDIR")) {
      // Copied into a string, because the pointer from getenv may no longer be valid once setenv
      // changes the variable.
      outer_tmpdir_ = outer;
    }
    // temp_ was made before SetUp ran, so it lies in the outer temporary folder and this one lies
    // inside it.
    fs::create_directories(tmpdir());
    ::setenv("TMPDIR", tmpdir().c_str(), 1);
  }
  void TearDown() override {
    storage::forget_projects_root_for_testing();
    // An unset variable is restored by unsetting it, as an empty value is not the same thing.
    if (outer_tmpdir_) {
      ::setenv("TMPDIR", outer_tmpdir_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }

  fs::path tmpdir() const { return temp_.path() / "t"; }

  // The sink keeps a pointer to the fixture, so the job must not outlive the test. Events are
  // added under the mutex, which the tests also take when they read the list of a finished render.
  core::JobContext job() {
    auto sink =
        std::make_shared<const core::JobProgress::Sink>([this](const core::ProgressEvent& event) {
          std::lock_guard lock(events_mutex_);
          events_.push_back(event);
        });
    return core::JobContext{core::JobProgress("anim-test", sink), cancel_.flag()};
  }

  // Preparing has three outcomes: an error, a finished result when the video is already there, or
  // a plan to run. Only the plan starts a browser, so a cached answer returns without ever making
  // a job.
  core::Result<RenderResult> render(RenderParams params) {
    auto prepared = prepare_animation_render(project_.string(), std::move(params));
    if (!prepared) {
      return std::unexpected(prepared.error());
    }
    if (auto* cached = std::get_if<RenderResult>(&*prepared)) {
      return *cached;
    }
    auto& plan = std::get<RenderPlan>(*prepared);
    // The plan's hold is given up before the run; the cancel test, which handles its plan itself,
    // does the same.
    plan.hold.reset();
    return run_animation_render(plan, job());
  }

  // 10 fps for one second is 10 frames. The source differs from the document so that a test can
  // tell which of the two was stored.
  static RenderParams params(std::string key, std::string document) {
    RenderParams out;
    out.key = std::move(key);
    out.document = std::move(document);
    out.source = "<div>scene</div>";
    out.width = 64;
    out.height = 48;
    out.fps = 10;
    out.duration_sec = 1;
    return out;
  }

  fs::path animations() const { return project_ / "animations"; }

  // Nothing of a run is left: no part file (but one that was there before), no browser profile,
  // nothing in the temporary folder.
  void expect_no_leftovers(const std::string& not_ours = {}) {
    // Each entry is reported as its own failure, so one run names everything that was left behind.
    for (const auto& entry : fs::directory_iterator(tmpdir())) {
      ADD_FAILURE() << "left in the temporary folder: " << entry.path();
    }
    // The iterator throws when the folder is missing, so this check belongs after a run that got
    // far enough to make it.
    for (const auto& entry : fs::directory_iterator(animations())) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == not_ours || name.find(".part") == std::string::npos) << entry.path();
    }
    // The profiles folder itself may stay, or may never have been made; only something inside it
    // counts as a leftover.
    const fs::path profiles =
        temp_.path() / "data" / "com.velquorin.zorvik" / "animation" / "profiles";
    if (fs::exists(profiles)) {
      EXPECT_TRUE(fs::is_empty(profiles));
    }
  }

  ScopedTempFolder temp_;
  fs::path project_;
  std::optional<std::string> outer_tmpdir_;
  // job() hands out this source's flag and nothing sets it, so runs through render() are not
  // cancelled. The cancel test uses a source of its own.
  core::CancelSource cancel_;
  // Guards events_.
  std::mutex events_mutex_;
  std::vector<core::ProgressEvent> events_;
};

TEST_F(AnimationRender, PaintsEachFrameAtItsTimeAndAnswersASecondCallFromTheVideo) {
  const auto rendered = render(params("colours-01", colour_page()));
  ASSERT_TRUE(rendered) << rendered.error().code << " " << rendered.error().message << " "
                        << rendered.error().detail.value_or("");
  EXPECT_FALSE(rendered->cached);
  EXPECT_EQ(rendered->frames, 10u);
  EXPECT_EQ(rendered->rel_path, "animations/colours-01.mp4");
  // The result holds the resolved path, so the project folder is made canonical before comparing;
  // a symbolic link in the temporary path would otherwise make them differ.
  EXPECT_EQ(rendered->path, (fs::canonical(project_) / "animations/colours-01.mp4").string());
  EXPECT_EQ(rendered->size, fs::file_size(rendered->path));
  const auto colours = centre_colours(rendered->path);
  ASSERT_EQ(colours.size(), 10u);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      // Video compression and the change of colour space shift values a little. The tolerance of
      // 12 allows for that and is still far smaller than the gap between neighbouring colours in
      // the table.
      EXPECT_NEAR(colours[i][c], kColours[i][c], 12) << "frame " << i << " channel " << c;
    }
  }
  // The 16 bytes are those of the source, so it is the source and not the much longer page that is
  // stored beside the video.
  EXPECT_EQ(fs::file_size(animations() / "colours-01.html"),
            std::string("<div>scene</div>").size());
  expect_no_leftovers();
  {
    std::lock_guard lock(events_mutex_);
    // One event for opening the browser and one for each of the 10 frames. The last stands at 98,
    // so the run itself never reports 100.
    ASSERT_EQ(events_.size(), 11u);
    EXPECT_EQ(events_.front().message, "เปิดเบราว์เซอร์แบบปิดเน็ต");
    EXPECT_DOUBLE_EQ(events_.back().pct, 98);
    EXPECT_EQ(events_.back().message, "แอนิเมชัน 10/10 เฟรม");
    // Emptied so that the check after the second call sees only events of that call.
    events_.clear();
  }

  // Document and source change while key, size, rate and length stay, so the stored video is still
  // the answer.
  auto again = params("colours-01", "<p>changed</p>");
  again.source = "changed";
  const auto cached = render(again);
  ASSERT_TRUE(cached);
  EXPECT_TRUE(cached->cached);
  EXPECT_EQ(cached->frames, 10u);
  EXPECT_EQ(cached->blocked, 0u);
  EXPECT_EQ(cached->elapsed_ms, 0u);
  EXPECT_EQ(cached->size, rendered->size);
  EXPECT_TRUE(events_.empty());
  // The stored source keeps the scene's first version.
  std::ifstream html(animations() / "colours-01.html");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(html), std::istreambuf_iterator<char>()),
            "<div>scene</div>");
}

TEST_F(AnimationRender, APageWithoutTheTimeControllerFailsAsTheBrowsers) {
  const auto failed = render(params("no-contract", "<p>just a page</p>"));
  ASSERT_FALSE(failed);
  // The code is a C string, so it is compared as text; EXPECT_EQ would compare the pointers.
  EXPECT_STREQ(failed.error().code, "browser");
  EXPECT_EQ(failed.error().message, "โหลดแอนิเมชันไม่ทันเวลา (ไม่พบตัวควบคุมเวลา __zorvik)");
  // The failure comes before any frame is painted, and no file may stand under the final name,
  // since a later call could take it for a finished video.
  EXPECT_FALSE(fs::exists(animations() / "no-contract.mp4"));
  expect_no_leftovers();
}

TEST_F(AnimationRender, AHungSeekAndAReportedErrorArePageErrors) {
  // At 10 fps the frames at 0, 0.1 and 0.2 pass. The one at 0.3 gets a promise that never settles,
  // so the run fails with some frames already painted.
  const auto hung =
      render(params("hung-seek",
                    "<script>window.__zorvik={errors:[],ready:Promise.resolve(),"
                    "seek:function(t){return t>0.25?new Promise(function(){}):[];}};</script>"));
  ASSERT_FALSE(hung);
  EXPECT_STREQ(hung.error().code, "page_error");
  EXPECT_EQ(hung.error().message, "สคริปต์ของแอนิเมชันทำงานผิดพลาด");
  EXPECT_EQ(hung.error().detail, "สคริปต์ของแอนิเมชันค้าง (ทำงานนานเกินไป)");
  EXPECT_FALSE(fs::exists(animations() / "hung-seek.mp4"));
  expect_no_leftovers();

  // Texts returned by seek count as errors of the page. Frames 0 to 4 pass, and the frame at 0.5
  // returns two texts, which are joined by a line break in the detail.
  const auto reported =
      render(params("scene-error",
                    "<script>window.__zorvik={errors:[],ready:Promise.resolve(),"
                    "seek:function(t){return t>=0.5?['แย่แล้ว','x is not defined']:[];}};</script>"));
  ASSERT_FALSE(reported);
  EXPECT_STREQ(reported.error().code, "page_error");
  EXPECT_EQ(reported.error().detail, "แย่แล้ว\nx is not defined");
}

TEST_F(AnimationRender, CancelEndsTheRunAndLeavesNoVideo) {
  auto page = params("cancelled", colour_page());
  // Thirty seconds at 10 fps is 300 frames, so cancelling at the third leaves nearly all the work
  // undone.
  page.duration_sec = 30;
  // A part file of that name that is not this run's is left as it is.
  fs::create_directories(animations());
  std::ofstream(animations() / "cancelled.part.mp4") << "another run's";
  auto prepared = prepare_animation_render(project_.string(), page);
  ASSERT_TRUE(prepared);
  auto& plan = std::get<RenderPlan>(*prepared);
  plan.hold.reset();
  // The sink below refers to this source, so it must live until the run has returned.
  core::CancelSource source;
  auto sink =
      std::make_shared<const core::JobProgress::Sink>([&source](const core::ProgressEvent& event) {
        // The slash is part of the match: "3/300" fits, while "30/300" does not. A message may be
        // absent, so that is tested first.
        if (event.message && event.message->starts_with("แอนิเมชัน 3/")) {
          source.set();
        }
      });
  const auto cancelled =
      run_animation_render(plan, core::JobContext{core::JobProgress("c", sink), source.flag()});
  ASSERT_FALSE(cancelled);
  EXPECT_STREQ(cancelled.error().code, "cancelled");
  EXPECT_EQ(cancelled.error().message, "ยกเลิกงานแล้ว");
  EXPECT_FALSE(fs::exists(animations() / "cancelled.mp4"));
  // The name excuses only the file placed there by the test; any other part file still fails the
  // check.
  expect_no_leftovers("cancelled.part.mp4");
  std::ifstream kept(animations() / "cancelled.part.mp4");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
            "another run's");
}

TEST(AnimationSandbox, SwitchesSeeksAndPageTexts) {
  const auto switches = sandbox_switches();
  // The exact count and the fixed positions pin the list, so adding, removing or moving a switch
  // shows up here and has to be a deliberate change.
  ASSERT_EQ(switches.size(), 18u);
  // Makes Chromium resolve every host name as not found, which keeps pages off the network by
  // name.
  EXPECT_EQ(switches.front(), "--host-resolver-rules=MAP * ~NOTFOUND");
  EXPECT_EQ(switches[15], "--disable-partial-raster");
  EXPECT_EQ(switches[16], "--js-flags=--max-old-space-size=512");
  EXPECT_EQ(switches.back(), "--webrtc-ip-handling-policy=disable_non_proxied_udp");
  const auto args = web::browser_arguments({.browser_path = "chromium",
                                            .extra_args = switches,
                                            .profile_dir = "/p",
                                            .width = 800,
                                            .height = 600,
                                            .start_url = std::nullopt,
                                            .headless = true,
                                            .environment = {},
                                            .disabled_features = {}});
  ASSERT_GE(args.size(), 2u);
  // The extra switches stand right before the address, which must come last. Without a start_url
  // it is about:blank.
  EXPECT_EQ(args[args.size() - 2], switches.back());
  EXPECT_EQ(args.back(), "about:blank");

  // Times are written with six decimals: 1/24 is 0.0416666... and becomes 0.041667, so the page
  // sees a time at most half a microsecond off.
  EXPECT_EQ(seek_expression(1.0 / 24), "window.__zorvik.seek(0.041667)");
  EXPECT_EQ(seek_expression(0), "window.__zorvik.seek(0.000000)");
  EXPECT_EQ(seek_expression(1.0 / 30), "window.__zorvik.seek(0.033333)");

  std::string thai;
  // Each of these letters takes 3 bytes in UTF-8, so the text is 903 bytes. The cut leaves 900,
  // which is 300 characters: the limit counts characters and never splits one.
  for (int i = 0; i < 301; ++i) {
    thai += "ก";
  }
  EXPECT_EQ(page_text(thai), thai.substr(0, 300 * 3));
  EXPECT_EQ(page_text("short"), "short");

  // Several page texts become one detail, one per line.
  const auto page = sandbox_error_to_app(SandboxError::page({"a", "b"}));
  EXPECT_STREQ(page.code, "page_error");
  EXPECT_EQ(page.detail, "a\nb");
  EXPECT_STREQ(sandbox_error_to_app(SandboxError::browser("x")).code, "browser");
  EXPECT_EQ(sandbox_error_to_app(SandboxError::cancelled()).message, "ยกเลิกงานแล้ว");
}

}  // namespace
}  // namespace zorvik::animation

namespace zorvik::animation {
namespace {

TEST_F(AnimationRender, StoredSourcesAreReadBackWithinTheirLimits) {
  fs::create_directories(animations());
  // The limit is inclusive: a file of exactly kMaxSourceBytes is read whole, and one byte more is
  // refused.
  std::ofstream(animations() / "intro-01.html") << std::string(kMaxSourceBytes, 'a');
  std::ofstream(animations() / "big-01.html") << std::string(kMaxSourceBytes + 1, 'a');
  // A lone 0xe9 byte is not valid UTF-8, so this file counts as unreadable and is not returned
  // with replaced characters.
  std::ofstream(animations() / "latin-01.html") << "caf\xe9";
  // The link has an accepted name but leads out of the project. It must be refused and not
  // followed, and it gives the same answer as a file that cannot be read.
  fs::create_symlink("/etc/hostname", animations() / "link-01.html");

  const auto read = read_animation_source(project_.string(), "./animations/intro-01.html");
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->size(), kMaxSourceBytes);

  struct Case {
    std::string rel;
    const char* code;
    std::string message;
  };
  const std::string only = "อ่านได้เฉพาะไฟล์แอนิเมชันในโฟลเดอร์ animations/";
  // An accepted name can still fail for its size, absence or content, each with its own answer.
  // The paths refused with the shared text were never created, so they fail on their form alone.
  // The last one would lead to the valid intro-01.html, yet it is refused for its "..".
  const Case cases[] = {
      {"animations/big-01.html", "invalid_request", "ไฟล์แอนิเมชันใหญ่เกินไป"},
      {"animations/gone-01.html", "not_found",
       "ไม่พบไฟล์ animations/gone-01.html ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
      {"animations/latin-01.html", "io", "อ่านโค้ดแอนิเมชัน ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์"},
      {"animations/link-01.html", "io", "อ่านโค้ดแอนิเมชัน ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์"},
      {"animations/abc.html", "invalid_request", only},
      {"animations/intro_01.html", "invalid_request", only},
      {"animations/Intro.HTML", "invalid_request", only},
      {"animations/refs/x-01.html", "invalid_request", only},
      {"cards/x-01.html", "invalid_request", only},
      {"../p1/animations/intro-01.html", "invalid_request",
       "path ไม่ถูกต้อง: ../p1/animations/intro-01.html"},
  };
  for (const auto& test : cases) {
    const auto refused = read_animation_source(project_.string(), test.rel);
    // Stops the whole test at the first path that is read, because error() on a successful result
    // has no meaning.
    ASSERT_FALSE(refused) << test.rel;
    EXPECT_STREQ(refused.error().code, test.code) << test.rel;
    EXPECT_EQ(refused.error().message, test.message) << test.rel;
  }
}

}  // namespace
}  // namespace zorvik::animation
