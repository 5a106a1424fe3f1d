// Proxy requests with the real ffmpeg on small generated clips: tiers, upright results, the
// queue, freshness and the limits.
#include "media/proxy_request.hpp"
#include "analysis_test_support.hpp"
#include "core/clock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "media/probe.hpp"
#include "media/proxy_queue.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::FakeBehaviour;

// Runs requests against a queue of its own and a job whose cancel flag nobody sets, so a test that
// needs cancelling or more permits builds its own job or queue.
class ProxyRequestTest : public testing::MediaTest {
 protected:
  // Leaves the limits and the projects root at their defaults. Tests that depend on them set them
  // on the returned request.
  ProxyRequest request_for(const testing::ImportedClip& clip, ProxyTier asked) {
    ProxyRequest request;
    request.project = clip.project;
    request.hash = clip.hash;
    request.asked = asked;
    return request;
  }

  // A failed probe is reported but does not stop the test. The empty MediaInfo returned then makes
  // the later size checks fail without reading a missing result.
  MediaInfo probe(const fs::path& file) {
    auto info = probe_media(file, core::CancelFlag());
    EXPECT_TRUE(info) << file;
    return info.value_or(MediaInfo{});
  }

  testing::ProgressLog log_;
  // Members are initialised in the order of declaration, so the log must stay above the reporter
  // made from it, and the reporter above the job that uses it.
  core::JobProgress progress_ = log_.reporter("proxy-test");
  const core::JobContext job_{progress_, core::CancelFlag()};
  // With one permit, a single held permit is enough to keep the next request waiting.
  ProxyQueue queue_{1};
};

// The frame size alone makes this source heavy, so one second at 4 frames a second is enough and
// keeps encoding short. Only a heavy source gets a quick proxy when it asks for one.
TEST_F(ProxyRequestTest, HeavySourceGetsQuickThenFullWhichReplacesIt) {
  const auto clip = testing::import_into(
      dir() / "project",
      testing::make_clip(dir() / "uhd.mp4",
                         {.width = 3840, .height = 2160, .seconds = 1, .rate = 4}));
  ASSERT_FALSE(clip.hash.empty());

  auto quick = request_proxy(request_for(clip, ProxyTier::quick), job_, queue_);
  ASSERT_TRUE(quick) << quick.error().message;
  EXPECT_EQ(quick->tier, ProxyTier::quick);
  EXPECT_FALSE(quick->cached);
  EXPECT_EQ(quick->path, (clip.folder / "proxy360.mp4").string());
  const auto quick_info = probe(clip.folder / "proxy360.mp4");
  EXPECT_EQ(quick_info.width, 640u);
  EXPECT_EQ(quick_info.height, 360u);
  // The source runs at 4 frames a second, below the cap of 15, so the check is an upper bound and
  // not an exact rate.
  EXPECT_LE(quick_info.fps, 15);
  EXPECT_TRUE(quick_info.has_audio);
  const auto meta = read_proxy_meta(clip.folder, ProxyTier::quick);
  ASSERT_TRUE(meta);
  // The recorded size must be that of the finished file on disk.
  EXPECT_EQ(meta->size, fs::file_size(clip.folder / "proxy360.mp4"));
  EXPECT_EQ(meta->hwaccel, std::nullopt);
  const auto events = log_.events();
  // The checks below index the list, so too few events must end the test here. The queue message
  // comes first even though a permit is free.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().message, "รอคิวทำไฟล์ตัวอย่าง");
  EXPECT_EQ(events[1].message, "กำลังทำไฟล์ตัวอย่างสำหรับเล่นลื่น ๆ uhd.mp4");
  EXPECT_EQ(events.back().phase, "done");

  auto full = request_proxy(request_for(clip, ProxyTier::full), job_, queue_);
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->tier, ProxyTier::full);
  EXPECT_EQ(std::pair(full->width, full->height), std::pair(960u, 540u));
  const auto full_info = probe(clip.folder / "proxy.mp4");
  EXPECT_EQ(std::pair(full_info.width, full_info.height), std::pair(960u, 540u));
  // Once the full proxy exists, the quick video and its record are both removed, since the full
  // one serves either request.
  EXPECT_FALSE(fs::exists(clip.folder / "proxy360.mp4"));
  EXPECT_FALSE(fs::exists(clip.folder / "proxy360.json"));

  // A fresh full proxy answers a quick request too, without encoding.
  const auto encodes = testing::proxy_encode_runs();
  auto again = request_proxy(request_for(clip, ProxyTier::quick), job_, queue_);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->tier, ProxyTier::full);
  // Comparing with the count taken just before keeps this independent of how many encodes the
  // steps above needed.
  EXPECT_EQ(testing::proxy_encode_runs(), encodes);
}

TEST_F(ProxyRequestTest, TurnedSourceGivesAnUprightProxy) {
  // Stored 192×108 and shown turned a quarter: the proxy is 108×192 with no rotation left.
  const auto clip =
      testing::import_into(dir() / "project", testing::make_rotated_clip(dir() / "phone.mp4"));
  ASSERT_FALSE(clip.hash.empty());
  auto made = request_proxy(request_for(clip, ProxyTier::full), job_, queue_);
  ASSERT_TRUE(made) << made.error().code << " " << made.error().message;
  const auto info = probe(clip.folder / "proxy.mp4");
  EXPECT_EQ(info.rotation, 0u);
  EXPECT_EQ(std::pair(info.width, info.height), std::pair(108u, 192u));
  // The coded size shows that the pixels themselves were turned. With only the metadata changed,
  // it would still be 192x108.
  EXPECT_EQ(std::pair(info.coded_width, info.coded_height), std::pair(108u, 192u));
}

TEST_F(ProxyRequestTest, LightSourceAskedForQuickGetsFullAndStaysFreshUntilTheFileChanges) {
  auto file = testing::make_clip(dir() / "small.mp4");
  const auto clip = testing::import_into(dir() / "project", file);
  auto made = request_proxy(request_for(clip, ProxyTier::quick), job_, queue_);
  ASSERT_TRUE(made) << made.error().message;
  EXPECT_EQ(made->tier, ProxyTier::full);
  // 160x90 is already below the limits of both tiers, so it is kept as it is.
  EXPECT_EQ(std::pair(made->width, made->height), std::pair(160u, 90u));

  // A newer modification time makes the key, and so the stored proxy, stale.
  fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(10));
  auto remade = request_proxy(request_for(clip, ProxyTier::full), job_, queue_);
  ASSERT_TRUE(remade);
  EXPECT_FALSE(remade->cached);
  // One run for the first request and one for the changed file.
  EXPECT_EQ(testing::proxy_encode_runs(), 2u);

  // The imported file gone: the stored proxy of the right size plays whatever its key.
  fs::rename(file, dir() / "moved.mp4");
  auto kept = request_proxy(request_for(clip, ProxyTier::quick), job_, queue_);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->cached);
  // The video stays, but without its record it cannot be matched to a size, so the request needs
  // the source again and reports it as missing.
  fs::remove(clip.folder / "proxy.json");
  auto gone = request_proxy(request_for(clip, ProxyTier::full), job_, queue_);
  ASSERT_FALSE(gone);
  EXPECT_STREQ(gone.error().code, "not_found");
  // The message shows the path with links resolved, hence canonical. The plain name would differ
  // where the temporary folder is reached through a link.
  EXPECT_EQ(gone.error().message,
            "ไม่พบไฟล์ " + fs::canonical(dir()).string() + "/small.mp4 ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
}

// A full proxy keeps the projects root under the cap: its projects' proxies go, and nothing of a
// folder the root only links to, nor of a folder of the user's without the project document.
TEST_F(ProxyRequestTest, AFullProxyKeepsTheRootUnderTheCapAndNothingBesideALinkedProject) {
  const auto root = dir() / "root";
  const auto elsewhere = dir() / "elsewhere";
  fs::create_directories(root / "current");
  std::ofstream(root / "current" / "project.json") << "{}";
  fs::create_directories(root / "other");
  std::ofstream(root / "other" / "project.json") << "{}";
  fs::create_directories(elsewhere / "project");
  fs::create_directory_symlink(elsewhere / "project", root / "linked");
  // An old proxy of 6 GiB (sparse, without its record: its file time is its last use).
  const auto old_proxy = [](const fs::path& source) {
    fs::create_directories(source);
    std::ofstream(source / "source.json") << "{}";
    std::ofstream(source / "proxy.mp4").close();
    // 6 GiB is above the default cap of 5 GiB, so each of these files would be enough to trigger
    // eviction if it were counted.
    fs::resize_file(source / "proxy.mp4", 6ull << 30);
    fs::last_write_time(source / "proxy.mp4", fs::file_time_type{});
    return source / "proxy.mp4";
  };
  const auto in_root = old_proxy(root / "other" / "media" / "aa");
  const auto beside = old_proxy(elsewhere / "sibling" / "media" / "bb");
  const auto linked = old_proxy(root / "linked" / "media" / "cc");
  const auto users = old_proxy(root / "mine" / "media" / "dd");
  const auto clip = testing::import_into(root / "current", testing::make_clip(dir() / "clip.mp4"));
  auto request = request_for(clip, ProxyTier::full);
  // Names the folder whose projects share the cap. The current project must lie inside it, as it
  // does here.
  request.projects_root = root;

  const auto made = request_proxy(request, job_, queue_);
  ASSERT_TRUE(made) << made.error().message;
  // Only this one belongs to a real project of the root. The next three are a neighbour of the
  // link's target, a proxy behind the link, and one in a folder without project.json.
  EXPECT_FALSE(fs::exists(in_root));
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_TRUE(fs::exists(linked));
  EXPECT_TRUE(fs::exists(users));
  EXPECT_TRUE(fs::exists(clip.folder / "proxy.mp4"));
}

// Two requests for one source lined up behind busy permits: the first encodes, the second finds
// its proxy once it gets a permit.
class ProxyQueueTest : public ProxyRequestTest, public ::testing::WithParamInterface<int> {};

// With one permit the requests run strictly in turn. With two they may both hold a permit at once,
// so a single encode then has to come from more than the permit count.
TEST_P(ProxyQueueTest, TwoQueuedRequestsOfOneSourceEncodeOnce) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  const std::size_t permits = static_cast<std::size_t>(GetParam());
  ProxyQueue queue(permits);
  const core::CancelFlag nobody;
  std::vector<ProxyQueue::Permit> held;
  for (std::size_t i = 0; i < permits; ++i) {
    // Takes every permit before a request starts, so both requests are sure to queue.
    held.push_back(std::move(*queue.acquire(nobody)));
  }
  core::Result<ProxyReply> first;
  core::Result<ProxyReply> second;
  std::thread a([&] { first = request_proxy(request_for(clip, ProxyTier::full), job_, queue); });
  // The second thread starts only after the first is seen waiting. This fixes the order in the
  // queue, on which the cached checks below depend.
  ASSERT_TRUE(queue.wait_for_waiters(1, std::chrono::seconds(60)));
  std::thread b([&] { second = request_proxy(request_for(clip, ProxyTier::full), job_, queue); });
  ASSERT_TRUE(queue.wait_for_waiters(2, std::chrono::seconds(60)));
  // Destroying the permits gives them back and lets the waiting requests go on.
  held.clear();
  // The threads write the two results without a lock, so both must be joined before the results
  // are read.
  a.join();
  b.join();
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_FALSE(first->cached);
  EXPECT_TRUE(second->cached);
  EXPECT_EQ(testing::proxy_encode_runs(), 1u);
  // Both requests must have returned what they took, or later requests would wait for a permit
  // that never comes.
  EXPECT_EQ(queue.available(), permits);
}

INSTANTIATE_TEST_SUITE_P(Permits, ProxyQueueTest, ::testing::Values(1, 2));

TEST_F(ProxyRequestTest, CancelWhileQueuedRunsNothingAndKeepsThePermits) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  const core::CancelFlag nobody;
  // Holds the only permit of the fixture's queue, so the request below cannot get past waiting.
  auto held = queue_.acquire(nobody);
  core::CancelSource source;
  const auto request = request_for(clip, ProxyTier::full);
  const core::JobContext job{progress_, source.flag()};
  core::Result<ProxyReply> answer;
  std::thread waiter([&] { answer = request_proxy(request, job, queue_); });
  // Cancelling before the request is in the queue would test an earlier exit and not the waiting
  // itself.
  ASSERT_TRUE(queue_.wait_for_waiters(1, std::chrono::seconds(60)));
  source.set();
  waiter.join();
  ASSERT_FALSE(answer);
  EXPECT_STREQ(answer.error().code, "cancelled");
  EXPECT_EQ(answer.error().message, "ยกเลิกงานแล้ว");
  EXPECT_EQ(queue_.waiting(), 0u);
  // Only now is the permit free again. A count of 1 shows that the cancelled request neither kept
  // a permit nor gave back one it never had.
  held.reset();
  EXPECT_EQ(queue_.available(), 1u);
  EXPECT_EQ(testing::proxy_encode_runs(), 0u);
}

TEST_F(ProxyRequestTest, EncodeWithoutProgressStopsAtTheLimitAndLeavesNothing) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  FakeBehaviour hang = FakeBehaviour::hanging();
  // Only commands with this argument hang, so other ffmpeg runs are unaffected and the request
  // gets as far as encoding.
  hang.only_with_arg = "libx264";
  fake().behave("ffmpeg", hang);
  auto request = request_for(clip, ProxyTier::full);
  // The total limit is far away, so the stop must come from the 500 ms without progress. The
  // message rounds that up to 1 minute.
  request.limits = ProxyLimits{std::chrono::seconds(600), std::chrono::milliseconds(500)};
  auto answer = request_proxy(request, job_, queue_);
  ASSERT_FALSE(answer);
  EXPECT_STREQ(answer.error().code, "timeout");
  EXPECT_EQ(answer.error().message,
            "อ่านไฟล์ต้นฉบับไม่คืบหน้าเลย 1 นาที (ไดรฟ์เครือข่ายหลุด?) จึงหยุดไว้ "
            "ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน");
  // Other files of the source may stay. What must be absent is the video, its record and any
  // partial output.
  for (const auto& entry : fs::directory_iterator(clip.folder)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name != "proxy.mp4" && name != "proxy.json" && !name.contains(".part")) << name;
  }
}

TEST_F(ProxyRequestTest, RequestsThatNeverEncode) {
  const auto clip = testing::import_into(dir() / "project", testing::make_clip(dir() / "clip.mp4"));
  auto request = request_for(clip, ProxyTier::full);
  // Upper-case digits are refused as a malformed hash. The same digits in lower case are well
  // formed and get as far as the lookup, which finds no such source.
  request.hash = "0123456789ABCDEF0123456789ABCDEF";
  EXPECT_EQ(request_proxy(request, job_, queue_).error().message, "รหัสไฟล์ไม่ถูกต้อง");
  request.hash = "0123456789abcdef0123456789abcdef";
  EXPECT_STREQ(request_proxy(request, job_, queue_).error().code, "not_imported");

  const auto sound = testing::import_into(dir() / "project",
                                          testing::make_clip(dir() / "tone.m4a", {.video = false}));
  auto no_video = request_proxy(request_for(sound, ProxyTier::full), job_, queue_);
  ASSERT_FALSE(no_video);
  EXPECT_STREQ(no_video.error().code, "no_video");
  EXPECT_EQ(testing::proxy_encode_runs(), 0u);
}

TEST(ProxyKeyTest, KeyAndHeavySources) {
  EXPECT_EQ(proxy_source_key("/a.mp4", 10, 20).size(), 32u);
  // Changing just the last number, from 20 to 21, must change the key, since a stored proxy counts
  // as fresh by comparing keys.
  EXPECT_NE(proxy_source_key("/a.mp4", 10, 20), proxy_source_key("/a.mp4", 10, 21));
  // The steps below change one object in sequence, so each result depends on the values left by
  // the lines before it. The start is a light source: 1920x1080, h264, 30 frames a second.
  MediaInfo info;
  info.path = "/c.mp4";
  info.coded_width = 1920;
  info.coded_height = 1080;
  info.fps = 30;
  info.video_codec = "h264";
  EXPECT_FALSE(is_heavy_source(info));
  info.fps = 50;
  EXPECT_TRUE(is_heavy_source(info));
  // An unknown rate does not make a source heavy, and it stays unknown from here on, so the later
  // results come from the codec, the size or the path.
  info.fps = std::nan("");
  EXPECT_FALSE(is_heavy_source(info));
  info.video_codec = "hevc";
  EXPECT_TRUE(is_heavy_source(info));
  info.video_codec = "h264";
  info.coded_width = info.coded_height = 1080;
  EXPECT_FALSE(is_heavy_source(info));
  info.coded_width = 3840;
  EXPECT_TRUE(is_heavy_source(info));
  // The width is still 3840, yet a still image is never heavy. The extension is matched regardless
  // of case.
  info.path = "/c.PNG";
  EXPECT_FALSE(is_heavy_source(info));
}

}  // namespace
}  // namespace zorvik::media

namespace zorvik::media {
namespace {

TEST(ProxyFreshnessTest, FreshFullReplacesQuickAndUseIsRecordedAtMostHourly) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto& folder = temp.path();
  const auto now = core::unix_millis_now();
  const auto stored = [&](ProxyTier tier, std::uint64_t last_use, std::uint32_t w,
                          std::uint32_t h) {
    std::ofstream(folder / proxy_file_names(tier).video) << "video";
    ProxyMeta meta;
    meta.key = "key";
    meta.width = w;
    meta.height = h;
    meta.created_at = last_use;
    meta.used_at = last_use;
    ASSERT_TRUE(write_proxy_meta(folder, tier, meta));
  };
  const ProxySize full{960, 540};
  const ProxySize quick{640, 360};

  // A fresh quick proxy does not answer a request that needs the full one.
  stored(ProxyTier::quick, now, 640, 360);
  // The last argument says whether the request needs the full tier. With false, a quick proxy is
  // accepted as long as the key matches too.
  EXPECT_FALSE(find_fresh_proxy(folder, "key", full, quick, true));
  EXPECT_EQ(find_fresh_proxy(folder, "key", full, quick, false)->tier, ProxyTier::quick);
  EXPECT_FALSE(find_fresh_proxy(folder, "other", full, quick, false));

  // Used within the hour: the record stays as it was. Later: `usedAt` moves to now.
  stored(ProxyTier::full, now - 1000, 960, 540);
  auto found = find_fresh_proxy(folder, "key", full, quick, false);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->tier, ProxyTier::full);
  EXPECT_TRUE(found->cached);
  // One second has passed since the last use, so the lookup leaves the record unwritten.
  EXPECT_EQ(read_proxy_meta(folder, ProxyTier::full)->used_at, now - 1000);
  // A lookup that finds a fresh full proxy also removes the quick one stored earlier.
  EXPECT_FALSE(std::filesystem::exists(folder / "proxy360.mp4"));
  EXPECT_FALSE(std::filesystem::exists(folder / "proxy360.json"));

  // Two hours in milliseconds, past the limit of one hour.
  stored(ProxyTier::full, now - 2 * 3'600'000, 960, 540);
  ASSERT_TRUE(find_fresh_proxy(folder, "key", full, quick, true));
  // The new time is taken after now was read, so it can be equal or later but not earlier.
  EXPECT_GE(read_proxy_meta(folder, ProxyTier::full)->used_at, now);

  // A record of another size or format is not reused.
  EXPECT_FALSE(proxy_if_current(folder, ProxyTier::full, "key", {962, 540}));
  auto meta = *read_proxy_meta(folder, ProxyTier::full);
  meta.profile = 1;
  ASSERT_TRUE(write_proxy_meta(folder, ProxyTier::full, meta));
  // Without a key only the size and the profile are compared. The size matches here, so the
  // refusal comes from the profile alone.
  EXPECT_FALSE(proxy_if_current(folder, ProxyTier::full, std::nullopt, full));
}

}  // namespace
}  // namespace zorvik::media
