// Stock downloads into a project from the media hosts, with the real ffprobe and ffmpeg: the
// clip and its credit, reuse, the photo's motion clip, cut and cancelled bodies, redirects held
// to the hit's domains, the output's size limit, two downloads of one hit at once, and the
// rendition choice.
#include "broll/stock_download.hpp"
#include "broll/broll_test_support.hpp"
#include "broll/credits.hpp"
#include "broll/motion_clip.hpp"
#include "core/download.hpp"
#include "media/colour_space.hpp"
#include "media/probe.hpp"

#include <fmt/format.h>

#include <future>

namespace zorvik::broll {
namespace {

namespace fs = std::filesystem;
using fakes::FakeHttpsServer;
using fakes::FakeMediaHost;

// The fifth member is left empty; callers set only what the choice of a rendition looks at. Width
// and height are claims of the catalogue and need not match the bytes a fake serves.
VideoFile file(std::string link, std::uint32_t width, std::uint32_t height,
               std::optional<double> fps = std::nullopt, std::string type = "video/mp4") {
  return {std::move(link), width, height, fps, std::nullopt, std::move(type)};
}

class StockDownloadTest : public testing::BrollTest {
 protected:
  // With the default output a photo becomes a 1080x1920 motion clip, as the file names below show.
  // With still set, the photo itself is the result and no clip is made.
  core::Result<BrollDownloadReply> download(const BrollResult& hit, OutputSize output = {},
                                            bool still = false) {
    return broll_download(project(), {hit, output, still}, job());
  }
  // Reads the file from disk after each call, so the tests compare what was really written and not
  // just the credit in the reply.
  CreditsFile credits() const { return read_credits_file(project() / "broll" / "credits.json"); }
};

TEST_F(StockDownloadTest, AClipComesWithOneCreditAndIsReusedTheSecondTime) {
  // Only the 1080 file is served, so picking the 360 or 2160 rendition would fail. The bytes are
  // 160x90 although the hit claims 1920x1080, which lets the size checks below tell a probed size
  // from a claimed one.
  media_.serve("/555-1080.mp4", FakeMediaHost::mp4(160, 90), "video/mp4");
  const auto hit = testing::pexels_clip(
      "555", {file(FakeMediaHost::url("videos.pexels.com", "/555-360.mp4"), 640, 360),
              file(FakeMediaHost::url("videos.pexels.com", "/555-1080.mp4"), 1920, 1080, 25),
              file(FakeMediaHost::url("videos.pexels.com", "/555-2160.mp4"), 3840, 2160)});
  const auto first = download(hit);
  ASSERT_TRUE(first) << first.error().message << " " << first.error().detail.value_or("");
  EXPECT_EQ(first->path, (project() / "broll" / "pexels-555.mp4").string());
  EXPECT_EQ(first->rel_path, "broll/pexels-555.mp4");
  EXPECT_EQ(first->width, 160u);
  EXPECT_EQ(first->height, 90u);
  EXPECT_NEAR(first->duration_sec, 1.0, 0.05);
  EXPECT_EQ(first->video_codec, "h264");
  EXPECT_EQ(first->size, FakeMediaHost::mp4(160, 90).size());
  EXPECT_FALSE(first->cached);
  EXPECT_EQ(first->kind, MediaKind::video);
  EXPECT_FALSE(first->image_path);
  EXPECT_EQ(first->credit.file, "broll/pexels-555.mp4");
  EXPECT_EQ(first->credit.author, "Ann");
  EXPECT_FALSE(first->credit.motion_file);
  // The local copy hides the fixture's method of the same name, hence this->. The size is asserted
  // first because the checks below read the first, last and last but one report.
  const auto reports = this->reports();
  ASSERT_GE(reports.size(), 3u);
  EXPECT_EQ(reports.front().phase, "download");
  EXPECT_EQ(reports.front().message, "กำลังดาวน์โหลด B-roll");
  EXPECT_EQ(reports.back().phase, "done");
  EXPECT_EQ(reports.back().pct, 100);
  EXPECT_EQ(reports[reports.size() - 2].phase, "probe");
  // The download phase may only fill the bar to 95, which leaves room for the probe and the final
  // 100.
  for (const auto& report : reports) {
    EXPECT_LE(report.pct, report.phase == "download" ? 95 : 100);
  }

  // Clearing the reports lets the count below cover the second call alone: a reused clip goes
  // straight to a single "done", with no download or probe before it.
  reports_->clear();
  const auto second = download(hit);
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->cached);
  EXPECT_EQ(media_.requests_of("/555-1080.mp4"), 1u);
  ASSERT_EQ(this->reports().size(), 1u);
  EXPECT_EQ(this->reports()[0].phase, "done");
  const auto file_now = credits();
  ASSERT_EQ(file_now.items.size(), 1u);
  EXPECT_EQ(file_now.items[0], second->credit);
  // The exact listing also rules out leftover temporary files beside the clip and its credits.
  EXPECT_EQ(names_in(project() / "broll"),
            (std::vector<std::string>{"credits.json", "pexels-555.mp4"}));
}

TEST_F(StockDownloadTest, APhotoBecomesAnEightSecondZoomClip) {
  media_.serve("/77.jpeg", FakeMediaHost::jpeg(320, 240), "image/jpeg");
  const auto hit =
      testing::pexels_photo("i77", FakeMediaHost::url("images.pexels.com", "/77.jpeg"));
  const auto made = download(hit);
  ASSERT_TRUE(made) << made.error().message << " " << made.error().detail.value_or("");
  EXPECT_EQ(made->rel_path, "broll/pexels-i77-motion-1080x1920.mp4");
  EXPECT_EQ(made->image_rel_path, "broll/pexels-i77.jpg");
  EXPECT_EQ(made->kind, MediaKind::image);
  EXPECT_EQ(made->credit.file, "broll/pexels-i77.jpg");
  EXPECT_EQ(made->credit.motion_file, "broll/pexels-i77-motion-1080x1920.mp4");
  // The clip is probed again from disk, independently of the reply. Its 8.0 seconds are 240 frames
  // at 30 per second, the numbers in the filter graph that RenditionChoice checks.
  const auto info = media::probe_media(made->path, {});
  ASSERT_TRUE(info);
  EXPECT_EQ(info->width, 1080u);
  EXPECT_EQ(info->height, 1920u);
  EXPECT_EQ(info->fps, 30);
  EXPECT_DOUBLE_EQ(info->duration, 8.0);
  EXPECT_FALSE(fs::exists(project() / "broll" / "pexels-i77-motion-1080x1920.part.mp4"));
  // A photo divides the progress bar differently from a clip: the download ends at 40 at the
  // latest and the encode stays below 96. The flag guards against a run with no motion report,
  // where the checks inside the loop would pass without testing anything.
  bool motion_reported = false;
  for (const auto& report : reports()) {
    motion_reported = motion_reported || report.phase == "motion";
    if (report.phase == "download") {
      EXPECT_LE(report.pct, 40);
    }
    if (report.phase == "motion") {
      EXPECT_LT(report.pct, 96);
    }
  }
  EXPECT_TRUE(motion_reported);

  const auto again = download(hit);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  // The same hit as a still reuses the photo already on disk, so the request count stays at 1. The
  // reply then describes the picture: no codec, a duration of 0, and the 640 claimed by the hit
  // although the served file is 320 wide.
  const auto still = download(hit, {}, true);
  ASSERT_TRUE(still);
  EXPECT_EQ(still->rel_path, "broll/pexels-i77.jpg");
  EXPECT_EQ(still->width, 640u);  // the hit's own size
  EXPECT_EQ(still->duration_sec, 0);
  EXPECT_FALSE(still->video_codec);
  EXPECT_EQ(still->size, FakeMediaHost::jpeg(320, 240).size());
  EXPECT_EQ(media_.requests_of("/77.jpeg"), 1u);
  ASSERT_EQ(credits().items.size(), 1u);
  EXPECT_FALSE(credits().items[0].motion_file);  // the still call replaced the entry
}

TEST_F(StockDownloadTest, CutBodiesAndHtmlPagesLeaveNothingBehind) {
  const std::string clip = FakeMediaHost::mp4(160, 90);
  // Eight bytes arrive where ten were announced, which gives the "8/10 bytes" in the detail. The
  // partial file has to be removed, or a later call could take it for a finished clip.
  media_.server().get("/short.mp4", FakeHttpsServer::short_body(clip.substr(0, 8), 10));
  const auto hit = testing::pexels_clip(
      "9", {file(FakeMediaHost::url("videos.pexels.com", "/short.mp4"), 1920, 1080)});
  const auto cut = download(hit);
  ASSERT_FALSE(cut);
  EXPECT_STREQ(cut.error().code, "download_incomplete");
  EXPECT_EQ(cut.error().detail, "8/10 bytes");
  EXPECT_EQ(names_in(project() / "broll"), std::vector<std::string>{});

  // The address ends in .jpg but the content is a web page. Asking for a still keeps the motion
  // encode out of it, so the refusal comes from the check of the photo itself.
  media_.serve("/page.jpg", "<html>not a photo</html>", "text/html");
  const auto page = download(
      testing::pexels_photo("i8", FakeMediaHost::url("images.pexels.com", "/page.jpg")), {}, true);
  ASSERT_FALSE(page);
  EXPECT_STREQ(page.error().code, "bad_media");
  EXPECT_EQ(page.error().message, "ไฟล์ที่ดาวน์โหลดมาไม่ใช่รูปภาพที่ใช้ได้ ลองเลือกภาพอื่น");
  EXPECT_EQ(names_in(project() / "broll"), std::vector<std::string>{});
}

TEST_F(StockDownloadTest, ACancelWhileTheBodyArrivesStopsAtOnce) {
  media_.server().get("/stalled.mp4", media_.server().stall(std::string(4096, 'x'), 1'000'000));
  const auto hit = testing::pexels_clip(
      "31", {file(FakeMediaHost::url("videos.pexels.com", "/stalled.mp4"), 1920, 1080)});
  core::CancelSource cancel;
  // Built by hand because the fixture's job() has no cancel of this test's own. The callback holds
  // a reference to cancel, so cancel is declared first and outlives the job.
  const core::JobContext cancelling{
      core::job_progress_new("cancel-test",
                             [&](const core::ProgressEvent& event) {
                               // Waiting for more than 0 percent puts the cancel in the middle of
                               // the body, not before the transfer. The server then stalls, so the
                               // call can only end soon if it notices the flag without waiting for
                               // more data.
                               if (event.phase == "download" && event.pct > 0) {
                                 cancel.set();
                               }
                             }),
      cancel.flag()};
  const auto stopped = broll_download(project(), {hit, {}, false}, cancelling);
  ASSERT_FALSE(stopped);
  EXPECT_STREQ(stopped.error().code, "cancelled");
  EXPECT_EQ(stopped.error().message, "ยกเลิกงานแล้ว");
  EXPECT_EQ(names_in(project() / "broll"), std::vector<std::string>{});
}

TEST_F(StockDownloadTest, RefusedBeforeAnythingIsFetched) {
  // This first case does reach the allowed host; what must not happen is the second step. The
  // redirect target is checked before it is contacted, and the refused address is kept in the
  // detail.
  media_.server().get("/away.mp4", FakeHttpsServer::redirect(
                                       FakeMediaHost::url(FakeMediaHost::kElsewhere, "/x.mp4")));
  const auto redirected = download(testing::pexels_clip(
      "1", {file(FakeMediaHost::url("videos.pexels.com", "/away.mp4"), 1920, 1080)}));
  ASSERT_FALSE(redirected);
  EXPECT_EQ(redirected.error().message, "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ");
  EXPECT_EQ(redirected.error().detail, "https://elsewhere.example.net/x.mp4");
  for (const auto& request : media_.requests()) {
    EXPECT_NE(request.host, FakeMediaHost::kElsewhere);
  }

  // The redirect has already caused requests, so the table is measured against this count and not
  // against zero.
  const auto before = media_.requests().size();
  const auto clip = testing::pexels_clip(
      "2", {file(FakeMediaHost::url("videos.pexels.com", "/2.mp4"), 1920, 1080)});
  // Each row must fail before the network is touched. The sizes are one above 7680, once per side,
  // and are refused even for a clip that needs no encode. The last row has both a bad id and no
  // files, and the id is what gets reported, so it is checked first.
  const struct {
    BrollResult hit;
    OutputSize output;
    const char* code;
    std::string message;
  } cases[] = {
      {clip, {7681, 1920}, "invalid_request", "ขนาดวิดีโอไม่ถูกต้อง"},
      {clip, {1080, 7681}, "invalid_request", "ขนาดวิดีโอไม่ถูกต้อง"},
      {testing::pexels_clip(
           "3", {file("https://videos.pexels.com/3.mov", 1920, 1080, {}, "video/quicktime")}),
       {},
       "no_rendition",
       "คลิปนี้ไม่มีไฟล์ mp4 ที่ใช้ได้ ลองเลือกคลิปอื่น"},
      {testing::pexels_photo("i4", "https://images.pexels.com/4.webp", "image/webp"),
       {},
       "no_rendition",
       "ภาพนี้ไม่มีไฟล์ JPG / PNG ที่ใช้ได้ ลองเลือกภาพอื่น"},
      {testing::pexels_clip("12a", {}), {}, "invalid_request", "รหัสวิดีโอไม่ถูกต้อง"},
  };
  for (const auto& c : cases) {
    const auto refused = download(c.hit, c.output);
    ASSERT_FALSE(refused) << c.message;
    EXPECT_STREQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().message, c.message);
  }
  EXPECT_EQ(media_.requests().size(), before);
}

TEST_F(StockDownloadTest, TwoDownloadsOfOneHitTakeTurns) {
  const std::string clip = FakeMediaHost::mp4(160, 90);
  std::promise<void> arrived;
  std::promise<void> go;
  auto go_now = go.get_future().share();
  // The handler may run only once: a second set_value() on the same promise would throw. The
  // shared future is captured by copy, so the handler owns its handle and waits on it until the
  // test lets go.
  media_.server().get("/turns.mp4",
                      [&, go_now](const fakes::FakeRequest&, fakes::FakeResponse& response) {
                        arrived.set_value();
                        go_now.wait();
                        response.set_content(clip, "video/mp4");
                      });
  const auto hit = testing::pexels_clip(
      "77", {file(FakeMediaHost::url("videos.pexels.com", "/turns.mp4"), 1920, 1080)});
  // launch::async is required. A deferred call would not start until get(), and the wait for
  // arrived on the next line would never end.
  auto first = std::async(std::launch::async, [&] { return download(hit); });
  arrived.get_future().wait();
  // The first call is now held inside its request, so the second starts while the file is
  // unfinished. The second may still be starting when go is set; the checks hold either way,
  // because it must find the finished clip whether it queued or came late.
  auto second = std::async(std::launch::async, [&] { return download(hit); });
  go.set_value();
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(media_.requests_of("/turns.mp4"), 1u);
  // Exactly one of the two did the download and the other reused the result; which one it was does
  // not matter.
  EXPECT_NE(a->cached, b->cached);
  EXPECT_EQ(credits().items.size(), 1u);
}

TEST_F(StockDownloadTest, MotionClipsMadeAtOnceNeverShareOrFollowATemporaryName) {
  media_.serve("/at-once.jpeg", FakeMediaHost::jpeg(320, 240), "image/jpeg");
  const auto hit =
      testing::pexels_photo("i5", FakeMediaHost::url("images.pexels.com", "/at-once.jpeg"));
  // A link at the name a motion clip's encode once shared leads out of the project.
  const fs::path outside = project().parent_path() / "outside.mp4";
  write(outside, "outside");
  fs::create_directories(project() / "broll");
  const fs::path planted = project() / "broll" / "pexels-i5-motion-1080x1920.part.mp4";
  // Encoding to this name would write through the link into outside.mp4, and deleting or renaming
  // over it would remove the link. Both are checked at the end.
  fs::create_symlink(outside, planted);

  // The first and third want the same clip and the second another size of it, so the calls compete
  // for the photo, for one clip name and for any temporary names they use.
  auto first = std::async(std::launch::async, [&] { return download(hit); });
  auto second = std::async(std::launch::async, [&] { return download(hit, {720, 1280}); });
  auto third = std::async(std::launch::async, [&] { return download(hit); });
  const auto a = first.get();
  const auto b = second.get();
  const auto c = third.get();
  // The message comes from the first call that failed, in the order a, b, c. It is only evaluated
  // when the assertion fails, so c.error() is read only if a and b succeeded and c did not.
  ASSERT_TRUE(a && b && c) << (a ? b ? c.error() : b.error() : a.error()).message;
  EXPECT_EQ(a->rel_path, "broll/pexels-i5-motion-1080x1920.mp4");
  EXPECT_EQ(b->rel_path, "broll/pexels-i5-motion-720x1280.mp4");
  for (const auto* made : {&*a, &*b}) {
    const auto info = media::probe_media(made->path, {});
    ASSERT_TRUE(info) << made->path;
    EXPECT_DOUBLE_EQ(info->duration, 8.0);
  }
  EXPECT_EQ(media_.requests_of("/at-once.jpeg"), 1u);
  EXPECT_EQ(read(outside), "outside");
  EXPECT_TRUE(fs::is_symlink(planted));
  // The planted link is expected in the list, since it is the test's own. Any other temporary name
  // left by the three encodes would make the comparison fail.
  EXPECT_EQ(names_in(project() / "broll"),
            (std::vector<std::string>{"credits.json", "pexels-i5-motion-1080x1920.mp4",
                                      "pexels-i5-motion-1080x1920.part.mp4",
                                      "pexels-i5-motion-720x1280.mp4", "pexels-i5.jpg"}));
}

// No fixture is needed: these functions work on values alone, with no server, project or ffmpeg
// run. The expected numbers are indexes into the list of files.
TEST(StockDownloadRules, RenditionChoice) {
  const auto hit_of = [](std::vector<VideoFile> files) {
    return testing::pexels_clip("1", std::move(files));
  };
  const auto at = [](int w, int h, std::optional<double> fps = std::nullopt) {
    return file("https://videos.pexels.com/" + std::to_string(w) + ".mp4",
                static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), fps);
  };
  // 1080 high is enough and 2160 is more than needed, so index 2 wins: the smallest file that
  // reaches the target.
  EXPECT_EQ(
      choose_rendition(hit_of({at(640, 360), at(1280, 720), at(1920, 1080), at(3840, 2160)}), 1080),
      2u);
  // At equal size 25 fps beats 50. When nothing separates the files, as on the next line, the
  // first one stays chosen.
  EXPECT_EQ(choose_rendition(hit_of({at(1920, 1080, 50), at(1920, 1080, 25)}), 1080), 1u);
  EXPECT_EQ(choose_rendition(hit_of({at(1920, 1080, 25), at(1920, 1080, 25)}), 1080), 0u);
  // With no file reaching 1080 the largest one is taken. A full tie here goes to the last file,
  // the reverse of the rule above, so the two branches must not be merged without care.
  EXPECT_EQ(choose_rendition(hit_of({at(640, 360), at(960, 540)}), 1080), 1u);
  EXPECT_EQ(choose_rendition(hit_of({at(960, 540, 30), at(960, 540, 30)}), 1080), 1u);
  // An unknown frame rate is preferred to 60 fps. Both orders are tried so that the tie rule,
  // which favours the last file here, cannot produce the result by itself.
  EXPECT_EQ(choose_rendition(hit_of({at(960, 540, 60), at(960, 540)}), 1080), 1u);
  EXPECT_EQ(choose_rendition(hit_of({at(960, 540), at(960, 540, 60)}), 1080), 0u);
  // Already 31.5 ranks behind 31; as a plain tie it would have won by being first.
  EXPECT_EQ(choose_rendition(hit_of({at(1920, 1080, 31.5), at(1920, 1080, 31)}), 1080), 1u);
  // A width of 0 means the size is unusable, so the file is passed over even though its height
  // meets the target.
  EXPECT_EQ(choose_rendition(hit_of({at(0, 1080), at(640, 360)}), 1080), 1u);
  EXPECT_EQ(choose_rendition(hit_of({at(640, 360), at(1920, 1080)}), 1), 0u);

  auto photo = testing::pexels_photo("i1", "https://images.pexels.com/a.jpg");
  photo.files = {file("https://images.pexels.com/a.png", 0, 0, {}, "image/png"),
                 file("https://images.pexels.com/b.jpg", 800, 600, {}, "image/jpeg")};
  EXPECT_EQ(choose_rendition(photo, 1080), 1u);
  EXPECT_EQ(photo_rel_name(photo), "broll/pexels-i1.png");

  // The extension follows the files on offer: .webm while that is all there is, .mp4 as soon as an
  // mp4 joins the list, even in second place.
  auto webm = hit_of({file("https://videos.pexels.com/a.webm", 1, 1, {}, "video/webm")});
  EXPECT_EQ(clip_rel_name(webm), "broll/pexels-1.webm");
  webm.files.push_back(at(2, 2));
  EXPECT_EQ(clip_rel_name(webm), "broll/pexels-1.mp4");
  auto upper = hit_of({});
  upper.id = "I77";
  // The id is put in lower case, but the name keeps the size as requested. The encoded side is
  // rounded separately: 1081 becomes 1080, and anything under 16 becomes 16.
  EXPECT_EQ(motion_clip_name(upper, 1081, 1921), "broll/pexels-i77-motion-1081x1921.mp4");
  EXPECT_EQ(motion_side(1081), 1080u);
  EXPECT_EQ(motion_side(15), 16u);
  EXPECT_EQ(motion_side(0), 16u);
  const auto args = motion_clip_args("/p/a.jpg", "/p/a.part.mp4", 1081, 15);
  const auto graph = std::find(args.begin(), args.end(), "-filter_complex") + 1;
  // For 1081x15 the frame is 1080x16 and the picture is sampled at twice that, 2160x32. The zoom
  // runs from 1 at frame 0 to 1.12 at frame 239, and 240 frames at 30 fps make 8 seconds. x and y
  // keep the view centred: at full zoom 2160/1.12 is about 1929 pixels wide, so x is about 116.
  EXPECT_EQ(*graph,
            "[0:v]scale=2160:32:force_original_aspect_ratio=increase,crop=2160:32,setsar=1,"
            "zoompan=z='1+0.12*(on/239)':x='min(max(0.5*iw-iw/zoom/2,0),iw-iw/zoom)':"
            "y='min(max(0.5*ih-ih/zoom/2,0),ih-ih/zoom)':d=240:s=1080x16:fps=30,setpts=N/30/TB," +
                media::bt709_yuv_filter() + "," + media::bt709_frame_tags() +
                ",fps=30,setsar=1,"
                "scale=out_color_matrix=bt709:out_range=tv:flags=accurate_rnd,format=yuv420p,"
                "setparams=range=tv:colorspace=bt709:color_primaries=bt709:color_trc=bt709[v]");
  // The output comes last on the command line, after the options that apply to it. The file:
  // prefix makes ffmpeg take the rest as a path, even if it contains a colon.
  EXPECT_EQ(args.back(), "file:/p/a.part.mp4");

  // Large clips: the sampled picture stops at a 3840-pixel side and the encoder gets fewer
  // threads, which is what bounds the memory of a 4K encode.
  struct Size {
    std::uint32_t width, height;
    const char* work;  // the sampled picture
    const char* threads;
  };
  // Sampling is at twice the output unless that takes the long side past 3840: 2560x1440 gets 1.5
  // times, 3840x2160 gets its own size. Outputs already beyond 3840 are sampled at their own size,
  // never shrunk. Threads follow the output and not the sampled picture: 1080x1920 and 2560x1440
  // sample equally many pixels, yet get 4 and 2.
  for (const auto& size :
       {Size{1080, 1920, "2160:3840", "4"}, Size{640, 360, "1280:720", "4"},
        Size{2560, 1440, "3840:2160", "2"}, Size{3840, 2160, "3840:2160", "1"},
        Size{7680, 4320, "7680:4320", "1"}, Size{1000, 5000, "1000:5000", "1"}}) {
    const auto large = motion_clip_args("/p/a.jpg", "/p/a.part.mp4", size.width, size.height);
    const std::string& chain = *(std::find(large.begin(), large.end(), "-filter_complex") + 1);
    const std::string work = size.work;
    EXPECT_TRUE(chain.starts_with("[0:v]scale=" + work +
                                  ":force_original_aspect_ratio=increase,"
                                  "crop=" +
                                  work + ",setsar=1,zoompan="))
        << chain;
    // The zoom must still deliver the requested size, whatever the sampling size was. These sides
    // are all even and above 16, so rounding leaves them as they are.
    EXPECT_NE(chain.find(fmt::format(":s={}x{}:", size.width, size.height)), std::string::npos)
        << chain;
    const auto threads = std::find(large.begin(), large.end(), "-threads");
    // Must stop the test here if the option is absent, because the next line reads the argument
    // after it.
    ASSERT_NE(threads, large.end());
    EXPECT_EQ(*(threads + 1), size.threads) << size.width << "x" << size.height;
  }
}

}  // namespace
}  // namespace zorvik::broll
