// Posting against platforms in trouble, through the real posting job: a cancel that lands while a
// request is held, a body is read slowly, a renewal is under way or the job waits; a YouTube
// server whose 308s never move the upload on; a chunk refused for its token.
#include "core/test_points.hpp"
#include "social/post_runner.hpp"
#include "social/posts.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zorvik::social {
namespace {

using ChunkFault = fakes::FakeSocial::ChunkFault;

constexpr std::uint64_t kOneMiB = 1024 * 1024;
constexpr const char* kYouTubeUpload = "/upload/youtube/v3/videos";
constexpr const char* kYouTubeCancelled = "ยกเลิกการโพสต์แล้ว (YouTube ไม่ได้รับคลิป)";
constexpr const char* kTikTokCancelled = "ยกเลิกการโพสต์แล้ว (TikTok ยังไม่ได้รับคลิปครบ จะไม่ขึ้นโพสต์)";
// Long enough that a wait the cancel does not end sends its next request long after the test has
// looked for one.
constexpr std::chrono::milliseconds kLongRetryBase = std::chrono::seconds(30);

// Counts the posting job's waits as it reaches them.
class WaitWatch {
 public:
  WaitWatch() {
    core::testing::on_test_point([this](std::string_view point) {
      if (point == kPostWaitsPoint) {
        std::lock_guard lock(mutex_);
        ++reached_;
        changed_.notify_all();
      }
    });
  }
  ~WaitWatch() { core::testing::on_test_point({}); }
  WaitWatch(const WaitWatch&) = delete;
  WaitWatch& operator=(const WaitWatch&) = delete;

  bool wait_reached(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, fakes::FakeSocial::kConditionLimit,
                             [&] { return reached_ >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int reached_ = 0;
};

class PostFaultsTest : public SocialTest {
 protected:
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

  // The posting job on a thread of its own, as `social_post_start` runs it.
  struct RunningJob {
    std::shared_ptr<PostJob> job;
    std::thread thread;
  };
  RunningJob start_job(PostRequest request, std::shared_ptr<const SocialClient> client) {
    auto file = check_post_file(request.file_path);
    EXPECT_TRUE(file) << (file ? "" : file.error().message);
    auto job = std::make_shared<PostJob>();
    job->id = "post-faults";
    job->total = file->size;
    std::thread thread(
        [upload = UploadJob{std::move(request), file->file, file->size, std::move(client),
                            job}]() mutable { social_upload_job(std::move(upload)); });
    return {job, std::move(thread)};
  }

  std::shared_ptr<PostJob> run_job(PostRequest request) {
    RunningJob running = start_job(std::move(request), client_);
    running.thread.join();
    return running.job;
  }

  // The chunk and status PUTs the fake has seen.
  std::size_t chunk_puts() const { return put_ranges().size(); }

  // The ranges of the chunk and status PUTs the fake saw, in order.
  std::vector<std::string> put_ranges() const {
    std::vector<std::string> ranges;
    for (const auto& sent : fake_.server().requests()) {
      if (sent.method == "PUT") {
        ranges.push_back(sent.header("content-range"));
      }
    }
    return ranges;
  }
};

// The cancel reaches whatever the job is doing. Each phase has the fake hold the request there,
// or the job wait there with retry waits of 30 s; the job must then end without the held answer
// and without finishing the wait, and the fake must see nothing after the cancel. A TikTok post
// whose file is all with TikTok ends "processing", as its cancel only stops the waiting.
TEST_F(PostFaultsTest, ACancelEndsTheRequestOrWaitUnderWayAndNothingMoreIsSent) {
  struct Phase {
    const char* name;
    SocialPlatform platform;
    std::uint64_t expires_at;  // of the stored access token
    bool long_waits;
    std::function<void(fakes::FakeSocial&)> arrange;
    // Waits until the job is there; `held` requests were held before.
    std::function<bool(fakes::FakeSocial&, WaitWatch&, int held)> reached;
    const char* state;
    const char* message;
  };
  const auto held = [](fakes::FakeSocial& fake, WaitWatch&, int before) {
    return fake.wait_held(before + 1);
  };
  const auto waiting = [](fakes::FakeSocial&, WaitWatch& watch, int) {
    return watch.wait_reached(1);
  };
  const Phase phases[] = {
      {"the renewal of a due token", SocialPlatform::youtube, 1, false,
       [](auto& fake) { fake.hold_next("POST", "/token"); }, held, "cancelled", kYouTubeCancelled},
      {"the session request", SocialPlatform::youtube, 4'000'000'000, false,
       [](auto& fake) { fake.hold_next("POST", kYouTubeUpload); }, held, "cancelled",
       kYouTubeCancelled},
      {"a chunk whose answer is held", SocialPlatform::youtube, 4'000'000'000, false,
       [](auto& fake) { fake.hold_next("PUT", kYouTubeUpload); }, held, "cancelled",
       kYouTubeCancelled},
      {"the wait before a recovery", SocialPlatform::youtube, 4'000'000'000, true,
       [](auto& fake) {
         fake.add_youtube_chunk_faults({{503, 0}});
       },
       waiting, "cancelled", kYouTubeCancelled},
      {"the status query of a recovery", SocialPlatform::youtube, 4'000'000'000, false,
       [](auto& fake) {
         fake.add_youtube_chunk_faults({{503, 0}});
         fake.hold_next("PUT", kYouTubeUpload, 1, 1);
       },
       held, "cancelled", kYouTubeCancelled},
      {"the renewal after a chunk's 401", SocialPlatform::youtube, 4'000'000'000, false,
       [](auto& fake) {
         fake.add_youtube_chunk_faults({{401, 0}});
         fake.hold_next("POST", "/token");
       },
       held, "cancelled", kYouTubeCancelled},
      {"the TikTok init", SocialPlatform::tiktok, 4'000'000'000, false,
       [](auto& fake) { fake.hold_next("POST", "/v2/post/publish/video/init/"); }, held,
       "cancelled", kTikTokCancelled},
      {"a TikTok chunk whose answer is held", SocialPlatform::tiktok, 4'000'000'000, false,
       [](auto& fake) { fake.hold_next("PUT", "/video/"); }, held, "cancelled", kTikTokCancelled},
      {"the wait before a TikTok chunk is sent again", SocialPlatform::tiktok, 4'000'000'000, true,
       [](auto& fake) { fake.add_tiktok_chunk_faults({503}); }, waiting, "cancelled",
       kTikTokCancelled},
      {"the wait before a TikTok status poll", SocialPlatform::tiktok, 4'000'000'000, true,
       [](auto&) {}, waiting, "processing", nullptr},
      {"a TikTok status poll whose answer is held", SocialPlatform::tiktok, 4'000'000'000, false,
       [](auto& fake) { fake.hold_next("POST", "/v2/post/publish/status/fetch/"); }, held,
       "processing", nullptr},
  };
  for (const auto& phase : phases) {
    SCOPED_TRACE(phase.name);
    fakes::FakeSocial& fake = fake_;
    const auto client =
        make_client(social::testing::consenting_browser(), std::chrono::seconds(60),
                    phase.long_waits ? kLongRetryBase : std::chrono::milliseconds(1));
    const auto grant =
        phase.platform == SocialPlatform::youtube ? fake.grant_google() : fake.grant_tiktok();
    const std::string id = new_social_id(phase.platform);
    ASSERT_TRUE(save_token_set(*client, id,
                               TokenSet{.platform = phase.platform,
                                        .access = grant.access,
                                        .refresh = grant.refresh,
                                        .expires_at = phase.expires_at,
                                        .refresh_expires_at = std::nullopt,
                                        .scope = "",
                                        .account = phase.platform == SocialPlatform::youtube
                                                       ? fakes::FakeSocial::kChannelId
                                                       : fakes::FakeSocial::kOpenId}));
    const int held_before = fake.held_count();
    phase.arrange(fake);
    WaitWatch watch;

    RunningJob running =
        start_job(request_for(phase.platform, id, make_clip(4096, "cancel.mp4")), client);
    const bool there = phase.reached(fake, watch, held_before);
    const std::size_t seen_at_cancel = fake.server().requests().size();
    running.job->cancel.set();
    running.thread.join();
    const std::size_t seen_at_end = fake.server().requests().size();
    fake.stop_holding();

    ASSERT_TRUE(there);
    const PostJob& job = *running.job;
    EXPECT_EQ(job.state, phase.state) << (job.error ? job.error->message : "");
    if (phase.message != nullptr) {
      ASSERT_TRUE(job.error);
      EXPECT_EQ(job.error->message, phase.message);
      EXPECT_FALSE(job.error->retry);
    }
    EXPECT_EQ(seen_at_end, seen_at_cancel);
    // A renewal the cancel stopped leaves the connection as it was.
    EXPECT_TRUE(load_token_set(*client, id).value_or(std::nullopt).has_value());
  }
}

// A chunk being sent while the platform reads slowly: the cancel stops the sending, the body
// breaks off short of its end, and no handler ever sees it whole.
TEST_F(PostFaultsTest, ACancelWhileAChunkIsSentSlowlyStopsTheSending) {
  const std::uint64_t size = 20'000'000;  // one chunk, more than the sockets' buffers hold
  const std::string id = connect_directly(SocialPlatform::tiktok);
  fake_.trickle_chunk_bodies(std::chrono::milliseconds(20));
  RunningJob running = start_job(request_for(SocialPlatform::tiktok, id, make_clip(size)), client_);
  const bool trickling = fake_.wait_trickled(1);
  running.job->cancel.set();
  running.thread.join();
  // Whatever the sockets still hold is read at full speed now, up to where the sending stopped.
  fake_.stop_holding();

  ASSERT_TRUE(trickling);
  ASSERT_EQ(running.job->state, "cancelled");
  EXPECT_EQ(running.job->error->message, kTikTokCancelled);
  ASSERT_TRUE(fake_.wait_broken_off(1));
  EXPECT_LT(fake_.broken_off_bytes(), size);
  EXPECT_TRUE(fake_.requests_to("/video/").empty());
  EXPECT_EQ(fake_.tiktok_received_bytes(), 0U);
  EXPECT_EQ(running.job->sent, 0U);
}

// Chunks answered 308 that confirm nothing past what was confirmed before: the fifth in a row ends
// the upload with YouTube's answer. A server that confirms a little more each time is slow, not
// stuck, and the upload goes on; a stall that is followed by progress starts the count again.
TEST_F(PostFaultsTest, A308ThatNeverMovesTheUploadOnEndsItAfterFive) {
  struct Case {
    const char* name;
    std::vector<ChunkFault> faults;
    const char* state;
    std::size_t chunk_puts;
  };
  const Case cases[] = {
      // The first confirms byte 0, which moves the upload on by one.
      {"always bytes=0-0", std::vector<ChunkFault>(6, ChunkFault{308, 1, "bytes=0-0"}), "failed",
       6},
      {"never a Range", std::vector<ChunkFault>(5, ChunkFault{308, 0}), "failed", 5},
      {"a little more each time", std::vector<ChunkFault>(9, ChunkFault{308, 100}), "done", 10},
      {"stalls between steps",
       {{308, 0}, {308, 0}, {308, 0}, {308, 0}, {308, 500}, {308, 0}, {308, 0}, {308, 0}, {308, 0}},
       "done",
       10},
  };
  const auto clip = make_clip(1000);
  const std::string id = connect_directly(SocialPlatform::youtube);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = chunk_puts();
    fake_.add_youtube_chunk_faults(c.faults);
    const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));
    EXPECT_EQ(job->state, c.state) << (job->error ? job->error->message : "");
    if (std::string_view(c.state) == "failed") {
      EXPECT_EQ(job->error, (SocialError{"social_http", "YouTube ตอบกลับผิดปกติ (รหัส 308)", false}));
    }
    EXPECT_EQ(chunk_puts() - before, c.chunk_puts);
  }
}

// A chunk refused with 401 although the token had time left (withdrawn at the platform): one
// forced renewal, then the status query says where to go on. Only a renewal the platform refuses
// asks for the account again; a second 401 before the upload moves on is YouTube's answer.
TEST_F(PostFaultsTest, AChunkRefusedForItsTokenRenewsOnceAndResumesWhereYouTubeStands) {
  const auto clip = make_clip(20 * kOneMiB);
  const std::string id = connect_directly(SocialPlatform::youtube);
  fake_.add_youtube_chunk_faults({{308, 8 * kOneMiB}, {401, 0}});
  const auto job = run_job(request_for(SocialPlatform::youtube, id, clip));
  ASSERT_EQ(job->state, "done") << (job->error ? job->error->message : "");
  EXPECT_TRUE(fake_.youtube_received() == read(clip));
  EXPECT_EQ(fake_.google_token_requests(), 1);
  EXPECT_EQ(put_ranges(), (std::vector<std::string>{
                              "bytes 0-8388607/20971520",
                              "bytes 8388608-16777215/20971520",  // 401
                              "bytes */20971520",                 // 8 MiB there
                              "bytes 8388608-16777215/20971520",
                              "bytes 16777216-20971519/20971520",
                          }));

  const SocialError reconnect{"social_reconnect",
                              "การเชื่อมบัญชี YouTube หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง",
                              false};
  fake_.add_youtube_chunk_faults({{401, 0}, {401, 0}});
  const auto twice = run_job(request_for(SocialPlatform::youtube, id, clip));
  EXPECT_EQ(twice->error, reconnect);
  EXPECT_EQ(fake_.google_token_requests(), 2);
  EXPECT_TRUE(stored_tokens(id).has_value());

  fake_.revoke_refresh(*stored_tokens(id)->refresh);
  fake_.add_youtube_chunk_faults({{401, 0}});
  const auto revoked = run_job(request_for(SocialPlatform::youtube, id, clip));
  EXPECT_EQ(revoked->error, reconnect);
  EXPECT_EQ(fake_.google_token_requests(), 3);
  EXPECT_FALSE(stored_tokens(id).has_value());
}

}  // namespace
}  // namespace zorvik::social
