// Posting: the checks before a job starts, YouTube's resumable upload with its recoveries,
// TikTok's chunked upload and publish wait, and what a job shows when it has ended.
#include "social/posts.hpp"
#include "core/test_points.hpp"
#include "social/client/social_http.hpp"
#include "social/post_runner.hpp"
#include "social/tiktok/publish_status.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace zorvik::social {
namespace {

using nlohmann::json;
using Fault = fakes::FakeSocial::ChunkFault;

// The 64-bit type keeps byte counts such as 20 * kMiB in the same type as sizes and offsets. That
// product is 20971520, the total seen in the Content-Range headers below.
constexpr std::uint64_t kMiB = 1024 * 1024;

// Jobs run through run_job finish before it returns, so a test can read the job and the fake's
// request log straight afterwards with no join or lock. Only the test of social_post_start has to
// poll for the end.
class PostsTest : public SocialTest {
 protected:
  // Builds the smallest request that both platforms accept; a test then changes the one field it
  // is about. The privacy level has to fit the platform, as the two sets of names are not
  // interchangeable: YouTube refuses "PUBLIC_TO_EVERYONE" with social_privacy.
  PostRequest request_for(SocialPlatform platform, const std::string& connection,
                          const std::filesystem::path& file) {
    PostRequest request;
    request.connection_id = connection;
    request.platform = platform;
    request.file_path = file.string();
    request.title = "คลิปทดสอบ";
    request.privacy = platform == SocialPlatform::youtube ? "unlisted" : "PUBLIC_TO_EVERYONE";
    return request;
  }

  // Runs the posting job to its end on this thread.
  std::shared_ptr<PostJob> run_job(PostRequest request, bool cancelled = false) {
    auto file = check_post_file(request.file_path);
    EXPECT_TRUE(file) << (file ? "" : file.error().message);
    auto job = std::make_shared<PostJob>();
    job->id = "post-test";
    job->total = file->size;
    // Setting the flag before the job runs makes the outcome independent of timing: the job finds
    // itself cancelled and ends in that state without a second thread.
    if (cancelled) {
      job->cancel.set();
    }
    // The job reads from the file that check_post_file handed over and writes its outcome into the
    // shared `job`, which is why the pointer returned below shows the final state.
    social_upload_job(UploadJob{std::move(request), file->file, file->size, client_, job});
    return job;
  }

  static std::string read_all(const std::filesystem::path& path) { return read(path); }
};

// Covers both ways to learn the next offset. A 308 carries it in the answer, so the next chunk
// follows at once; a 503 says nothing about what was kept, so a status query has to come before
// the next chunk.
TEST_F(PostsTest, AYouTubeUploadSurvivesServerTroubleAndResumesWhereYouTubeSaysItStands) {
  const auto clip = make_clip(20 * kMiB);
  const std::string id = connect_directly(SocialPlatform::youtube);
  // The second number is how much of the chunk the fake keeps. The first chunk leaves 5 MiB, the
  // second adds 3 MiB and so reaches 8 MiB, and the third adds nothing. Status queries use up none
  // of these faults; only chunks do.
  fake_.add_youtube_chunk_faults({{308, 5 * kMiB}, {503, 3 * kMiB}, {503, 0}});
  auto request = request_for(SocialPlatform::youtube, id, clip);
  // Angle brackets do not reach YouTube as they are: the metadata check below expects them
  // replaced by the similar signs ‹ and ›.
  request.description = "a<b>";
  request.notify_subscribers = false;
  const auto job = run_job(request);

  ASSERT_EQ(job->state, "done") << (job->error ? job->error->message : "");
  EXPECT_EQ(job->sent, 20 * kMiB);
  // For YouTube the remote id and the post id are the same video id, and the link is built from
  // it. TikTok keeps the two apart.
  EXPECT_EQ(job->result, (PostResult{.remote_id = "dQw4w9WgXcQ",
                                     .post_id = "dQw4w9WgXcQ",
                                     .url = "https://www.youtube.com/shorts/dQw4w9WgXcQ",
                                     .state = "published",
                                     .privacy = "unlisted"}));
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing 20 MiB of video into the test log,
  // which EXPECT_EQ would try to do.
  EXPECT_TRUE(fake_.youtube_received() == read_all(clip));
  EXPECT_EQ(fake_.youtube_metadata()["snippet"]["description"], "a‹b›");

  const auto session = fake_.server().requests();
  std::vector<std::string> ranges;
  for (const auto& sent : session) {
    if (sent.method == "PUT") {
      ranges.push_back(sent.header("content-range"));
      EXPECT_TRUE(sent.header("authorization").starts_with("Bearer ya29.access"));
    }
    // The session request and the chunks share a path, so the method tells them apart. The session
    // announces the full size and type up front, before any byte of the clip is sent.
    if (sent.method == "POST" && sent.path == "/upload/youtube/v3/videos") {
      EXPECT_TRUE(sent.query.ends_with("notifySubscribers=false")) << sent.query;
      EXPECT_EQ(sent.header("x-upload-content-length"), std::to_string(20 * kMiB));
      EXPECT_EQ(sent.header("x-upload-content-type"), "video/mp4");
    }
  }
  // Both ends of a range are inclusive, so 0-8388607 is exactly 8 MiB. Chunks start wherever
  // YouTube stands, not on multiples of 8 MiB: the second runs from 5242880 for a full 8 MiB. The
  // last holds the 4 MiB left over, and "*" in place of a range marks a status query.
  EXPECT_EQ(ranges, (std::vector<std::string>{
                        "bytes 0-8388607/20971520",         // 308 for its first 5 MiB
                        "bytes 5242880-13631487/20971520",  // 503 after 3 MiB more
                        "bytes */20971520",                 // 8 MiB there
                        "bytes 8388608-16777215/20971520",  // 503
                        "bytes */20971520",
                        "bytes 8388608-16777215/20971520",
                        "bytes 16777216-20971519/20971520",
                    }));
}

// A 308 that confirms more than the file holds counts the whole file as sent, no more; the
// status query then tells where the upload stands, and it resumes there.
TEST_F(PostsTest, AYouTubeRangePastTheEndIsHeldToTheFileAndTheStatusSaysWhereToResume) {
  const auto clip = make_clip(20 * kMiB);
  const std::string id = connect_directly(SocialPlatform::youtube);
  // The third field replaces the Range the fake would have answered with, so the answer and what
  // the fake really holds disagree: it keeps 8 MiB but claims about 100 GB.
  fake_.add_youtube_chunk_faults({{308, 8 * kMiB, "bytes=0-99999999999"}});
  const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));

  ASSERT_EQ(job->state, "done") << (job->error ? job->error->message : "");
  EXPECT_EQ(job->sent, 20 * kMiB);
  EXPECT_TRUE(fake_.youtube_received() == read_all(clip));
  std::vector<std::string> ranges;
  for (const auto& sent : fake_.server().requests()) {
    if (sent.method == "PUT") {
      ranges.push_back(sent.header("content-range"));
    }
  }
  // Held to the file size, the claimed offset leaves no chunk to send although the upload has not
  // been reported complete. Only the status query can settle that, and its 8 MiB overrides the
  // claim, so the upload moves back to 8388608.
  EXPECT_EQ(ranges, (std::vector<std::string>{
                        "bytes 0-8388607/20971520",  // answered "bytes=0-99999999999"
                        "bytes */20971520",          // 8 MiB there
                        "bytes 8388608-16777215/20971520",
                        "bytes 16777216-20971519/20971520",
                    }));
}

// A server that confirms the end after every status query that names a point below it ends the
// job, in a bounded number of requests.
TEST_F(PostsTest, AYouTubeServerThatKeepsConfirmingPastTheEndEndsTheUpload) {
  const auto clip = make_clip(1000);
  const std::string id = connect_directly(SocialPlatform::youtube);
  // Ten faults are more than the job uses up, so it is the job's own limit that ends the upload
  // and not the fake returning to normal answers.
  fake_.add_youtube_chunk_faults(std::vector<Fault>(10, Fault{308, 0, "bytes=0-5000"}));
  const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));
  EXPECT_EQ(job->state, "failed");
  EXPECT_EQ(job->error->message, "YouTube ตอบกลับผิดปกติ (รหัส 308)");
  // Checks the upper bound only: a claim of 5001 confirmed bytes must not show as more progress
  // than the 1000-byte file has.
  EXPECT_LE(job->sent, 1000U);
  // The session, then six chunks each followed by its status query.
  EXPECT_EQ(fake_.requests_to("/upload/youtube/v3/videos").size(), 1U + 6 * 2);
}

TEST_F(PostsTest, SixFailedChunksInARowEndTheYouTubeUpload) {
  const auto clip = make_clip(1000);
  const std::string id = connect_directly(SocialPlatform::youtube);
  fake_.add_youtube_chunk_faults(std::vector<Fault>(6, Fault{503, 0}));
  const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));
  EXPECT_EQ(job->state, "failed");
  EXPECT_EQ(job->error,
            (SocialError{"social_server", "YouTube ขัดข้องชั่วคราว · ลองอีกครั้งในอีกสักครู่", true}));
  // One session request, six chunks and five status queries: each failed chunk but the last is
  // followed by a query, and the sixth failure ends the job without asking again. The total is 12.
  EXPECT_EQ(fake_.requests_to("/upload/youtube/v3/videos").size(), 1U + 6 + 5);
  EXPECT_EQ(job->sent, 0U);
}

// The cases share one connection and run in order. The two that must fail before anything is sent
// come first, because the check for an empty request log would not hold after any of the later
// ones.
TEST_F(PostsTest, YouTubeRefusalsEndTheJobWithTheirOwnErrors) {
  const auto clip = make_clip(1000);
  const std::string id = connect_directly(SocialPlatform::youtube);

  auto untitled = request_for(SocialPlatform::youtube, id, clip);
  // A title made up of only blanks and angle brackets counts as no title at all.
  untitled.title = " <> ";
  EXPECT_EQ(run_job(untitled)->error->message, "ใส่ชื่อคลิปก่อนโพสต์ไป YouTube");
  auto tiktok_level = request_for(SocialPlatform::youtube, id, clip);
  tiktok_level.privacy = "PUBLIC_TO_EVERYONE";
  EXPECT_EQ(run_job(tiktok_level)->error->code, "social_privacy");
  EXPECT_TRUE(fake_.server().requests().empty());

  // The session is answered 200, but its Location names a host that merely begins with Google's
  // host name. The job has to compare the whole host, since a prefix match would accept it and
  // send the clip and the access token there.
  fake_.fail_next("/upload/youtube/v3/videos", 200, json::object(), 1,
                  {{"Location", "https://www.googleapis.com.evil.example/upload"}});
  EXPECT_EQ(run_job(request_for(SocialPlatform::youtube, id, clip))->error->message,
            "ที่อยู่อัปโหลดของ YouTube ไม่ถูกต้อง");
  // A 404 on a chunk means that the upload session is gone, so resuming is pointless. The error
  // allows a retry because posting again opens a new session.
  fake_.add_youtube_chunk_faults({{404, 0}});
  const auto expired = run_job(request_for(SocialPlatform::youtube, id, clip));
  EXPECT_EQ(expired->error->code, "social_upload_expired");
  EXPECT_TRUE(expired->error->retry);

  // A session answered 401 is sent once more after a forced renewal.
  fake_.expire_access(stored_tokens(id)->access);
  EXPECT_EQ(run_job(request_for(SocialPlatform::youtube, id, clip))->state, "done");

  const auto cancelled = run_job(request_for(SocialPlatform::youtube, id, clip), true);
  EXPECT_EQ(cancelled->state, "cancelled");
  EXPECT_EQ(cancelled->error->message, "ยกเลิกการโพสต์แล้ว (YouTube ไม่ได้รับคลิป)");
}

// TikTok's chunks are planned before the upload and announced in the init request, so a failed
// chunk is sent again with the same range. There is no status query and no resuming partway,
// unlike with YouTube.
TEST_F(PostsTest, ATikTokPostIsUploadedInPlannedChunksAndPublished) {
  const auto clip = make_clip(55'555'555);
  const std::string id = connect_directly(SocialPlatform::tiktok);
  // Both faults hit the first chunk, which is therefore sent three times, while `sent` still
  // counts its bytes once.
  fake_.add_tiktok_chunk_faults({503, 503});
  auto request = request_for(SocialPlatform::tiktok, id, clip);
  request.handle = "zorvik.creator";
  request.allow_comment = true;
  const auto job = run_job(request);

  ASSERT_EQ(job->state, "done") << (job->error ? job->error->message : "");
  EXPECT_EQ(job->sent, 55'555'555U);
  ASSERT_TRUE(job->result);
  // The handle from the request gives the link its @ part; without one the link has only the video
  // id.
  EXPECT_EQ(job->result->url, "https://www.tiktok.com/@zorvik.creator/video/7300000000000000002");
  EXPECT_EQ(job->result->post_id, "7300000000000000002");
  EXPECT_EQ(job->result->privacy, "PUBLIC_TO_EVERYONE");
  EXPECT_EQ(fake_.tiktok_received_bytes(), 55'555'555U);

  const auto init = fake_.requests_to("/v2/post/publish/video/init/");
  ASSERT_EQ(init.size(), 1U);
  // Comparing the text pins field names, order and defaults. The request's allow flags are
  // inverted into TikTok's disable flags: comments were allowed, while duet and stitch were left
  // unset and so go out as disabled.
  EXPECT_EQ(init[0].body,
            R"({"post_info":{"title":"คลิปทดสอบ","privacy_level":"PUBLIC_TO_EVERYONE",)"
            R"("disable_comment":false,"disable_duet":true,"disable_stitch":true,)"
            R"("brand_content_toggle":false,"brand_organic_toggle":false,"is_aigc":false},)"
            R"("source_info":{"source":"FILE_UPLOAD","video_size":55555555,)"
            R"("chunk_size":10000000,"total_chunk_count":5}})");
  std::vector<std::string> ranges;
  for (const auto& sent : fake_.requests_to("/video/")) {
    ranges.push_back(sent.header("content-range"));
    // TikTok's chunk PUTs carry no access token, whereas YouTube's do.
    EXPECT_FALSE(sent.headers.contains("authorization"));
    EXPECT_EQ(sent.header("content-type"), "video/mp4");
  }
  // 55555555 / 10000000 rounds down to 5 chunks, and the last takes the remainder as well: it
  // starts at 40000000 and holds 15555555 bytes, more than the announced chunk size.
  EXPECT_EQ(ranges,
            (std::vector<std::string>{
                "bytes 0-9999999/55555555", "bytes 0-9999999/55555555", "bytes 0-9999999/55555555",
                "bytes 10000000-19999999/55555555", "bytes 20000000-29999999/55555555",
                "bytes 30000000-39999999/55555555", "bytes 40000000-55555554/55555555"}));
}

TEST_F(PostsTest, ATikTokPostStillProcessingAfterTheLastPollEndsProcessing) {
  const auto clip = make_clip(4096);
  const std::string id = connect_directly(SocialPlatform::tiktok);
  // With this outcome no poll sees a final status, so the job runs through its full allowance of
  // 24 polls.
  fake_.set_publish_outcome(-1, nullptr);
  const auto job = run_job(request_for(SocialPlatform::tiktok, id, clip));
  // Running out of polls is not a failure: TikTok has the whole file and may still publish it. The
  // result is kept without a post id or privacy, as neither is known yet.
  EXPECT_EQ(job->state, "processing");
  ASSERT_TRUE(job->result);
  EXPECT_EQ(job->result->state, "processing");
  EXPECT_EQ(job->result->post_id, std::nullopt);
  EXPECT_EQ(job->result->privacy, std::nullopt);
  EXPECT_EQ(fake_.requests_to("/v2/post/publish/status/fetch/").size(), 24U);

  const auto cancelled = run_job(request_for(SocialPlatform::tiktok, id, clip), true);
  EXPECT_EQ(cancelled->state, "cancelled");
  EXPECT_EQ(cancelled->error->message, "ยกเลิกการโพสต์แล้ว (TikTok ยังไม่ได้รับคลิปครบ จะไม่ขึ้นโพสต์)");
  // A 403 on a TikTok chunk gets the same error code as a 404 on a YouTube chunk: the place to
  // upload to has expired.
  fake_.add_tiktok_chunk_faults({403});
  const auto expired = run_job(request_for(SocialPlatform::tiktok, id, clip));
  EXPECT_EQ(expired->error->code, "social_upload_expired");
  // Being a 2xx code is not enough here: 202 ends the job, and the message names the code.
  fake_.add_tiktok_chunk_faults({202});
  EXPECT_EQ(run_job(request_for(SocialPlatform::tiktok, id, clip))->error->message,
            "TikTok ไม่รับไฟล์ (รหัส 202)");
}

TEST_F(PostsTest, TheFileIsCheckedBeforeAnyJobStarts) {
  // The name has a space and an upper-case extension, and must still be accepted as a video.
  const auto clip = make_clip(10, "Final Cut.MOV");
  write(temp() / "outside.mp4", "0123456789");
  // This folder lies beside the project root, not under it, so the check has to go by whole path
  // components and not by leading characters.
  write(default_root().parent_path() / "projects-other" / "clip.mp4", "0123456789");
  write(default_root() / "p" / "empty.mp4", "");
  write(default_root() / "p" / "clip.mkv", "0123456789");
  const auto huge = default_root() / "p" / "huge.mp4";
  // Tests both sides of the limit: exactly kMaxPostBytes passes and one byte more is too large.
  // ftruncate sets the length without writing the content, so the files normally take up little
  // disk space.
  for (const std::uint64_t size : {kMaxPostBytes, kMaxPostBytes + 1}) {
    const int fd =
        ::open((huge.string() + std::to_string(size) + ".mp4").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
  }
  // The link's own path is inside the project but its target is not. It must be refused, so the
  // check has to follow links before it compares with the root.
  std::filesystem::create_symlink(temp() / "outside.mp4", default_root() / "p" / "link.mp4");

  EXPECT_EQ(check_post_file("  " + clip.string() + "  ")->size, 10U);
  EXPECT_EQ(check_post_file(huge.string() + std::to_string(kMaxPostBytes) + ".mp4")->size,
            kMaxPostBytes);
  struct Case {
    std::string path;
    std::string_view reason;
  };
  // The cases also pin the order of the checks. "noext" was never created, yet it is reported as
  // not a video, so the name is judged before the file is looked for. The relative path is refused
  // the same way despite its .mp4 ending.
  const Case cases[] = {
      {"renders/clip.mp4", kFileNotVideo},
      {(default_root() / "p" / "clip.mkv").string(), kFileNotVideo},
      {(default_root() / "p" / "noext").string(), kFileNotVideo},
      {(default_root() / "p" / "gone.mp4").string(), kFileMissing},
      {(temp() / "outside.mp4").string(), kFileOutsideProjects},
      {(default_root().parent_path() / "projects-other" / "clip.mp4").string(),
       kFileOutsideProjects},
      {(default_root() / "p" / "link.mp4").string(), kFileOutsideProjects},
      {(default_root() / "p" / "empty.mp4").string(), kFileEmpty},
      {huge.string() + std::to_string(kMaxPostBytes + 1) + ".mp4", kFileTooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(check_post_file(c.path).error(), file_error(c.reason));
  }
  EXPECT_EQ(file_error(kFileOutsideProjects).message,
            "อ่านไฟล์คลิปไม่ได้: โพสต์ได้เฉพาะไฟล์ที่ Zorvik ตัดต่อ · ลองตัดต่อใหม่แล้วโพสต์อีกครั้ง");
}

// The refusals come back from social_post_start itself, before there is a job id. Only an accepted
// request gets an id, and its outcome then has to be fetched through social_post_status.
TEST_F(PostsTest, TheStartChecksTheRequestAndTheAccountThenTheJobRunsApart) {
  const auto clip = make_clip(2048);
  const std::string youtube = connect_directly(SocialPlatform::youtube);
  const std::string tiktok = connect_directly(SocialPlatform::tiktok);

  // An id of the wrong form, here with capital letters, is treated as no account chosen and not as
  // a connection that needs renewing.
  auto upper = request_for(SocialPlatform::tiktok, "tt-0123456789ABCDEF", clip);
  EXPECT_EQ(social_post_start(client_, upper).error().message, "เลือกบัญชีก่อนโพสต์");
  auto lower_level = request_for(SocialPlatform::tiktok, tiktok, clip);
  lower_level.privacy = "public";
  EXPECT_EQ(social_post_start(client_, lower_level).error().message, "เลือก \"ใครดูได้\" ก่อนโพสต์");
  auto branded = request_for(SocialPlatform::tiktok, tiktok, clip);
  branded.privacy = "SELF_ONLY";
  branded.brand_content = true;
  EXPECT_EQ(social_post_start(client_, branded).error().message,
            "คอนเทนต์ที่มีผู้สนับสนุน (Branded content) ตั้งเป็น \"เฉพาะฉัน\" ไม่ได้");
  // The connection exists but belongs to YouTube. Used for a TikTok post it counts as not
  // connected, so an id never works across platforms.
  EXPECT_EQ(
      social_post_start(client_, request_for(SocialPlatform::tiktok, youtube, clip)).error().code,
      "social_reconnect");
  // An unknown id is no error: the status is empty, and cancelling it returns quietly.
  EXPECT_EQ(social_post_status("post-none"), std::nullopt);
  social_post_cancel("post-none");

  const auto started =
      social_post_start(client_, request_for(SocialPlatform::youtube, youtube, clip));
  ASSERT_TRUE(started) << started.error().message;
  EXPECT_TRUE(started->starts_with("post-"));
  std::optional<PostStatus> status;
  // The job runs on another thread, so the test polls until the state leaves "uploading" or the
  // status is gone. The blanks around the id show that the lookup trims it.
  do {
    std::this_thread::yield();
    status = social_post_status("  " + *started + " ");
  } while (status && status->state == "uploading");
  ASSERT_TRUE(status);
  EXPECT_EQ(status->state, "done");
  EXPECT_EQ(status->sent, 2048U);
  EXPECT_EQ(status->total, 2048U);
  // Pins the JSON form of the status: camelCase names, their order, and "error" present as null
  // instead of left out.
  EXPECT_EQ(core::record::write(*status).dump(),
            R"({"id":")" + *started +
                R"(","state":"done","sent":2048,"total":2048,"result":{"remoteId":"dQw4w9WgXcQ",)"
                R"("postId":"dQw4w9WgXcQ","url":"https://www.youtube.com/shorts/dQw4w9WgXcQ",)"
                R"("state":"published","privacy":"unlisted"},"error":null})");
}

// The job is told 200 bytes while the file holds 100, which has the effect of a file cut short
// after its check without needing to time a change. UploadJob is built by hand because run_job
// would take the true size.
TEST_F(PostsTest, AFileThatShrankFailsAtTheChunkPastItsEnd) {
  const auto clip = make_clip(100);
  const std::string id = connect_directly(SocialPlatform::youtube);
  auto file = check_post_file(clip.string());
  auto job = std::make_shared<PostJob>();
  social_upload_job(
      UploadJob{request_for(SocialPlatform::youtube, id, clip), file->file, 200, client_, job});
  EXPECT_EQ(job->error, file_error("early eof"));
}

// Between two chunks (at the retry's wait) another file is renamed over the clip's name: a clip
// of the same size in the project, or a link to a file outside. The upload goes on from the file
// it opened when it started, so YouTube holds exactly the clip that was posted.
TEST_F(PostsTest, AFileRenamedOverTheClipMidUploadChangesNothingSent) {
  // `link` chooses what takes over the clip's name: a plain file in the project, or a symlink to a
  // file outside it.
  struct Case {
    std::string name;
    bool link;
  };
  for (const Case& c : {Case{"other.mp4", false}, Case{"outside-link.mp4", true}}) {
    SCOPED_TRACE(c.name);
    const auto clip = make_clip(12 * kMiB);
    const std::string posted = read_all(clip);
    const auto other = clip.parent_path() / c.name;
    // The same length but different bytes: a size check could not notice the swap, while a single
    // byte read from the new file would show in the final comparison.
    const std::string other_bytes(posted.size(), 'x');
    if (c.link) {
      write(temp() / "outside.mp4", other_bytes);
      // create_symlink fails if the name is already taken, so any leftover goes first.
      std::filesystem::remove(other);
      std::filesystem::create_symlink(temp() / "outside.mp4", other);
    } else {
      write(other, other_bytes);
    }
    const std::string id = connect_directly(SocialPlatform::youtube);
    // Keeping 3 MiB and answering 503 forces a wait with 9 of the 12 MiB still to send, so most of
    // the clip is read after the swap.
    fake_.add_youtube_chunk_faults({{503, 3 * kMiB}});
    bool swapped = false;
    // The hook runs inside the job at its wait, so the swap falls between two chunks without a
    // second thread. rename changes only what the name points to; a file already open stays the
    // old one. The flag limits it to one swap, as `other` is gone afterwards, and proves below
    // that the swap took place.
    core::testing::on_test_point([&](std::string_view point) {
      if (point == kPostWaitsPoint && !swapped) {
        swapped = ::rename(other.c_str(), clip.c_str()) == 0;
      }
    });
    const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));
    // The hook holds references to this iteration's locals, so it has to be removed before they go
    // out of scope.
    core::testing::on_test_point({});

    EXPECT_TRUE(swapped);
    ASSERT_EQ(job->state, "done") << (job->error ? job->error->message : "");
    EXPECT_TRUE(fake_.youtube_received() == posted);
  }
}

TEST_F(PostsTest, APostCheckFollowsTikTokAndAsksYouTubeNothing) {
  // For YouTube the answer is built from the post id alone. The connection id does not exist and
  // no request is made.
  const auto youtube =
      social_post_check(*client_, "whatever", SocialPlatform::youtube, "abc", std::nullopt);
  EXPECT_EQ(youtube->url, "https://www.youtube.com/shorts/abc");
  EXPECT_EQ(youtube->state, "published");
  EXPECT_TRUE(fake_.server().requests().empty());

  const auto clip = make_clip(10);
  const std::string id = connect_directly(SocialPlatform::tiktok);
  fake_.set_publish_outcome(
      0, {{"status", "PUBLISH_COMPLETE"}, {"publicly_available_post_id", {"7301"}}});
  const auto job = run_job(request_for(SocialPlatform::tiktok, id, clip));
  // The remote id of a TikTok job is its publish id, the key for asking about the post later. It
  // differs from the post id that appears in the link.
  const std::string publish_id = job->result->remote_id;
  const auto published =
      social_post_check(*client_, " " + id + " ", SocialPlatform::tiktok, publish_id, std::nullopt);
  EXPECT_EQ(published->url, "https://www.tiktok.com/video/7301");
  EXPECT_EQ(published->privacy, std::nullopt);

  struct Case {
    json data;
    SocialError error;
  };
  // Of these failures only "internal" may be retried. An unknown reason is shown in brackets after
  // the general message, and a missing reason leaves the brackets out.
  const Case cases[] = {
      {{{"status", "FAILED"}, {"fail_reason", "publish_cancelled"}},
       {"social_failed", "การโพสต์ถูกยกเลิก (publish_cancelled)", false}},
      {{{"status", "FAILED"}}, {"social_failed", "TikTok ประมวลผลคลิปไม่สำเร็จ", false}},
      {{{"status", "FAILED"}, {"fail_reason", "internal"}},
       {"social_server", "TikTok ประมวลผลไม่สำเร็จ · ลองอีกครั้ง", true}},
      {{{"status", "FAILED"}, {"fail_reason", "odd"}},
       {"social_failed", "TikTok ประมวลผลคลิปไม่สำเร็จ (odd)", false}},
  };
  for (const auto& c : cases) {
    fake_.set_publish_outcome(0, c.data);
    // The first status request of each case is refused with 401, so the expected error can only
    // come from a second request made after the token was renewed.
    fake_.fail_next("/v2/post/publish/status/fetch/", 401, json::object());
    EXPECT_EQ(tiktok_publish_status(*client_, id, publish_id, "", no_cancel()).error(), c.error);
  }
}

}  // namespace
}  // namespace zorvik::social
