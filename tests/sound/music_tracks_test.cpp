// Track files: their names, the search for a copy on disk, and the download from the audio
// hosts (served by the media-host fake under their real names) with its checks and retries.
#include "sound/music_tracks.hpp"
#include "core/quiet_fs.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using fakes::FakeHttpsServer;
using fakes::FakeMediaHost;
using std::chrono::milliseconds;

// Every download goes into one library folder under the test's temp directory with the fixed stem
// "openverse-x", so a test can name the exact file it expects. The media host answers under a real
// host name, which lets the check on allowed hosts run as it would on a real link.
class TrackFiles : public testing::SoundTest {
 protected:
  fs::path folder() const { return temp() / "library"; }
  std::string link(const std::string& path) const {
    return FakeMediaHost::url("prod-1.storage.jamendo.com", path);
  }
  core::Result<fs::path> download(const std::string& url) {
    // Cleared per call, so waits_ holds the pauses of the latest download alone and can be
    // compared case by case.
    waits_.clear();
    const auto context = job();
    // The wait callback notes the pause and returns at once, so the retries cost no real time. The
    // context is a named local because the download keeps using its cancel flag and the address of
    // its progress until it returns.
    return download_track(url, folder(), "openverse-x", context.cancel, &context.progress,
                          [this](milliseconds wait) { waits_.push_back(wait); });
  }
  std::vector<milliseconds> waits_;
};

TEST_F(TrackFiles, StemsAndCopiesOnDisk) {
  // An upper-case UUID gives a lower-case stem, so both spellings lead to the same file.
  EXPECT_EQ(openverse_file_stem("0D5C7A1E-1234-4ABC-9DEF-0123456789AB"),
            "openverse-0d5c7a1e-1234-4abc-9def-0123456789ab");
  const auto refused = openverse_file_stem("not a uuid");
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "invalid_request");
  EXPECT_EQ(refused.error().message, "รหัสเพลงไม่ถูกต้อง");

  EXPECT_FALSE(find_cached_track(folder(), "openverse-x"));
  write(folder() / "openverse-x.mp3", "ID3\x04\0");  // five bytes: too short
  write(folder() / "openverse-x.ogg", FakeMediaHost::tone("ogg", 0.2));
  EXPECT_EQ(find_cached_track(folder(), "openverse-x"), folder() / "openverse-x.ogg");
  // Now both files hold usable audio and the .mp3 name wins over .ogg. The search wants
  // recognisable audio, but does not ask that the bytes agree with the extension.
  write(folder() / "openverse-x.mp3", FakeMediaHost::tone("ogg", 0.2));  // Ogg under .mp3
  EXPECT_EQ(find_cached_track(folder(), "openverse-x"), folder() / "openverse-x.mp3");
}

TEST_F(TrackFiles, TheFileIsNamedByItsOwnType) {
  const std::string& mp3 = FakeMediaHost::tone("mp3", 0.3);
  // The link says .ogg and the content type says nothing about audio, so the .mp3 name expected
  // below can come from the bytes alone.
  media_.serve("/t/1.ogg", mp3, "application/octet-stream");
  const auto track = download(link("/t/1.ogg"));
  ASSERT_TRUE(track) << track.error().message;
  EXPECT_EQ(*track, folder() / "openverse-x.mp3");
  EXPECT_EQ(read(*track), mp3);
  EXPECT_EQ(names_in(folder()), std::vector<std::string>{"openverse-x.mp3"});
  ASSERT_FALSE(reports().empty());
  EXPECT_EQ(reports().back().phase, "download");
  // The download's last report stays at 95, not 100, even though the track is complete.
  EXPECT_EQ(reports().back().pct, 95);

  // The content type is compared without regard to case, and what follows the semicolon is
  // ignored.
  media_.serve("/t/2.mp3", mp3, "Audio/MPEG; charset=binary");
  EXPECT_TRUE(download(link("/t/2.mp3")));
}

TEST_F(TrackFiles, RefusalsAndRetries) {
  const std::string& mp3 = FakeMediaHost::tone("mp3", 0.3);
  media_.serve("/page.html", "<html></html>", "text/html; charset=utf-8");
  // Announces one byte over the 120,000,000 limit and sends no body, so the refusal has to come
  // from the announced length.
  media_.server().get("/huge.mp3", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.set_content_provider(
        120'000'001, "audio/mpeg",
        [](std::size_t, std::size_t, fakes::FakeDataSink&) { return false; });
  });
  media_.server().get("/short.mp3", FakeHttpsServer::short_body(std::string(900, 'x'), 1000));
  // The replies are given in order: the first request gets the 503, the second the track.
  media_.script("/busy.mp3", {FakeHttpsServer::reply(503, "busy"),
                              FakeHttpsServer::reply(200, mp3, "audio/mpeg")});
  // The content type passes here, so this case reaches the check of the bytes themselves. That
  // refusal carries no detail, while a wrong content type is quoted in its detail.
  media_.serve("/text.mp3", "just some text, not audio", "audio/mpeg");
  media_.server().get("/forbidden.mp3", FakeHttpsServer::reply(403, "no"));
  media_.server().get("/gone.mp3", FakeHttpsServer::reply(410, "gone"));
  // The 30 seconds from Retry-After end up in the message for the user. The download does not wait
  // them out itself, as the case expects no waits.
  media_.server().get("/limited.mp3", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.status = 429;
    response.set_header("Retry-After", "30");
    response.set_content("slow", "text/plain");
  });
  media_.server().get("/away.mp3", FakeHttpsServer::redirect(
                                       FakeMediaHost::url(FakeMediaHost::kElsewhere, "/a.mp3")));

  const struct {
    std::string url;
    const char* code;
    std::string message;
    std::optional<std::string> detail;
    // Left empty for a refusal that is final: no wait means no second attempt.
    std::vector<milliseconds> waits = {};
  } cases[] = {
      {link("/page.html"), "bad_media", "ต้นทางไม่ได้ส่งไฟล์เสียงมา ลองเลือกเพลงอื่น",
       "text/html; charset=utf-8"},
      {link("/huge.mp3"), "too_large", "ไฟล์เพลงใหญ่เกินกำหนด (สูงสุด 120 MB) ลองเลือกเพลงอื่น",
       "120000001 bytes"},
      {link("/short.mp3"),
       "download_incomplete",
       "ดาวน์โหลดเพลงยังไม่ครบ ลองใหม่อีกครั้ง",
       "900/1000 bytes",
       {milliseconds(500), milliseconds(1000)}},
      {link("/text.mp3"), "bad_media", "ไฟล์ที่ได้มาไม่ใช่ไฟล์เสียงที่ใช้ได้ ลองเลือกเพลงอื่น", std::nullopt},
      {link("/forbidden.mp3"), "download_failed",
       "ดาวน์โหลดเพลงไม่สำเร็จ เซิร์ฟเวอร์ตอบกลับผิดปกติ ลองใหม่อีกครั้ง", "HTTP 403"},
      {link("/gone.mp3"), "not_found", "ไฟล์เพลงนี้ไม่มีที่ต้นทางแล้ว ลองเลือกเพลงอื่น", "HTTP 410"},
      {link("/limited.mp3"), "rate_limited", "ค้นหาใน Openverse ถี่เกินไป รอประมาณ 30 วินาที แล้วลองใหม่",
       "HTTP 429"},
      {link("/away.mp3"), "invalid_request", "ลิงก์เพลงไม่ได้มาจากแหล่งที่รองรับ",
       FakeMediaHost::url(FakeMediaHost::kElsewhere, "/a.mp3")},
      {"https://example.com/a.mp3", "invalid_request", "ลิงก์เพลงไม่ได้มาจากแหล่งที่รองรับ", std::nullopt},
      {"http://prod-1.storage.jamendo.com/a.mp3", "invalid_request", "ลิงก์เพลงไม่ได้มาจากแหล่งที่รองรับ",
       std::nullopt},
  };
  // The cases share one folder, so a file left by one of them would also show up in those after
  // it.
  for (const auto& c : cases) {
    const auto failed = download(c.url);
    ASSERT_FALSE(failed) << c.url;
    EXPECT_STREQ(failed.error().code, c.code) << c.url;
    EXPECT_EQ(failed.error().message, c.message) << c.url;
    EXPECT_EQ(failed.error().detail, c.detail) << c.url;
    EXPECT_EQ(waits_, c.waits) << c.url;
    // Nothing is left behind: no track, no part file.
    EXPECT_TRUE(!fs::exists(folder()) || names_in(folder()).empty()) << c.url;
  }
  // The first attempt and two retries, matching the waits of 500 and 1000 ms in the table.
  EXPECT_EQ(media_.requests_of("/short.mp3"), 3u);
  EXPECT_EQ(media_.requests_of("/forbidden.mp3"), 1u);
  // The redirect's target is checked before it is followed: the other host never sees a request.
  EXPECT_EQ(media_.requests_of("/elsewhere.mp3") + media_.requests_of("/a.mp3"), 0u);

  // A server error is tried again.
  const auto retried = download(link("/busy.mp3"));
  ASSERT_TRUE(retried);
  // One 503 costs one wait of 500 ms, and the second reply succeeds.
  EXPECT_EQ(waits_, std::vector<milliseconds>{milliseconds(500)});
}

TEST_F(TrackFiles, ACancelDuringTheBodyLeavesNoPartFile) {
  const std::string& mp3 = FakeMediaHost::tone("mp3", 0.3);
  media_.server().get(
      "/slow.mp3", [this, &mp3](const fakes::FakeRequest&, fakes::FakeResponse& response) {
        response.set_chunked_content_provider(
            "audio/mpeg", [this, &mp3](std::size_t offset, fakes::FakeDataSink& sink) {
              // The first call sends 64 bytes and then cancels, which places the cancel inside the
              // body and not before the request. job() hands out the flag of this same cancel_, so
              // the download sees it.
              if (offset == 0) {
                sink.write(mp3.data(), 64);
                cancel_.set();
                return true;
              }
              // The body never completes, so the download can end only by noticing the cancel. The
              // hold is let go by release_held() at the end of the test.
              media_.server().hold();
              return false;
            });
      });
  const auto cancelled = download(link("/slow.mp3"));
  ASSERT_FALSE(cancelled);
  EXPECT_STREQ(cancelled.error().code, "cancelled");
  EXPECT_EQ(cancelled.error().message, "ยกเลิกงานแล้ว");
  EXPECT_TRUE(names_in(folder()).empty());
  media_.server().release_held();
}

}  // namespace
}  // namespace zorvik::sound
