/*
 * Runs imports of small media files built on the spot and compares what comes back with what is on
 * disk. A test calls import_source for one file or import_paths for a list, then checks the
 * returned entry, the record source.json, the derived files in media/<hash> of the project, and
 * the progress events. The fixture's fake() keeps a list of the ffmpeg and ffprobe runs, so a test
 * can prove that a record was reused by the absence of runs, and reset() has to come after the
 * setup import for such a count to mean anything. SideBySideImportTest repeats imports in separate
 * projects with different child limits, to show that parallel work changes neither files, reports
 * nor errors.
 */
#include "media/source_import.hpp"
#include "media/ffmpeg_text.hpp"

#include "core/clock.hpp"
#include "core/read_file.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/media_fixtures.hpp"
#include "media/ordered_steps.hpp"
#include "media/quick_hash.hpp"
#include "media/source_manifest.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <map>
#include <thread>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives each test its own empty project folder and a progress log. MediaTest::SetUp must run
// first, because the project folder is made under dir().
class SourceImportTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    project_ = dir() / "project";
    fs::create_directories(project_);
  }
  // Imports with a window of base 0 and span 100, so the percentages in the log are those of the
  // whole job and need no rescaling. Events of repeated calls pile up in log_; a test that checks
  // only a later import needs a log of its own.
  core::Result<SourceEntry> import_one(const fs::path& file) {
    return import_source(project_, file.string(), {log_.reporter(), flag_},
                         {.base = 0, .span = 100});
  }
  // Deliberately separate from the folder of the source clips, so that counting entries in a
  // source folder never meets the inputs.
  fs::path project_;
  core::CancelFlag flag_;
  testing::ProgressLog log_;
};

// Turns events into short strings in tenths of a percent, which avoids comparing doubles exactly:
// 33.3 becomes "333" and 66.7 becomes "667".
std::vector<std::string> phases(const std::vector<core::ProgressEvent>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) {
    out.push_back(event.phase + " " + std::to_string(static_cast<int>(std::round(event.pct * 10))));
  }
  return out;
}

TEST_F(SourceImportTest, ImportsAClipAndNamesWhatFailsForTheOthers) {
  // The size and length are chosen for the checks below: the 960 by 540 picture has to be scaled
  // down for the poster.
  const auto clip = testing::make_clip(dir() / "clip.mp4",
                                       {.width = 960, .height = 540, .seconds = 12, .rate = 5});
  const auto text = dir() / "x.xyz";
  std::ofstream(text) << "not media";
  const std::vector<std::string> paths = {clip.string(), (dir() / "missing.mp4").string(),
                                          text.string()};
  // The outer result covers the call as a whole and each item carries its own result. A file that
  // fails therefore leaves the outer result good, and the items keep the order of the paths.
  const auto items = import_paths(project_, paths, core::JobContext{log_.reporter(), flag_});
  ASSERT_TRUE(items) << items.error().message;
  ASSERT_EQ(items->size(), 3u);

  const auto& first = (*items)[0];
  ASSERT_TRUE(first.result) << first.result.error().message;
  const SourceEntry& entry = *first.result;
  // The folder name is computed here from the content, independently of the import, so a wrong
  // hash in the entry cannot hide a wrong folder.
  const auto hash = quick_file_hash(clip);
  ASSERT_TRUE(hash);
  EXPECT_EQ(entry.hash, *hash);
  const fs::path folder = project_ / "media" / *hash;
  EXPECT_EQ(entry.dir, folder.string());
  // Compared in canonical form, because the temporary folder may itself be reached through a
  // symbolic link.
  EXPECT_EQ(entry.path, fs::canonical(clip).string());
  EXPECT_EQ(entry.original_path, entry.path);
  EXPECT_FALSE(entry.cached);
  EXPECT_FALSE(entry.transcribed);
  EXPECT_NEAR(entry.info.duration, 12, 0.1);
  EXPECT_EQ(entry.poster, (folder / "poster.jpg").string());
  ASSERT_EQ(entry.filmstrip.size(), 6u);
  EXPECT_EQ(entry.filmstrip[5], (folder / "filmstrip_5.jpg").string());
  // Only the height of a frame is fixed; the width follows from the shape of the clip.
  for (const auto& frame : entry.filmstrip) {
    EXPECT_EQ(testing::picture_size(frame).second, 160u) << frame;
  }
  const auto poster_size = testing::picture_size(folder / "poster.jpg");
  // The poster fits a box of 640 by 640 and keeps its shape: 960 by 540 times 2/3 gives 640 by
  // 360.
  EXPECT_EQ(poster_size, (std::pair<std::uint32_t, std::uint32_t>{640, 360}));
  EXPECT_EQ(entry.audio_wav, (folder / "audio.wav").string());
  const auto audio = testing::audio_format(folder / "audio.wav");
  EXPECT_EQ(audio.sample_rate, 16000u);
  EXPECT_EQ(audio.channels, 1u);
  EXPECT_EQ(audio.sample_fmt, "s16");
  EXPECT_EQ(audio.codec, "pcm_s16le");

  // The record holds plain file names where the entry holds full paths. The nine directory entries
  // counted below are source.json, poster.jpg, six filmstrip frames and audio.wav.
  const auto manifest = read_source_manifest(folder);
  ASSERT_TRUE(manifest);
  EXPECT_EQ(manifest->version, 3u);
  EXPECT_EQ(manifest->audio, "audio.wav");
  EXPECT_EQ(manifest->poster, "poster.jpg");
  EXPECT_EQ(manifest->size, fs::file_size(clip));
  EXPECT_GT(manifest->imported_at, 0u);
  // Only the record and the derived files: every temporary is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 9);

  // The missing file is compared as a whole serialized error, which also proves that it carries no
  // hint or detail.
  ASSERT_FALSE((*items)[1].result);
  EXPECT_EQ(
      json(core::serialize_app_error((*items)[1].result.error())),
      (json{{"code", "not_found"}, {"message", "ไม่พบไฟล์ " + paths[1] + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"}}));
  ASSERT_FALSE((*items)[2].result);
  const auto& unsupported = (*items)[2].result.error();
  EXPECT_STREQ(unsupported.code, "unsupported_format");
  EXPECT_EQ(unsupported.message, "ไฟล์ .xyz ไม่ใช่วิดีโอ เสียง หรือรูปที่รองรับ");
  EXPECT_EQ(unsupported.hint, "รองรับวิดีโอ (MP4, MOV), เสียง (MP3, WAV) และรูป (JPG, PNG, HEIC)");
  EXPECT_TRUE(unsupported.detail.has_value());
  // A failed file leaves no record behind.
  const auto text_hash = quick_file_hash(text);
  EXPECT_FALSE(fs::exists(project_ / "media" / *text_hash / "source.json"));

  // Each file has its third of the job; each window ends in "done", and the job in "done" 100.
  const auto events = log_.events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().phase, "probe");
  EXPECT_EQ(events.front().pct, 0);
  EXPECT_EQ(events.front().message, "กำลังอ่านไฟล์ clip.mp4");
  // Percentages must never fall across file borders, so one running value is kept for the whole
  // job and not one for each file.
  double last_pct = 0;
  std::vector<double> dones;
  for (const auto& event : events) {
    EXPECT_GE(event.pct, last_pct) << event.phase;
    last_pct = event.pct;
    if (event.phase == "done") {
      dones.push_back(event.pct);
    }
    // Only the clip gets as far as pictures and sound, so these steps must stay inside the first
    // third.
    if (event.phase == "thumbs" || event.phase == "audio") {
      EXPECT_LE(event.pct, 33.3);
    }
  }
  EXPECT_EQ(dones, (std::vector<double>{33.3, 100}));
  EXPECT_EQ(events.back().phase, "done");
  // The missing file reports nothing, so the clip's "done" at 33.3 is followed directly by the
  // probe of the third file at 66.7. That file fails there, and the last event closes the job.
  EXPECT_EQ(phases({events.end() - 3, events.end()}),
            (std::vector<std::string>{"done 333", "probe 667", "done 1000"}));
  const auto audio_start = std::find_if(events.begin(), events.end(),
                                        [](const auto& event) { return event.phase == "audio"; });
  ASSERT_NE(audio_start, events.end());
  EXPECT_EQ(audio_start->message, "กำลังแยกเสียง clip.mp4");
  // The sound starts 40 percent into the file's window: 0.4 times 33.3 is about 13.3.
  EXPECT_NEAR(audio_start->pct, 13.3, 0.05);
}

TEST_F(SourceImportTest, ReimportIsAnsweredFromTheRecordWithoutFfmpeg) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1});
  const auto first = import_one(clip);
  ASSERT_TRUE(first) << first.error().message;
  // Drops the runs of the first import; otherwise the check for no runs at all could not hold.
  fake().reset();
  // A second log keeps the events of the first import out of the exact list compared below.
  testing::ProgressLog second_log;
  const auto again = import_source(project_, clip.string(), {second_log.reporter(), flag_},
                                   {.base = 0, .span = 100});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->poster, first->poster);
  EXPECT_EQ(again->info, first->info);
  EXPECT_TRUE(fake().runs().empty());
  // A reused record skips the picture and sound steps, so the reports jump from the probe at 0
  // straight to the end.
  EXPECT_EQ(phases(second_log.events()), (std::vector<std::string>{"probe 0", "done 1000"}));
}

TEST_F(SourceImportTest, MissingDerivedFileMeansAFreshImport) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1});
  const auto first = import_one(clip);
  ASSERT_TRUE(first);
  // The record itself stays intact and still names the poster. Reuse therefore has to depend on
  // the derived files being present, not on the record alone.
  fs::remove(*first->poster);
  fake().reset();
  const auto again = import_one(clip);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->cached);
  EXPECT_TRUE(fs::exists(*again->poster));
  // One probe, counted since the reset, shows that the whole import ran again.
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
}

TEST_F(SourceImportTest, MovedFileIsRecognisedByItsContent) {
  // Without sound the import has less to make; only the paths matter in this test.
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  ASSERT_TRUE(import_one(clip));
  fs::create_directories(dir() / "moved");
  const auto copy = dir() / "moved" / "clip.mp4";
  fs::copy_file(clip, copy);

  // The old copy is still there: the record keeps pointing at it.
  auto reused = import_one(copy);
  // The copy has the same bytes and so the same hash, which leads it to the folder made for the
  // first clip.
  ASSERT_TRUE(reused) << reused.error().message;
  EXPECT_TRUE(reused->cached);
  EXPECT_EQ(reused->original_path, fs::canonical(clip).string());

  // With the first path gone, the record would point at nothing, so the next import has to move it
  // to the copy.
  fs::remove(clip);
  reused = import_one(copy);
  ASSERT_TRUE(reused);
  EXPECT_EQ(reused->original_path, fs::canonical(copy).string());
  const auto manifest = read_source_manifest(reused->dir);
  EXPECT_EQ(manifest->original_path, fs::canonical(copy).string());
  // The modification time must move together with the path. A record with the new path and the old
  // time would describe neither file.
  EXPECT_EQ(manifest->mtime_ms, core::unix_millis(fs::last_write_time(copy)));
}

// Files larger than 2 MiB that share size, head and tail but differ in the middle: the record of
// one is never reused for the other.
TEST_F(SourceImportTest, RecordIsNotReusedForAFileWithAnotherMiddle) {
  // Three MiB leaves a middle outside the head and tail that the quick hash reads. The byte
  // changed below is at 3,145,728 / 2 = 1,572,864, halfway through the file.
  constexpr std::size_t kSize = 3 * 1'048'576;
  std::string bytes(kSize, 'a');
  const auto first = dir() / "first.mp4";
  std::ofstream(first, std::ios::binary) << bytes;
  bytes[kSize / 2] = 'b';
  const auto second = dir() / "second.mp4";
  std::ofstream(second, std::ios::binary) << bytes;
  const auto hash = quick_file_hash(first);
  // This equality is the premise of the test. With different hashes the second file would get a
  // folder of its own and never meet the record of the first.
  ASSERT_EQ(hash, quick_file_hash(second));

  // A record of the first, as an import would have left it (no derived files).
  Manifest manifest;
  // Poster, filmstrip and audio stay unset, so there is no derived file whose absence could force
  // a fresh import. The outcome then depends on the content check alone.
  manifest.hash = *hash;
  manifest.original_path = fs::canonical(first).string();
  manifest.size = kSize;
  manifest.middle_hash = **middle_block_hash(first);
  const auto folder = media_source_dir(project_, *hash);
  fs::create_directories(folder);
  ASSERT_TRUE(write_source_manifest(folder, manifest));
  // Kept byte for byte, to show after the refusal that the record was not rewritten, not even with
  // equal values.
  const auto before = core::read_file(folder / "source.json", 1ull << 32);

  const auto refused = import_one(second);
  ASSERT_FALSE(refused);
  // The second file is refused and not imported afresh, since its quick hash names the same folder
  // and a new import would overwrite the source that is already there.
  EXPECT_STREQ(refused.error().code, "hash_mismatch");
  EXPECT_EQ(refused.error().message, "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เนื้อหาไม่ตรงกัน");
  EXPECT_EQ(core::read_file(folder / "source.json", 1ull << 32), before);

  // A record without its own middle hash is compared with its file, when that is still there.
  manifest.middle_hash.reset();
  // Now the first file must still be on disk, because its middle can only be learned by reading
  // it.
  ASSERT_TRUE(write_source_manifest(folder, manifest));
  EXPECT_STREQ(import_one(second).error().code, "hash_mismatch");

  // The same content at another path is reused.
  const auto copy = dir() / "copy.mp4";
  fs::copy_file(first, copy);
  const auto reused = import_one(copy);
  ASSERT_TRUE(reused) << reused.error().message;
  EXPECT_TRUE(reused->cached);
  // Nothing has been probed so far in this test: the refusals and the reuse were all decided by
  // comparing content. This also makes the count of one at the end exact.
  EXPECT_TRUE(fake().runs().empty());

  // The record's own file rewritten in its middle: the stale record is not answered from; the
  // file is imported afresh (and, being no real video, fails in the probe).
  manifest.middle_hash = **middle_block_hash(first);
  ASSERT_TRUE(write_source_manifest(folder, manifest));
  // The record keeps the middle hash taken before this overwrite, while the quick hash of the path
  // stays the same. Only the middle can tell that the file changed.
  fs::copy_file(second, first, fs::copy_options::overwrite_existing);
  const auto rewritten = import_one(first);
  ASSERT_FALSE(rewritten);
  // Another error than for the second file: here the path is the record's own, so its content is
  // taken as new instead of being refused as a different file.
  EXPECT_STREQ(rewritten.error().code, "probe_failed");
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
}

TEST_F(SourceImportTest, TurnedPhotoBecomesAnUprightThreeSecondStill) {
  // The picture is stored 160 wide and 90 high and comes out as 90 by 160, so the turn is applied
  // in the still and not left to whoever shows it.
  const auto photo = testing::make_jpeg(dir() / "photo.jpg", 160, 90, 6);
  const auto entry = import_one(photo);
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ(entry->path, (fs::path(entry->dir) / "still.jpg").string());
  EXPECT_EQ(entry->original_path, fs::canonical(photo).string());
  EXPECT_EQ(entry->info.width, 90u);
  EXPECT_EQ(entry->info.height, 160u);
  // A photo has no length of its own; the entry gives it three seconds at 25 frames a second, so
  // it can be handled like a clip. One filmstrip frame is enough, as the picture never changes.
  EXPECT_EQ(entry->info.duration, 3.0);
  EXPECT_EQ(entry->info.fps, 25.0);
  EXPECT_FALSE(entry->info.has_audio);
  EXPECT_EQ(entry->audio_wav, std::nullopt);
  EXPECT_EQ(entry->filmstrip.size(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(entry->dir) / "audio.wav"));
  const auto events = log_.events();
  // Must be an assertion that stops the test, since events[1] and events[2] are read below. Four
  // events also mean that no sound step was reported.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(phases(events),
            (std::vector<std::string>{"probe 0", "probe 50", "thumbs 100", "done 1000"}));
  EXPECT_EQ(events[1].message, "กำลังเตรียมรูป photo.jpg");
  EXPECT_EQ(events[2].message, "กำลังสร้างภาพตัวอย่าง photo.jpg");
}

TEST_F(SourceImportTest, HeicPhotoIsShownThroughItsStill) {
  const auto photo = testing::make_heic(dir() / "IMG_0001.HEIC");
  const auto entry = import_one(photo);
  // The detail is printed as well, because the message alone does not show what the converter
  // said.
  ASSERT_TRUE(entry) << entry.error().message << " " << entry.error().detail.value_or("");
  EXPECT_EQ(entry->path, (fs::path(entry->dir) / "still.jpg").string());
  EXPECT_EQ(entry->info.width, 160u);
  // The record has the plain name, the entry above the full path built from it.
  EXPECT_EQ(read_source_manifest(entry->dir)->still, "still.jpg");
  // Same step as for a JPEG photo, but worded as a conversion, as the format really changes here.
  EXPECT_EQ(log_.events()[1].message, "กำลังแปลง HEIC เป็น JPG IMG_0001.HEIC");
}

TEST_F(SourceImportTest, UnreadablePhotoIsWordedAsAPhoto) {
  // The extension promises a picture and the content is text, so the failure comes from reading
  // it. The code remains "ffmpeg_failed" and only the words are those for a photo, unlike the
  // unknown extension .xyz, which gets another code.
  const auto photo = dir() / "broken.png";
  std::ofstream(photo) << "not a picture";
  const auto entry = import_one(photo);
  ASSERT_FALSE(entry);
  EXPECT_STREQ(entry.error().code, "ffmpeg_failed");
  EXPECT_EQ(entry.error().message, "อ่านรูป .png ไม่สำเร็จ");
  EXPECT_EQ(entry.error().hint, "ไฟล์รูปอาจเสียหาย ลองเปิดแล้วบันทึกเป็น JPG ใหม่ แล้วนำเข้าอีกครั้ง");
}

TEST_F(SourceImportTest, AudioOnlyFileGetsAudioAndNoPictures) {
  // A cover is stored in an MP3 as a picture stream. It must not turn the song into a video, so
  // poster, filmstrip and "thumbs" reports all have to be absent.
  const auto song = testing::make_mp3_with_cover(dir() / "song.mp3", 1.0);
  const auto entry = import_one(song);
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ(entry->poster, std::nullopt);
  EXPECT_TRUE(entry->filmstrip.empty());
  ASSERT_TRUE(entry->audio_wav);
  EXPECT_EQ(testing::audio_format(*entry->audio_wav).sample_rate, 16000u);
  for (const auto& event : log_.events()) {
    EXPECT_NE(event.phase, "thumbs");
  }
}

TEST_F(SourceImportTest, ClassifiesFailuresByExtension) {
  const auto failed = ffmpeg_failed_error("x", "boom");
  // A known video extension leaves the error as it is. An unknown or absent extension changes it
  // to the unsupported wording, but only if the failure can be blamed on the file: a missing
  // ffmpeg is passed through even for .xyz.
  EXPECT_EQ(classify_import_failure("/p/a.mp4", failed), failed);
  EXPECT_EQ(classify_import_failure("/p/noext", failed).message, "ไฟล์นี้ ไม่ใช่วิดีโอ เสียง หรือรูปที่รองรับ");
  const auto missing = core::app_error_new("ffmpeg_missing", "x");
  EXPECT_EQ(classify_import_failure("/p/a.xyz", missing), missing);
  // The extension is matched and shown in lower case. The detail survives the rewording, so the
  // original cause is not lost.
  EXPECT_EQ(classify_import_failure("/p/a.HEIC", failed).message, "อ่านรูป .heic ไม่สำเร็จ");
  EXPECT_EQ(classify_import_failure("/p/a.HEIC", failed).detail, "boom");
}

TEST_F(SourceImportTest, CancelDuringASecondFileEndsTheWholeCall) {
  const auto one = testing::make_clip(dir() / "one.mp4", {.seconds = 1});
  // The different frame rate makes the content differ. An identical second clip would be answered
  // from the record of the first and never reach a sound step.
  const auto two = testing::make_clip(dir() / "two.mp4", {.seconds = 1, .rate = 30});
  core::CancelSource source;
  // Only the start of a sound step carries a message; the extraction's own reports have none.
  // Counting those with a message therefore counts files, and 2 means that two.mp4 has begun.
  int audio_reports = 0;
  const auto progress = core::job_progress_new("import-x", [&](const core::ProgressEvent& event) {
    // The second file's audio step starts: the user presses cancel.
    if (event.phase == "audio" && event.message && ++audio_reports == 2) {
      source.set();
    }
  });
  const std::vector<std::string> paths = {one.string(), two.string()};
  const auto items = import_paths(project_, paths, core::JobContext{progress, source.flag()});
  // A cancel fails the outer result, unlike a file's own failure, which is kept in its item.
  ASSERT_FALSE(items);
  EXPECT_STREQ(items.error().code, "cancelled");
  // What was finished before the cancel stays usable; the interrupted file gets no record, so it
  // cannot be mistaken for an imported one.
  EXPECT_TRUE(fs::exists(project_ / "media" / *quick_file_hash(one) / "source.json"));
  EXPECT_FALSE(fs::exists(project_ / "media" / *quick_file_hash(two) / "source.json"));
}

TEST_F(SourceImportTest, OlderRecordIsUpgradedWhenReimported) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1});
  const auto first = import_one(clip);
  ASSERT_TRUE(first);
  auto manifest = *read_source_manifest(first->dir);
  // Makes the current record look like an older one, with a frame rate of 0 that only a new probe
  // can correct.
  manifest.version = 2;
  manifest.info.fps = 0;
  ASSERT_TRUE(write_source_manifest(first->dir, manifest));
  fake().reset();
  const auto again = import_one(clip);
  ASSERT_TRUE(again);
  // An upgrade still counts as reuse: one probe refreshes the info and the derived files are kept.
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->info.fps, 25.0);
  EXPECT_EQ(read_source_manifest(first->dir)->version, 3u);
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
  // The picture kept its size: no preview was made again.
  EXPECT_TRUE(fake().runs_of("ffmpeg").empty());
}

TEST_F(SourceImportTest, ConcurrentImportsOfOneFileShareTheWork) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1});
  // Each thread writes only its own result and log, so these need no lock.
  core::Result<SourceEntry> results[2];
  testing::ProgressLog logs[2];
  {
    std::jthread a([&] {
      results[0] = import_source(project_, clip.string(), {logs[0].reporter(), flag_},
                                 {.base = 0, .span = 100});
    });
    // The second thread may start during the first one's work or after it. Both orders must end
    // the same way, so no timing is forced.
    std::jthread b([&] {
      results[1] = import_source(project_, clip.string(), {logs[1].reporter(), flag_},
                                 {.base = 0, .span = 100});
    });
  }
  // Read only after the block has closed: the jthread destructors join there, and before that the
  // results could still be written.
  ASSERT_TRUE(results[0]) << results[0].error().message;
  ASSERT_TRUE(results[1]) << results[1].error().message;
  // Exactly one of the two did the work and the other was answered from its record; which one is
  // left open.
  EXPECT_NE(results[0]->cached, results[1]->cached);
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
}

// Side by side and one at a time, the same content goes into two projects.
class SideBySideImportTest : public SourceImportTest {
 protected:
  // Keeps the outcome of one import together with its events and folder, so two runs can be
  // compared after their logs are gone.
  struct Imported {
    core::Result<SourceEntry> entry;
    std::vector<core::ProgressEvent> events;
    fs::path folder;
  };
  // Imports into a new project called name, since a shared one would answer the second run from
  // the first one's record. A max_children of 1 runs the steps one at a time, and 0 leaves the
  // number to the default limit. The folder is worked out from the file's hash, so it is known
  // even if the import failed.
  Imported import_into(const std::string& name, const fs::path& file, std::size_t max_children) {
    const fs::path project = dir() / name;
    fs::create_directories(project);
    testing::ProgressLog log;
    Imported out;
    out.entry = import_source(project, file.string(), {log.reporter(), flag_},
                              {.base = 0, .span = 100}, max_children);
    out.events = log.events();
    out.folder = project / "media" / *quick_file_hash(file);
    return out;
  }
};

// Every name in a source folder with its bytes.
std::map<std::string, std::string> folder_bytes(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& item : fs::directory_iterator(folder)) {
    files[item.path().filename().string()] = *core::read_file(item.path(), 1ull << 32);
  }
  return files;
}

// The events with the extraction's own reports left out: how many of those come depends on
// how fast ffmpeg runs.
std::vector<std::string> steps_reported(const std::vector<core::ProgressEvent>& events) {
  std::vector<std::string> out;
  for (const auto& event : events) {
    if (event.phase != "audio" || event.message) {
      // Percentages are kept to six decimals here, finer than in phases(): 13.30 and 13.32 differ,
      // while phases() gives 133 for both.
      out.push_back(event.phase + " " + std::to_string(event.pct) + " " +
                    event.message.value_or(""));
    }
  }
  return out;
}

TEST_F(SideBySideImportTest, MakesTheSameFilesAndReportsAsOneAtATime) {
  const auto clip = testing::make_clip(dir() / "clip.mp4",
                                       {.width = 320, .height = 180, .seconds = 3, .rate = 10});
  const auto alone = import_into("alone", clip, 1);
  const auto together = import_into("together", clip, 0);
  ASSERT_TRUE(alone.entry) << alone.entry.error().message;
  ASSERT_TRUE(together.entry) << together.entry.error().message;

  auto alone_files = folder_bytes(alone.folder);
  auto together_files = folder_bytes(together.folder);
  ASSERT_EQ(alone_files.size(), 9u);
  // The records differ only in when they were made.
  auto alone_record = *read_source_manifest(alone.folder);
  auto together_record = *read_source_manifest(together.folder);
  // The time of import is the one field allowed to differ, so it is levelled before the records
  // are compared whole.
  together_record.imported_at = alone_record.imported_at;
  EXPECT_EQ(together_record, alone_record);
  // The raw bytes of the records contain that time. They leave the byte comparison only after they
  // were compared in parsed form above.
  alone_files.erase("source.json");
  together_files.erase("source.json");
  EXPECT_EQ(together_files, alone_files);
  // The replies differ only in the project they name.
  std::string expected = core::record::write(*alone.entry).dump();
  // The 7 is the length of "/alone/". Searching again from the same place cannot loop for ever,
  // because the replacement does not contain the text searched for.
  for (auto at = expected.find("/alone/"); at != std::string::npos;
       at = expected.find("/alone/", at)) {
    expected.replace(at, 7, "/together/");
  }
  EXPECT_EQ(core::record::write(*together.entry).dump(), expected);

  EXPECT_EQ(steps_reported(together.events), steps_reported(alone.events));
  // The extraction's reports come after its start and before the end, never going back.
  const auto audio_start = std::find_if(together.events.begin(), together.events.end(),
                                        [](const auto& event) { return event.phase == "audio"; });
  ASSERT_NE(audio_start, together.events.end());
  EXPECT_EQ(audio_start->message, "กำลังแยกเสียง clip.mp4");
  double last = audio_start->pct;
  // Stops one short of the end, so the closing "done" is checked on its own. Every event in
  // between must belong to the sound, so no late picture report may slip in after it.
  for (auto it = audio_start + 1; it + 1 != together.events.end(); ++it) {
    EXPECT_EQ(it->phase, "audio");
    EXPECT_GE(it->pct, last);
    last = it->pct;
  }
  EXPECT_EQ(together.events.back().phase, "done");
}

// One child fails: the import ends with the error and leaves exactly what one at a time would:
// nothing, not even the pictures made before the failure, since without a record they describe
// no source and nothing else would take them away.
TEST_F(SideBySideImportTest, AFailedChildLeavesWhatOneAtATimeWould) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 2, .rate = 10});
  // Each an argument only the failing runs have: the poster's, a filmstrip frame's (after the
  // poster), the sound's (after the poster and the filmstrip).
  const std::string cases[] = {
      jpeg_frame_filter("scale=640:640:force_original_aspect_ratio=decrease"),
      jpeg_frame_filter("scale=-2:160"),
      "pcm_s16le",
  };
  // Numbers the projects, so that no case starts from a media folder left by an earlier one.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    auto failing = testing::FakeBehaviour::failing(1, "Invalid data found when processing input");
    // Limits the failure to the runs with this argument. The others succeed and leave files
    // behind, which is what makes the later check for a removed folder worth something.
    failing.only_with_arg = c;
    fake().behave("ffmpeg", failing);
    const auto alone = import_into("alone" + std::to_string(n), clip, 1);
    const auto together = import_into("together" + std::to_string(n), clip, 0);
    ++n;
    ASSERT_FALSE(together.entry);
    ASSERT_FALSE(alone.entry);
    // The whole error must agree, so running children together must not let another child's end
    // replace the real cause.
    EXPECT_EQ(core::serialize_app_error(together.entry.error()),
              core::serialize_app_error(alone.entry.error()));
    EXPECT_FALSE(fs::exists(together.folder));
    EXPECT_FALSE(fs::exists(alone.folder));
    EXPECT_TRUE(fs::is_directory(together.folder.parent_path())) << "the media folder stays";
  }
}

TEST_F(SideBySideImportTest, CancelKillsEveryRunningChildAndLeavesNothing) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 2, .rate = 10});
  auto hanging = testing::FakeBehaviour::hanging();
  // Each hanging run also has a child process of its own, so ending only the process that was
  // started would leave something behind.
  hanging.mode = testing::FakeBehaviour::Mode::hang_with_child;
  fake().behave("ffmpeg", hanging);
  core::CancelSource source;
  // Has to happen before the thread starts, because import_into passes on whatever flag_ holds at
  // that moment.
  flag_ = source.flag();
  // The poster, six frames and the audio, as many at once as there are processors.
  const std::size_t running = std::min<std::size_t>(8, default_child_limit());
  // The expected number follows the limit: one poster, six frames and one sound make 8, but with a
  // limit of 4 only 4 can hang at once.
  Imported imported;
  {
    std::jthread import([&] { imported = import_into("project", clip, 0); });
    // The answer is stored and asserted only after the cancel. An assertion that left the block
    // first would make the jthread destructor wait for an import whose children never end.
    const bool all_started = fake().children_reach(running);
    source.set();
    ASSERT_TRUE(all_started);
  }
  ASSERT_FALSE(imported.entry);
  EXPECT_STREQ(imported.entry.error().code, "cancelled");
  const auto runs = fake().runs_of("ffmpeg");
  // Equal to the number before the cancel, so no waiting step was started afterwards.
  EXPECT_EQ(runs.size(), running);
  for (const auto& run : runs) {
    // Checks the whole process group and not just its leader, which covers the child each run
    // started.
    EXPECT_TRUE(testing::process_group_ends(run.pid));
  }
  for (const auto child : fake().child_pids()) {
    EXPECT_FALSE(testing::process_exists(child));
  }
  // Nothing was made: the source folder goes too, and the project's media folder stays.
  EXPECT_FALSE(fs::exists(imported.folder));
  EXPECT_TRUE(fs::is_directory(imported.folder.parent_path()));
}

}  // namespace
}  // namespace zorvik::media
