/*
 * Checks how a stored stabilisation track is found, read and turned into an ffmpeg crop. A source
 * path leads to a content hash, the hash to a folder in the project, and stab.json in that folder
 * to a StabData, which is sampled by time and written out as a sendcmd file. The tests build those
 * folders in a temporary directory with small text files, so no video is decoded. Unusable input
 * mostly has to come back as an empty result, and a command file that can't be written as an
 * error.
 */
#include "render/stab_data.hpp"

#include "core/scoped_temp_folder.hpp"
#include "media/quick_hash.hpp"
#include "media/source_manifest.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so it is closed and its bytes are flushed when the statement ends.
// The tests can read the file on their next line.
void write_text(const fs::path& file, std::string_view text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// ASSERT_TRUE returns from this helper only: if the manifest can't be written the failure is
// recorded, but the calling test carries on.
void import_record(const fs::path& project, const std::string& hash, const fs::path& original) {
  media::Manifest manifest;
  manifest.hash = hash;
  manifest.original_path = original.string();
  const auto folder = media::media_source_dir(project, hash);
  fs::create_directories(folder);
  ASSERT_TRUE(media::write_source_manifest(folder, manifest).has_value());
}

// Builds a full, applied track, so a test that wants a refusal changes just one thing. The two
// axes may differ in length, and zoom keeps the default of StabData.
StabData track(double fps, std::vector<float> dx, std::vector<float> dy) {
  StabData stab;
  stab.version = 1;
  stab.apply = true;
  stab.full = true;
  stab.fps = fps;
  stab.dx = std::move(dx);
  stab.dy = std::move(dy);
  return stab;
}

TEST(SourceManifestForPath, ByTextCanonicalFormOrHash) {
  zorvik::testing::ScopedTempFolder temp;
  const auto project = temp.path() / "project";
  const auto clip = temp.path() / "clips" / "a.mp4";
  write_text(clip, "not really a video, but bytes to hash");
  import_record(project, "0123456789abcdef0123456789abcdef", clip);

  EXPECT_EQ(source_manifest_for_path(project, clip.string()), "0123456789abcdef0123456789abcdef");
  // The same file under another spelling: the text differs from the recorded path, so only
  // resolving it can match. Folder x is created so that the path with ".." resolves on disk.
  const auto roundabout = temp.path() / "clips" / "x" / ".." / "a.mp4";
  fs::create_directories(temp.path() / "clips" / "x");
  EXPECT_EQ(source_manifest_for_path(project, roundabout.string()),
            "0123456789abcdef0123456789abcdef");

  // Never imported under this path: found through its content hash when that folder has a
  // record, else not at all.
  const auto copy = temp.path() / "elsewhere" / "b.mp4";
  write_text(copy, "another file");
  EXPECT_EQ(source_manifest_for_path(project, copy.string()), std::nullopt);
  const auto hash = media::quick_file_hash(copy);
  ASSERT_TRUE(hash.has_value());
  // The hash folder alone is not a record. The lookup answers with the hash only once source.json
  // is there, and here a bare "{}" is enough.
  fs::create_directories(media::media_source_dir(project, *hash));
  EXPECT_EQ(source_manifest_for_path(project, copy.string()), std::nullopt);
  write_text(media::media_source_dir(project, *hash) / "source.json", "{}");
  EXPECT_EQ(source_manifest_for_path(project, copy.string()), *hash);

  EXPECT_EQ(source_manifest_for_path(temp.path() / "none", "/no/such/file.mp4"), std::nullopt);
}

TEST(ReadStabData, VersionKeysAndDefaults) {
  zorvik::testing::ScopedTempFolder temp;
  // Every call overwrites the same stab.json, so each expectation sees only its own text.
  const auto read = [&](std::string_view text) {
    write_text(temp.path() / "stab.json", text);
    return read_stab_data(temp.path());
  };
  const auto full = read(
      R"({"version":1,"shake":0.4,"apply":true,"full":true,"zoom":1.05,"fps":30,
          "dx":[0.01,-0.02],"dy":[0,0.5],"note":"extra keys are fine"})");
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->dx, (std::vector<float>{0.01f, -0.02f}));
  EXPECT_EQ(full->zoom, 1.05);
  // Leaving out dx and dy is allowed and gives empty tracks.
  const auto bare = read(R"({"version":1,"shake":0,"apply":false,"full":true,"zoom":1,"fps":30})");
  ASSERT_TRUE(bare.has_value());
  EXPECT_TRUE(bare->dx.empty() && bare->dy.empty());
  // One fault in each refused text: an unknown version, a missing fps, a string for a boolean, a
  // repeated key, text after the closing brace, and a track element that is not a number.
  EXPECT_FALSE(read(R"({"version":2,"shake":0,"apply":true,"full":true,"zoom":1,"fps":30})"));
  EXPECT_FALSE(read(R"({"version":1,"shake":0,"apply":true,"full":true,"zoom":1})"));
  EXPECT_FALSE(read(R"({"version":1,"shake":0,"apply":"yes","full":true,"zoom":1,"fps":30})"));
  EXPECT_FALSE(
      read(R"({"version":1,"version":1,"shake":0,"apply":true,"full":true,"zoom":1,"fps":30})"));
  EXPECT_FALSE(read(R"({"version":1,"shake":0,"apply":true,"full":true,"zoom":1,"fps":30} x)"));
  EXPECT_FALSE(
      read(R"({"version":1,"shake":0,"apply":true,"full":true,"zoom":1,"fps":30,"dx":["a"]})"));
  // A missing file gives the same empty answer as a malformed one.
  fs::remove(temp.path() / "stab.json");
  EXPECT_FALSE(read_stab_data(temp.path()));
}

TEST(StabOffsetAt, InterpolatesWithinTheShorterTrack) {
  const auto stab = track(30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 10, 20, 30, 40, 50, 60, 70});
  // 0.05 s at 30 fps is position 1.5, halfway between samples 1 and 2: dx 1.5 and dy 15.
  EXPECT_EQ(stab_offset_at(stab, 0.05), (std::pair<double, double>{1.5, 15}));
  EXPECT_EQ(stab_offset_at(stab, -3), (std::pair<double, double>{0, 0}));
  // Times outside the track are held at its ends. dy has 8 samples, so the last usable index is 7
  // for both axes and dx stops at 7, not 9.
  EXPECT_EQ(stab_offset_at(stab, 100), (std::pair<double, double>{7, 70}));
  // One empty axis leaves no common samples, so the offset is zero on both.
  EXPECT_EQ(stab_offset_at(track(30, {}, {1}), 1), (std::pair<double, double>{0, 0}));
}

TEST(StabSendcmdFilter, CommandLinesAndCrop) {
  zorvik::testing::ScopedTempFolder temp;
  const auto cmd = stab_cmd_path(temp.path(), 7);
  EXPECT_EQ(cmd.filename(), "stab_0007.cmd");
  // 60 samples at 25 fps last 2.4 s, more than the 2 s asked for below, so the track doesn't run
  // out.
  auto stab = track(25, std::vector<float>(60, 0.01f), std::vector<float>(60, -0.01f));
  stab.zoom = 1.3;  // used as 1.1
  const auto crop = stab_sendcmd_filter(stab, 1920, 1080, 0, 2, cmd);
  // Two layers to check: the outer one says the call did not fail, the inner one that there is a
  // crop to apply.
  ASSERT_TRUE(crop.has_value());
  ASSERT_TRUE(crop->has_value());
  // 1920 / 1.1 / 2 = 872.7 → 1744; 1080 / 1.1 / 2 = 490.9 → 980; slack 176 and 100.
  EXPECT_EQ((*crop)->width, 1744u);
  EXPECT_EQ((*crop)->height, 980u);
  // The crop starts centred in the slack and moves by the offset times the source size: x is 88 +
  // 0.01 × 1920 = 107.2, so 107, and y is 50 - 0.01 × 1080 = 39.2, so 39.
  EXPECT_EQ((*crop)->prefix, "sendcmd=f=" + cmd.string() + ",crop@stab=w=1744:h=980:x=107:y=39,");
  const auto lines = read_text(cmd);
  // Two seconds at 25 fps are 50 steps, and both ends get a line, which makes 51.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 51);
  EXPECT_TRUE(
      lines.starts_with("0.000000 crop@stab x 107, crop@stab y 39;\n"
                        "0.030000 crop@stab x 107, crop@stab y 39;\n"))
      << lines.substr(0, 100);
}

TEST(StabSendcmdFilter, NothingForUnusableTracks) {
  zorvik::testing::ScopedTempFolder temp;
  const auto cmd = stab_cmd_path(temp.path(), 1);
  // True only for a call that succeeds without a crop. An error would fail the expectation too.
  const auto none = [&](const StabData& stab, std::uint32_t width) {
    auto crop = stab_sendcmd_filter(stab, width, 1080, 0, 1, cmd);
    return crop.has_value() && !crop->has_value();
  };
  // The width of 15 is what rules this out: the next test gets as far as writing the file with the
  // same track at 1920.
  EXPECT_TRUE(none(track(30, {0.1f}, {0.1f}), 15));
  EXPECT_TRUE(none(track(30, {}, {}), 1920));
  auto off = track(30, {0.1f}, {0.1f});
  off.apply = false;
  EXPECT_TRUE(none(off, 1920));
  EXPECT_TRUE(none(track(0, {0.1f}, {0.1f}), 1920));
  EXPECT_TRUE(none(track(1e9, {0.1f}, {0.1f}), 1920));
  // None of the refused tracks may leave a command file behind.
  EXPECT_FALSE(fs::exists(cmd));
}

TEST(StabSendcmdFilter, UnwritableCommandFileIsAnIoError) {
  zorvik::testing::ScopedTempFolder temp;
  // A regular file stands where the parent folder should be, so the command file can't be created
  // under it.
  write_text(temp.path() / "not-a-folder", "");
  const auto crop = stab_sendcmd_filter(track(30, {0.1f}, {0.1f}), 1920, 1080, 0, 1,
                                        temp.path() / "not-a-folder" / "stab_0001.cmd");
  ASSERT_FALSE(crop.has_value());
  EXPECT_STREQ(crop.error().code, "io");
  EXPECT_TRUE(crop.error().message.starts_with("เขียนไฟล์กันสั่น")) << crop.error().message;
}

TEST(CollectStabData, KeepsAppliedTracksOfImportedVideos) {
  zorvik::testing::ScopedTempFolder temp;
  const auto project = temp.path() / "project";
  const auto clip = temp.path() / "a.mp4";
  write_text(clip, "video bytes");
  import_record(project, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", clip);
  write_text(media::media_source_dir(project, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa") / "stab.json",
             R"({"version":1,"shake":1,"apply":true,"full":true,"zoom":1.05,"fps":30,
                 "dx":[0.1],"dy":[0.2]})");
  std::map<std::string, media::MediaInfo> sources;
  sources["s1"].path = clip.string();
  sources["s1"].has_video = true;
  sources["s2"].path = (temp.path() / "photo.PNG").string();
  sources["s2"].has_video = true;
  // s2 names a PNG that was never imported and s9 is not in the map. Both drop out quietly and
  // don't spoil the result for s1.
  const auto tracks = collect_stab_data({"s1", "s2", "s9"}, sources, project);
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks.at("s1").dy, std::vector<float>{0.2f});
  // The stab.json of s1 is still there and applied, yet without a picture the source is left out.
  sources["s1"].has_video = false;
  EXPECT_TRUE(collect_stab_data({"s1"}, sources, project).empty());
}

}  // namespace
}  // namespace zorvik::render
