// Previews fetched into a cache folder from the media hosts: reuse, refresh, size caps, the
// retry rule, redirects held to the hit's domains, one fetch of a file at a time, and the
// command's folder choice.
#include "broll/preview.hpp"
#include "broll/broll_test_support.hpp"
#include "core/download.hpp"
#include "core/scoped_temp_folder.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <future>
#include <thread>

namespace zorvik::broll {
namespace {

namespace fs = std::filesystem;
using fakes::FakeHttpsServer;
using fakes::FakeMediaHost;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so the id counter and the recorded waits start
// afresh. Within one test the waits pile up over all fetches, and a test that compares them twice
// has to clear them between.
class PreviewTest : public testing::BrollTest {
 protected:
  // A hit of its own id unless one is given, so fetches of different links never share a file.
  BrollResult hit(std::string thumb, std::string preview = "", std::string id = "") {
    BrollResult result = testing::pexels_clip("123", {});
    // The cache file is named after the id, so a repeated id would find the earlier file and send
    // no request. Generated ids run I1001, I1002 and so on; tests that check a path pass their
    // own.
    result.id = id.empty() ? "I" + std::to_string(1000 + ++hits_) : id;
    result.thumb_url = std::move(thumb);
    result.preview_url = std::move(preview);
    return result;
  }
  core::Result<fs::path> fetch(const BrollResult& result, std::string_view kind,
                               bool refresh = false) {
    // The wait callback records each pause instead of sleeping, so the retry delays can be
    // compared exactly and cost no time.
    return fetch_broll_preview(folder(), result, kind, refresh,
                               [this](std::chrono::milliseconds wait) { waits_.push_back(wait); });
  }

  fs::path folder() const { return temp() / "cache" / "previews"; }

  int hits_ = 0;
  std::vector<std::chrono::milliseconds> waits_;
};

TEST_F(PreviewTest, FetchesOnceThenReusesUntilRefreshedOrSpoilt) {
  media_.serve("/thumb.jpg", FakeMediaHost::jpeg(32, 24), "image/jpeg");
  const auto result = hit(FakeMediaHost::url("images.pexels.com", "/thumb.jpg"), "", "I123");
  const auto first = fetch(result, "thumb");
  ASSERT_TRUE(first) << first.error().message;
  // The name is made of provider, lowercased id and kind: I123 becomes pexels-i123-thumb.jpg.
  EXPECT_EQ(*first, folder() / "pexels-i123-thumb.jpg");
  EXPECT_EQ(read(*first), FakeMediaHost::jpeg(32, 24));
  EXPECT_EQ(fetch(result, "thumb"), first);
  EXPECT_EQ(media_.requests_of("/thumb.jpg"), 1u);

  // The refresh flag fetches again even though the cached file is good, and the result lands on
  // the same path.
  EXPECT_EQ(fetch(result, "thumb", true), first);
  EXPECT_EQ(media_.requests_of("/thumb.jpg"), 2u);

  // A cached file is reused only if its content still looks like the wanted media. The HTML text
  // fails that check, so the third request replaces it without a refresh flag.
  write(*first, "<html>error page</html>");
  EXPECT_EQ(fetch(result, "thumb"), first);
  EXPECT_EQ(media_.requests_of("/thumb.jpg"), 3u);
  EXPECT_EQ(read(*first), FakeMediaHost::jpeg(32, 24));
  EXPECT_EQ(names_in(folder()), std::vector<std::string>{"pexels-i123-thumb.jpg"});
}

TEST_F(PreviewTest, KindsNamesAndMediaChecks) {
  // Both spellings are served, since the request path keeps its case while the extension check
  // ignores it.
  media_.serve("/clip.WEBM", FakeMediaHost::webm(32, 24), "video/webm");
  media_.serve("/clip.webm", FakeMediaHost::webm(32, 24), "video/webm");
  media_.serve("/page.png", FakeMediaHost::png(16, 16), "image/png");
  const auto webm =
      fetch(hit("", FakeMediaHost::url("videos.pexels.com", "/clip.WEBM"), "I123"), "video");
  ASSERT_TRUE(webm) << webm.error().message;
  EXPECT_EQ(webm->filename(), "pexels-i123-preview.webm");
  // The extension comes from how the link ends, not from the content: with "?size=small" behind
  // it, .webm is not recognised and the name falls back to .mp4, although the bytes are WebM.
  const auto queried = fetch(
      hit("", FakeMediaHost::url("videos.pexels.com", "/clip.webm?size=small"), "I123"), "video");
  ASSERT_TRUE(queried);
  EXPECT_EQ(queried->filename(), "pexels-i123-preview.mp4");
  EXPECT_TRUE(fetch(hit(FakeMediaHost::url("images.pexels.com", "/page.png")), "thumb"));

  // A WebM file is a video, not a picture: three attempts, then bad_media, and no file kept.
  const auto not_a_picture =
      fetch(hit(FakeMediaHost::url("images.pexels.com", "/clip.webm"), "", "I123"), "thumb");
  ASSERT_FALSE(not_a_picture);
  EXPECT_STREQ(not_a_picture.error().code, "bad_media");
  EXPECT_EQ(not_a_picture.error().message, "ไฟล์ตัวอย่างที่ได้มาไม่ใช่รูป/วิดีโอ");
  EXPECT_FALSE(fs::exists(folder() / "pexels-i123-thumb.jpg"));
  // Three attempts have two pauses between them, the second twice the first, and none after the
  // last.
  EXPECT_EQ(waits_, (std::vector{400ms, 800ms}));

  // The count is taken here so the check after the loop can prove that no refusal sent a request.
  const auto before = media_.requests().size();
  // Each row has one fault. "Thumb" shows that kinds are matched by case, the second row has no
  // preview link, and the pixabay host is a media host but not one of a pexels hit.
  const struct {
    BrollResult result;
    std::string kind;
    std::string message;
  } refusals[] = {
      {hit("https://images.pexels.com/t.jpg"), "Thumb", "kind ต้องเป็น thumb หรือ video"},
      {hit("https://images.pexels.com/t.jpg"), "video", "ภาพนิ่งไม่มีตัวอย่างวิดีโอ"},
      {hit(""), "thumb", "ลิงก์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("http://images.pexels.com/t.jpg"), "thumb", "ลิงก์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("https://cdn.pixabay.com/t.jpg"), "thumb", "ลิงก์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ"},
  };
  for (const auto& c : refusals) {
    const auto refused = fetch(c.result, c.kind);
    ASSERT_FALSE(refused) << c.kind;
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, c.message);
  }
  EXPECT_EQ(media_.requests().size(), before);
}

TEST_F(PreviewTest, ServerFailuresAreRetriedByTheirKind) {
  const std::string jpeg = FakeMediaHost::jpeg(32, 24);
  // Replies are used up in order, so the third attempt gets the picture. Both 503 answers cost a
  // pause, 400 ms and then 800 ms.
  media_.script("/busy.jpg",
                {FakeHttpsServer::reply(503, "busy"), FakeHttpsServer::reply(503, "busy"),
                 FakeHttpsServer::reply(200, jpeg, "image/jpeg")});
  EXPECT_TRUE(fetch(hit(FakeMediaHost::url("images.pexels.com", "/busy.jpg")), "thumb"));
  EXPECT_EQ(waits_, (std::vector{400ms, 800ms}));
  EXPECT_EQ(media_.requests_of("/busy.jpg"), 3u);

  // Without this the two pauses from the busy file would still be there and the empty check below
  // would fail.
  waits_.clear();
  // A 404 is final: no pause is recorded, and the status goes into the detail.
  media_.script("/gone.jpg", {FakeHttpsServer::reply(404, "gone")});
  const auto gone = fetch(hit(FakeMediaHost::url("images.pexels.com", "/gone.jpg")), "thumb");
  ASSERT_FALSE(gone);
  EXPECT_STREQ(gone.error().code, "download_failed");
  EXPECT_EQ(gone.error().detail, "HTTP 404");
  EXPECT_TRUE(waits_.empty());

  // One scripted reply answers all three requests, so the last one repeats. A 429 is retried like
  // a 503, unlike the 404.
  media_.script("/limited.jpg", {FakeHttpsServer::reply(429, "slow down")});
  EXPECT_EQ(
      fetch(hit(FakeMediaHost::url("images.pexels.com", "/limited.jpg")), "thumb").error().detail,
      "HTTP 429");
  EXPECT_EQ(media_.requests_of("/limited.jpg"), 3u);

  // The reply declares the full length but carries only 10 bytes. The fetch has to compare the
  // two, name both in the detail, and remove its part file.
  media_.script("/short.jpg", {FakeHttpsServer::short_body(jpeg.substr(0, 10), jpeg.size())});
  const auto cut =
      fetch(hit(FakeMediaHost::url("images.pexels.com", "/short.jpg"), "", "I123"), "thumb");
  EXPECT_STREQ(cut.error().code, "download_incomplete");
  EXPECT_EQ(cut.error().detail, fmt::format("10/{} bytes", jpeg.size()));
  EXPECT_FALSE(fs::exists(core::part_path(folder() / "pexels-i123-thumb.jpg")));
}

// A host that sends a byte now and then (200 bytes, one every 50 ms: ten seconds at least) is cut
// off by the fetch's deadline, its attempts included, and leaves no file or part file.
TEST_F(PreviewTest, ATrickleEndsAtTheDeadline) {
  std::vector<std::string> bytes;
  for (const char c : FakeMediaHost::jpeg(32, 24).substr(0, 200)) {
    // Every byte becomes a piece of its own, because the server pauses between pieces.
    bytes.emplace_back(1, c);
  }
  media_.script("/slow.jpg", {media_.server().paced(bytes, 50ms)});
  // Called directly because the fixture's helper takes no deadline. One second is far below the
  // ten the whole reply needs, so the fetch has to stop in the middle of a body that is still
  // arriving.
  const auto slow = fetch_broll_preview(
      folder(), hit(FakeMediaHost::url("images.pexels.com", "/slow.jpg"), "", "I123"), "thumb",
      false, [this](std::chrono::milliseconds wait) { waits_.push_back(wait); }, 1s);
  ASSERT_FALSE(slow);
  EXPECT_STREQ(slow.error().code, "timeout");
  EXPECT_EQ(media_.requests_of("/slow.jpg"), 1u) << "the deadline covers every attempt";
  EXPECT_FALSE(fs::exists(folder() / "pexels-i123-thumb.jpg"));
  EXPECT_FALSE(fs::exists(core::part_path(folder() / "pexels-i123-thumb.jpg")));
}

TEST_F(PreviewTest, SizeCapsStopBeforeOrWhileWriting) {
  // One byte over the cap. The detail "3000001 bytes" shows that 3 MB means 3,000,000 bytes and
  // not 3 x 1024 x 1024.
  media_.serve("/huge.jpg", std::string(kThumbMaxBytes + 1, 'x'), "image/jpeg");
  const auto declared =
      fetch(hit(FakeMediaHost::url("images.pexels.com", "/huge.jpg"), "", "I123"), "thumb");
  ASSERT_FALSE(declared);
  EXPECT_STREQ(declared.error().code, "too_large");
  EXPECT_EQ(declared.error().message, "ไฟล์ใหญ่เกินกำหนด (สูงสุด 3 MB)");
  EXPECT_EQ(declared.error().detail, "3000001 bytes");

  // No declared length: the running total stops it.
  std::vector<std::string> pieces(4, std::string(1'000'000, 'y'));
  media_.server().get("/endless.jpg", media_.server().paced(pieces, 0ms));
  const auto streamed =
      fetch(hit(FakeMediaHost::url("images.pexels.com", "/endless.jpg"), "", "I123"), "thumb");
  ASSERT_FALSE(streamed);
  EXPECT_STREQ(streamed.error().code, "too_large");
  EXPECT_FALSE(fs::exists(folder() / "pexels-i123-thumb.jpg"));
  EXPECT_FALSE(fs::exists(core::part_path(folder() / "pexels-i123-thumb.jpg")));
}

TEST_F(PreviewTest, RedirectsStayOnTheHitsDomains) {
  const std::string jpeg = FakeMediaHost::jpeg(32, 24);
  media_.serve("/real.jpg", jpeg, "image/jpeg");
  // The target is another host of the same provider, so this hop is followed. The next two are
  // refused: one leaves the provider's domains, the other stays on the same host but drops to
  // plain http.
  media_.server().get(
      "/hop.jpg", FakeHttpsServer::redirect(FakeMediaHost::url("videos.pexels.com", "/real.jpg")));
  media_.server().get("/away.jpg", FakeHttpsServer::redirect(
                                       FakeMediaHost::url(FakeMediaHost::kElsewhere, "/real.jpg")));
  media_.server().get("/plain.jpg", FakeHttpsServer::redirect("http://images.pexels.com/real.jpg"));
  EXPECT_TRUE(fetch(hit(FakeMediaHost::url("images.pexels.com", "/hop.jpg")), "thumb"));
  for (const char* path : {"/away.jpg", "/plain.jpg"}) {
    const auto refused = fetch(hit(FakeMediaHost::url("images.pexels.com", path)), "thumb", true);
    ASSERT_FALSE(refused) << path;
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "ลิงก์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ");
    EXPECT_TRUE(refused.error().detail);
  }
  // An error alone would not show when the hop was stopped. The request log proves that the
  // foreign host was never asked.
  for (const auto& request : media_.requests()) {
    EXPECT_NE(request.host, FakeMediaHost::kElsewhere);
  }
}

TEST_F(PreviewTest, TwoFetchesOfOneFileMakeOneRequest) {
  const std::string jpeg = FakeMediaHost::jpeg(32, 24);
  // The handler signals the first promise when a request arrives and then blocks on the second,
  // which keeps the first fetch in flight for as long as the test wants.
  std::promise<void> arrived;
  std::promise<void> go;
  // A shared future can be copied into the handler, which is itself copied when stored; a plain
  // future can only be moved.
  auto go_now = go.get_future().share();
  media_.server().get("/slow.jpg",
                      [&, go_now](const fakes::FakeRequest&, fakes::FakeResponse& response) {
                        // A promise can be set only once, so a second request would throw here as
                        // well as fail the count at the end.
                        arrived.set_value();
                        go_now.wait();
                        response.set_content(jpeg, "image/jpeg");
                      });
  const auto result = hit(FakeMediaHost::url("images.pexels.com", "/slow.jpg"));
  auto first = std::async(std::launch::async, [&] { return fetch(result, "thumb"); });
  // The second fetch may start only after the first has reached the server, otherwise either could
  // be the one that sends the request.
  arrived.get_future().wait();
  auto second = std::async(std::launch::async, [&] { return fetch(result, "thumb"); });
  // The second fetch may now find the first still running or already finished. Both paths must
  // give the same file without another request.
  go.set_value();
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(media_.requests_of("/slow.jpg"), 1u);
}

TEST_F(PreviewTest, TheCommandChoosesItsFolderAfterCheckingTheHit) {
  media_.serve("/t.jpg", FakeMediaHost::jpeg(32, 24), "image/jpeg");
  const auto result = hit(FakeMediaHost::url("images.pexels.com", "/t.jpg"), "", "i123");
  // A folder of nothing but spaces counts as none given, so the preview goes to the application's
  // cache folder, which lies under the test's temp folder here.
  const auto cached = broll_preview(result, "thumb", false, "   ");
  ASSERT_TRUE(cached) << cached.error().message;
  EXPECT_EQ(fs::path(*cached),
            temp() / "cache" / "com.velquorin.zorvik" / "broll-preview" / "pexels-i123-thumb.jpg");
  // With a project folder the file goes inside the project. The cached copy from the call above
  // does not count, as reuse looks only in the chosen folder.
  const auto in_project = broll_preview(result, "thumb", false, project().string());
  ASSERT_TRUE(in_project);
  EXPECT_EQ(fs::path(*in_project), project() / "broll" / "preview" / "pexels-i123-thumb.jpg");

  EXPECT_EQ(broll_preview(result, "thumb", false, "relative/p1").error().message,
            "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม");
  auto unknown = result;
  // This call has three faults: unknown provider, wrong kind and relative folder. The provider's
  // message comes back, so the hit is checked before the other two.
  unknown.provider = "Pexels";
  EXPECT_EQ(broll_preview(unknown, "Thumb", false, "relative").error().message,
            "ไม่รู้จักแหล่งวิดีโอ Pexels");
}

// Both refusals use a valid absolute project folder, so only the kind can stop them. That check
// has to come before any folder is created, or a refused call would leave an empty broll folder
// behind.
TEST_F(PreviewTest, ARefusedKindLeavesNoFolderInTheProject) {
  auto result = hit(FakeMediaHost::url("images.pexels.com", "/t.jpg"), "", "i123");
  const auto bad_kind = broll_preview(result, "Thumb", false, project().string());
  ASSERT_FALSE(bad_kind);
  EXPECT_EQ(bad_kind.error().message, "kind ต้องเป็น thumb หรือ video");
  result.preview_url.clear();
  const auto no_preview = broll_preview(result, "video", false, project().string());
  ASSERT_FALSE(no_preview);
  EXPECT_EQ(no_preview.error().message, "ภาพนิ่งไม่มีตัวอย่างวิดีโอ");
  EXPECT_FALSE(fs::exists(project() / "broll"));
  EXPECT_EQ(media_.requests_of("/t.jpg"), 0u);
}

TEST(PreviewHelpers, MediaHeads) {
  zorvik::testing::ScopedTempFolder temp;
  // Every row but the last is 12 bytes long. RIFF alone is not enough, as WAVE in place of WEBP is
  // refused; an ftyp box passes as picture and as video; the last row has a JPEG's first three
  // bytes and nothing more, and matches neither.
  const struct {
    std::string bytes;
    bool thumb;
    bool video;
  } cases[] = {
      {std::string("\xFF\xD8\xFF") + std::string(9, 'x'), true, false},
      {std::string("\x89PNG\r\n\x1a\n") + std::string(4, 'x'), true, false},
      {"RIFF1234WEBP", true, false},
      {"RIFF1234WAVE", false, false},
      {"0000ftypisom", true, true},
      {std::string("\x1A\x45\xDF\xA3") + std::string(8, 'x'), false, true},
      {"\xFF\xD8\xFF", false, false},
  };
  for (const auto& c : cases) {
    const auto file = temp.path() / "head";
    zorvik::testing::StoreTest::write(file, c.bytes);
    EXPECT_EQ(media_head_matches(file, "thumb"), c.thumb) << c.bytes;
    EXPECT_EQ(media_head_matches(file, "video"), c.video) << c.bytes;
  }
  // A file that cannot be opened is a plain "no", so a caller needs no separate check that it
  // exists.
  EXPECT_FALSE(media_head_matches(temp.path() / "missing", "thumb"));
  // A named pipe in the file's place answers "no" at once: nothing ever writes to it, so a
  // blocking open would hang here.
  const auto pipe = temp.path() / "pipe.jpg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(media_head_matches(pipe, "thumb"));
  EXPECT_FALSE(media_head_matches(pipe, "video"));
}

}  // namespace
}  // namespace zorvik::broll
