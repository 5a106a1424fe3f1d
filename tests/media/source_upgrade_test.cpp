/*
 * Checks how upgrade_source_manifest brings a stored source record to version 3. The tests write a
 * version 2 record with older_record, run the upgrade on its folder, and compare the returned
 * manifest, the picture_changed flag and the files on disk. The log kept by fake() shows which
 * tools the upgrade started, so a test can also prove that work was skipped. Three outcomes are
 * kept apart: no record gives an empty success, a failed probe gives the old record back, and a
 * cancelled run gives an error.
 */
#include "media/source_upgrade.hpp"

#include "core/read_file.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

class SourceUpgradeTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    // The base SetUp has to run first, because dir() comes from it. The folder carries the same
    // 32-digit hash that older_record puts in the manifest.
    folder_ = dir() / "project" / "media" / "0123456789abcdef0123456789abcdef";
    fs::create_directories(folder_);
  }

  // A record as an older version wrote it, with its previews present.
  Manifest older_record(const fs::path& file, std::uint32_t width, std::uint32_t height,
                        bool with_previews = true) {
    // size, imported_at and info.path hold values that do not fit the real file, so a test can see
    // which fields an upgrade keeps. Since info.path names no file, a successful probe has to use
    // original_path. Without previews the record also claims to have no video.
    Manifest manifest;
    manifest.version = 2;
    manifest.hash = "0123456789abcdef0123456789abcdef";
    manifest.original_path = file.string();
    manifest.size = 1;
    manifest.imported_at = 42;
    manifest.info.path = "as recorded";
    manifest.info.width = width;
    manifest.info.height = height;
    manifest.info.has_video = with_previews;
    if (with_previews) {
      manifest.poster = "poster.jpg";
      manifest.filmstrip = {"filmstrip_0.jpg"};
      std::ofstream(folder_ / "poster.jpg") << "old";
      std::ofstream(folder_ / "filmstrip_0.jpg") << "old";
    }
    EXPECT_TRUE(write_source_manifest(folder_, manifest));
    return manifest;
  }

  std::string record_text() {
    return core::read_file(folder_ / "source.json", 1ull << 32).value_or("<none>");
  }

  fs::path folder_;
  // Stays unset in these tests; the cancellation test brings its own source.
  core::CancelFlag flag_;
};

TEST_F(SourceUpgradeTest, CurrentRecordAndNoRecordAreAnsweredAsTheyAre) {
  // A folder that does not exist is a success holding nullopt, not an error.
  EXPECT_EQ(*upgrade_source_manifest(dir() / "nothing", flag_), std::nullopt);
  auto manifest = older_record(dir() / "x.mp4", 10, 10);
  // Version 3 is the current one. The file x.mp4 was never made, so trying to probe it would show
  // up in the runs checked below.
  manifest.version = 3;
  ASSERT_TRUE(write_source_manifest(folder_, manifest));
  const auto before = record_text();
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded);
  EXPECT_EQ((*upgraded)->manifest, manifest);
  EXPECT_FALSE((*upgraded)->picture_changed);
  EXPECT_EQ(record_text(), before);
  EXPECT_TRUE(fake().runs().empty());
}

TEST_F(SourceUpgradeTest, TurnedPhotoGetsAStillAndNewPreviews) {
  // Orientation 6 means a quarter turn, so 160x90 pixels are shown as 90x160. That differs from
  // the recorded size and makes the old previews wrong.
  const auto photo = testing::make_jpeg(dir() / "photo.jpg", 160, 90, 6);
  older_record(photo, 160, 90);
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded) << (upgraded ? "" : upgraded.error().message);
  const Manifest& manifest = (*upgraded)->manifest;
  EXPECT_TRUE((*upgraded)->picture_changed);
  EXPECT_EQ(manifest.version, 3u);
  EXPECT_EQ(manifest.still, "still.jpg");
  EXPECT_EQ(manifest.poster, "poster-v3.jpg");
  EXPECT_EQ(manifest.filmstrip, std::vector<std::string>{"filmstrip-v3_0.jpg"});
  EXPECT_EQ(manifest.info.width, 90u);
  EXPECT_EQ(manifest.info.height, 160u);
  EXPECT_EQ(manifest.info.duration, 3.0);
  EXPECT_FALSE(manifest.info.has_audio);
  EXPECT_EQ(manifest.info.path, "as recorded");
  EXPECT_EQ(manifest.imported_at, 42u);
  // New previews have versioned names, so the old files have to be deleted separately.
  EXPECT_FALSE(fs::exists(folder_ / "poster.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "filmstrip_0.jpg"));
  // The upright 90x160 picture enlarged four times; an unturned poster would be wider than high.
  EXPECT_EQ(testing::picture_size(folder_ / "poster-v3.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{360, 640}));
  EXPECT_EQ(read_source_manifest(folder_), manifest);
}

TEST_F(SourceUpgradeTest, VideoOfTheSameSizeKeepsItsPreviews) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  older_record(clip, 160, 90);
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded);
  EXPECT_FALSE((*upgraded)->picture_changed);
  EXPECT_EQ((*upgraded)->manifest.poster, "poster.jpg");
  // older_record sets neither fps nor has_audio, so these values show that info was refreshed
  // although the previews were kept.
  EXPECT_EQ((*upgraded)->manifest.info.fps, 25.0);
  EXPECT_TRUE((*upgraded)->manifest.info.has_audio);
  EXPECT_EQ(read_source_manifest(folder_)->version, 3u);
  // make_clip does its own encoding outside this log, so an empty list means that the upgrade
  // itself rendered nothing.
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
}

TEST_F(SourceUpgradeTest, VideoOfAnotherSizeGetsNewPreviews) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5, .audio = false});
  // The clip is really 160x90, as the test above relies on, so a recorded 320x180 counts as a
  // changed picture.
  older_record(clip, 320, 180);
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded);
  EXPECT_TRUE((*upgraded)->picture_changed);
  EXPECT_EQ((*upgraded)->manifest.filmstrip.size(), 6u);
  EXPECT_TRUE(fs::exists(folder_ / "filmstrip-v3_5.jpg"));
  EXPECT_FALSE(fs::exists(folder_ / "poster.jpg"));
}

TEST_F(SourceUpgradeTest, RecordWithoutPosterNeverGetsPreviews) {
  const auto wav = testing::make_wav(dir() / "a.wav", 0.5);
  older_record(wav, 160, 90, false);
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded);
  // The recorded 160x90 does not match a file without a picture, so the flag is set, yet a record
  // that had no poster gets none.
  EXPECT_TRUE((*upgraded)->picture_changed);
  EXPECT_EQ((*upgraded)->manifest.poster, std::nullopt);
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
}

TEST_F(SourceUpgradeTest, FailedProbeLeavesTheRecordUnwritten) {
  const auto record = older_record(dir() / "gone.mp4", 160, 90);
  const auto before = record_text();
  const auto upgraded = upgrade_source_manifest(folder_, flag_);
  ASSERT_TRUE(upgraded && *upgraded);
  // A missing original is not reported as an error. The record stays at version 2, so a later call
  // still finds it in need of an upgrade.
  EXPECT_EQ((*upgraded)->manifest, record);
  EXPECT_FALSE((*upgraded)->picture_changed);
  EXPECT_EQ(record_text(), before);
}

TEST_F(SourceUpgradeTest, CancelledUpgradeWritesNothing) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  older_record(clip, 160, 90);
  const auto before = record_text();
  core::CancelSource source;
  // Set before the call, so the upgrade sees the cancellation from its start.
  source.set();
  const auto upgraded = upgrade_source_manifest(folder_, source.flag());
  ASSERT_FALSE(upgraded);
  EXPECT_STREQ(upgraded.error().code, "cancelled");
  EXPECT_EQ(record_text(), before);
}

TEST_F(SourceUpgradeTest, ConcurrentUpgradesOfOneRecordDoTheWorkOnce) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 0.5});
  older_record(clip, 160, 90);
  core::Result<std::optional<UpgradedSource>> results[2];
  {
    std::jthread a([&] { results[0] = upgrade_source_manifest(folder_, flag_); });
    std::jthread b([&] { results[1] = upgrade_source_manifest(folder_, flag_); });
  }
  for (const auto& result : results) {
    ASSERT_TRUE(result && *result);
    EXPECT_EQ((*result)->manifest.version, 3u);
  }
  // One probe for two calls: whichever comes second has to wait for the first and then find
  // version 3.
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
}

}  // namespace
}  // namespace zorvik::media
