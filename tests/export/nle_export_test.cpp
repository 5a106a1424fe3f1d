// `export_nle`'s own steps with the real ffprobe on generated clips: the request checks with
// their exact messages, the files it writes (the project through xmllint, the SubRip file beside
// it), and the write failures.
#include "export/nle_export.hpp"

#include "core/atomic_file.hpp"
#include "core/dialog_paths.hpp"
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "export/export_model.hpp"
#include "export/media_range_check.hpp"
#include "export/source_probe.hpp"
#include "export/xml_check.hpp"
#include "export/xml_writer.hpp"
#include "media/media_fixtures.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The export as the page makes it: the path is what a save dialog of this run returned.
core::Result<NleExportResult> export_picked(const ExportTimeline& timeline, std::string_view format,
                                            const std::string& out_path) {
  // Records the path first, so that the export which follows already finds it among those a save
  // dialog returned. The tests go through this helper rather than calling `export_nle` directly.
  core::record_dialog_paths(std::vector<std::string>{out_path}, core::DialogKind::saved);
  return export_nle(timeline, format, out_path);
}

// Reads at most 64 MiB. A file that cannot be read gives an empty string, so to a caller a missing
// file and an empty one look alike; the tests therefore compare with expected text or check
// existence separately.
std::string whole_file(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

// A project an export wrote, checked as each editor reads it: FCPXML against Final Cut Pro's
// document type, xmeml as well-formed XML, and every clip in either inside its media.
std::string exported(const fs::path& file) {
  auto text = whole_file(file);
  // Compared in lower case because one test exports to "final.cut.XML". The lambda takes `unsigned
  // char` since `std::tolower` is undefined for negative values, which a plain `char` can hold.
  std::string extension = file.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Any other extension is judged as xmeml. These are `EXPECT_` checks because the function
  // returns the text: an `ASSERT_` needs a function returning void. A broken project is thus
  // reported and the caller's own checks still run.
  if (extension == ".fcpxml") {
    EXPECT_EQ(testing::fcpxml_dtd_errors(text), "") << file;
    EXPECT_EQ(testing::fcpxml_range_errors(text), "") << file;
  } else {
    EXPECT_EQ(testing::xmllint_errors(text), "") << file;
    EXPECT_EQ(testing::xmeml_range_errors(text), "") << file;
  }
  return text;
}

// Gives each test its own temporary folder holding one real clip, talk.mp4, of 2 s at 30 fps (60
// frames). Tests that list or count the folder's entries must include that clip.
class NleExportTest : public media::testing::MediaTest {
 protected:
  void SetUp() override {
    media::testing::MediaTest::SetUp();
    clip_ = media::testing::make_clip(folder_.path() / "talk.mp4",
                                      {.width = 320, .height = 180, .seconds = 2, .rate = 30});
  }

  // The smallest edit the export accepts: one source, used whole from 0 to 2 s, with no captions,
  // cover, bumpers or sounds. `clip.source` must match the id in `sources`. Each call returns a
  // fresh value, so a test can change its copy freely.
  ExportTimeline timeline() const {
    ExportTimeline made;
    made.name = "talk";
    made.width = 320;
    made.height = 180;
    made.fps = 30;
    made.sources = {{"s1", clip_.string()}};
    MainClip clip;
    clip.source = "s1";
    clip.start = 0;
    clip.end = 2;
    made.video = {clip};
    return made;
  }

  zorvik::testing::ScopedTempFolder folder_;
  fs::path clip_;
};

// Pins the order of the checks as well as their messages: an edit without video is refused first,
// then an unknown format, then a bad path. Swapping two checks changes which message a request
// with several faults gets.
TEST_F(NleExportTest, RequestsAreCheckedBeforeAnyFileIsTouched) {
  struct Case {
    std::string format;
    std::string out;
    std::string message;
  };
  const std::string dir = folder_.path().string();
  // Format names are case-sensitive, and "FCPXML" with a relative path must report the format, not
  // the path. The last case is a name made of the extension alone: `std::filesystem` reads
  // ".fcpxml" as a stem with no extension, so it is refused like "clip".
  for (const auto& c : {
           Case{"xml", dir + "/a.xml", "ไม่รู้จักรูปแบบ xml"},
           Case{"FCPXML", "relative.fcpxml", "ไม่รู้จักรูปแบบ FCPXML"},
           Case{"fcp7", dir + "/clip.fcpxml", "ต้องเป็น path เต็มที่ลงท้ายด้วย .xml"},
           Case{"fcp7", "clip.xml", "ต้องเป็น path เต็มที่ลงท้ายด้วย .xml"},
           Case{"fcpxml", dir + "/clip", "ต้องเป็น path เต็มที่ลงท้ายด้วย .fcpxml"},
           Case{"fcpxml", dir + "/.fcpxml", "ต้องเป็น path เต็มที่ลงท้ายด้วย .fcpxml"},
       }) {
    const auto result = export_picked(timeline(), c.format, c.out);
    ASSERT_FALSE(result.has_value()) << c.out;
    // The code is a C string, so `EXPECT_STREQ` compares its characters; `EXPECT_EQ` would compare
    // pointers.
    EXPECT_STREQ(result.error().code, "invalid_request");
    EXPECT_EQ(result.error().message, c.message);
  }
  auto empty = timeline();
  empty.video.clear();
  // Both the format and the edit are wrong here, and the message is the one about having no video,
  // which shows that check comes before the format's.
  const auto refused = export_picked(empty, "bogus", dir + "/a.xml");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "ยังไม่มีช่วงวิดีโอให้ส่งออก");
  // The one entry is talk.mp4 from `SetUp`: none of the refused requests left a project, subtitle
  // file or folder behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

TEST_F(NleExportTest, WritesTheProjectAndTheSubtitlesShiftedByTheIntro) {
  auto edit = timeline();
  // The intro lasts 3 s at 30 fps, which is 90 frames. The bumper below sets no duration, so the
  // shift of the caption has to come from the length probed from this file.
  const auto intro = media::testing::make_clip(
      folder_.path() / "intro.mp4", {.width = 320, .height = 180, .seconds = 3, .rate = 30});
  Bumper bumper;
  bumper.path = intro.string();
  edit.intro = bumper;
  Caption first;
  first.start = 1.0;
  first.end = 1.5;
  // The line break inside the caption must come out as CRLF in the SubRip text, like the breaks
  // around it.
  first.text = "สวัสดี\nครับ";
  edit.captions = {first};
  // An upper-case extension is accepted for "fcp7", and only the last extension is dropped for the
  // companion: "final.cut.XML" gives "final.cut.srt", not "final.srt".
  const fs::path out = folder_.path() / "final.cut.XML";
  const fs::path srt = folder_.path() / "final.cut.srt";

  const auto result = export_picked(edit, "fcp7", out.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The project comes first and the subtitles last; later tests rely on this order when they read
  // the subtitle path from `files.back()`.
  EXPECT_EQ(result->files, (std::vector<std::string>{out.string(), srt.string()}));
  EXPECT_EQ(result->fps, "30");
  EXPECT_FALSE(result->drop_frame);
  const auto project = exported(out);
  EXPECT_THAT(project, HasSubstr("<name>intro.mp4</name>"));
  // 90 intro frames at 30 fps: the caption moves 3 s later.
  EXPECT_EQ(whole_file(srt), "1\r\n00:00:04,000 --> 00:00:04,500\r\nสวัสดี\r\nครับ\r\n\r\n");
  // The bumper is a video and nothing else in the edit needs a generated or copied file, so no
  // assets folder is made.
  EXPECT_FALSE(fs::exists(folder_.path() / "final.cut_assets"));

  // FCPXML of the same edit, with its own extension.
  const fs::path fcpxml = folder_.path() / "final.fcpxml";
  const auto second = export_picked(edit, "fcpxml", fcpxml.string());
  ASSERT_TRUE(second.has_value()) << second.error().message;
  exported(fcpxml);
  EXPECT_EQ(second->files.back(), (folder_.path() / "final.srt").string());
}

TEST_F(NleExportTest, SubtitlesNeverReplaceAFileTheProjectDidNotName) {
  auto edit = timeline();
  Caption line;
  line.start = 0.5;
  line.end = 1.0;
  line.text = "ใหม่";
  edit.captions = {line};
  // The user's own subtitles hold the name, and a folder the next one.
  const fs::path mine = folder_.path() / "ทดสอบ.srt";
  ASSERT_TRUE(core::write_file_replace(mine, "แก้เอง").has_value());
  // A folder counts as taking a name just as a file does, so with "ทดสอบ.srt" and "ทดสอบ (2).srt"
  // both held, the first free number is 3.
  fs::create_directory(folder_.path() / "ทดสอบ (2).srt");

  const fs::path out = folder_.path() / "ทดสอบ.fcpxml";
  const auto result = export_picked(edit, "fcpxml", out.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const fs::path written = folder_.path() / "ทดสอบ (3).srt";
  EXPECT_EQ(result->files, (std::vector<std::string>{out.string(), written.string()}));
  EXPECT_EQ(whole_file(mine), "แก้เอง");
  EXPECT_EQ(whole_file(written), "1\r\n00:00:00,500 --> 00:00:01,000\r\nใหม่\r\n\r\n");
  exported(out);

  // Exporting again over the same project replaces the subtitles it named, with it; the user's
  // file keeps its place and no temporary file stays behind.
  edit.captions[0].text = "แก้ครั้งสอง";
  // The plain name and "(2)" are still taken, so landing on "(3)" again shows that the subtitle
  // name comes from the project being replaced. A fresh search would have gone on to "(4)".
  const auto again = export_picked(edit, "fcpxml", out.string());
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(again->files.back(), written.string());
  EXPECT_EQ(whole_file(written), "1\r\n00:00:00,500 --> 00:00:01,000\r\nแก้ครั้งสอง\r\n\r\n");
  EXPECT_EQ(whole_file(mine), "แก้เอง");
  // The complete listing catches a leftover temporary file that checks on single names would miss.
  // The folder "ทดสอบ (2).srt" is one of the entries.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted by bytes: "talk.mp4" comes before the
  // Thai names, and a space before a full stop, which puts the numbered names ahead of the plain
  // ones.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"talk.mp4", "ทดสอบ (2).srt", "ทดสอบ (3).srt",
                                             "ทดสอบ.fcpxml", "ทดสอบ.srt"}));

  // The plain name, exported twice: one file with the new captions, never "again (2).srt" (a
  // name holding "--", which no XML comment could carry).
  const fs::path plain = folder_.path() / "again--take.xml";
  // The first export takes the free plain name. The second must recognise that file as its own
  // although it now exists, which needs the recorded name to survive the "--" in it.
  ASSERT_TRUE(export_picked(edit, "fcp7", plain.string()).has_value());
  edit.captions[0].text = "รอบสาม";
  const auto third = export_picked(edit, "fcp7", plain.string());
  ASSERT_TRUE(third.has_value()) << third.error().message;
  EXPECT_EQ(third->files.back(), (folder_.path() / "again--take.srt").string());
  EXPECT_THAT(whole_file(folder_.path() / "again--take.srt"), HasSubstr("รอบสาม"));
  EXPECT_FALSE(fs::exists(folder_.path() / "again--take (2).srt"));
  exported(plain);

  // A file the user chose to replace that names subtitles no export of it takes names nothing.
  const fs::path planted = folder_.path() / "planted.xml";
  // The planted project names "ทดสอบ.srt", which does not belong to the stem "planted". Following
  // that note would overwrite the user's file, so the export must ignore it and search names from
  // its own stem.
  ASSERT_TRUE(core::write_file_replace(planted,
                                       "<?xml version=\"1.0\"?>\n"
                                       "<?zorvik-export-files subtitles=\"ทดสอบ.srt\""
                                       " ?>\n<xmeml/>\n")
                  .has_value());
  // The plain name is taken by a file no export wrote, so the new subtitles must go to "planted
  // (2).srt".
  ASSERT_TRUE(core::write_file_replace(folder_.path() / "planted.srt", "ของฉัน").has_value());
  const auto fourth = export_picked(edit, "fcp7", planted.string());
  ASSERT_TRUE(fourth.has_value()) << fourth.error().message;
  EXPECT_EQ(fourth->files.back(), (folder_.path() / "planted (2).srt").string());
  EXPECT_EQ(whole_file(folder_.path() / "planted.srt"), "ของฉัน");
  EXPECT_EQ(whole_file(mine), "แก้เอง");
}

TEST_F(NleExportTest, TheAssetsFolderOfAnotherExportKeepsItsFiles) {
  const fs::path red = folder_.path() / "red.png";
  const fs::path blue = folder_.path() / "blue.png";
  // The pictures are just the words "red" and "blue". The cover's bytes reach cover.png unchanged,
  // so reading that file back tells which export wrote it.
  ASSERT_TRUE(core::write_file_replace(red, "red").has_value());
  ASSERT_TRUE(core::write_file_replace(blue, "blue").has_value());
  auto edit = timeline();
  edit.cover = red.string();
  const fs::path first_assets = folder_.path() / "talk_assets";
  const fs::path second_assets = folder_.path() / "talk_assets (2)";

  const fs::path fcpxml = folder_.path() / "talk.fcpxml";
  const auto first = export_picked(edit, "fcpxml", fcpxml.string());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // The first export finds the name free and takes "talk_assets"; this is the folder that the
  // second export, with the same stem but another extension, has to leave alone.
  EXPECT_EQ(first->assets_dir, first_assets.string());
  exported(fcpxml);

  // Another project of the same stem: its assets go beside the first's, which keep theirs.
  edit.cover = blue.string();
  const fs::path xml = folder_.path() / "talk.xml";
  const auto second = export_picked(edit, "fcp7", xml.string());
  ASSERT_TRUE(second.has_value()) << second.error().message;
  EXPECT_EQ(second->assets_dir, second_assets.string());
  EXPECT_EQ(whole_file(first_assets / "cover.png"), "red");
  EXPECT_EQ(whole_file(second_assets / "cover.png"), "blue");
  exported(xml);

  // Each project exported again reuses its own folder.
  edit.cover = red.string();
  // The covers are swapped for this second round, so each folder must end with the other colour.
  // That proves a reused folder is really rewritten, where the same picture would also pass with a
  // stale file.
  const auto third = export_picked(edit, "fcp7", xml.string());
  ASSERT_TRUE(third.has_value()) << third.error().message;
  EXPECT_EQ(third->assets_dir, second_assets.string());
  EXPECT_EQ(whole_file(second_assets / "cover.png"), "red");
  edit.cover = blue.string();
  const auto fourth = export_picked(edit, "fcpxml", fcpxml.string());
  ASSERT_TRUE(fourth.has_value()) << fourth.error().message;
  EXPECT_EQ(fourth->assets_dir, first_assets.string());
  EXPECT_EQ(whole_file(first_assets / "cover.png"), "blue");
  // Four exports of two projects leave two folders; a third would mean that one of the projects
  // did not recognise its own.
  EXPECT_FALSE(fs::exists(folder_.path() / "talk_assets (3)"));

  // A folder the user made under the name is never written into; an export without assets
  // makes no folder.
  fs::create_directory(folder_.path() / "mine_assets");
  // This folder is empty, yet it still counts as taken: what matters is whether the project made
  // it, not whether writing there would overwrite something.
  const auto mine = export_picked(edit, "fcp7", (folder_.path() / "mine.xml").string());
  ASSERT_TRUE(mine.has_value()) << mine.error().message;
  EXPECT_EQ(mine->assets_dir, (folder_.path() / "mine_assets (2)").string());
  EXPECT_TRUE(fs::is_empty(folder_.path() / "mine_assets"));
  const auto bare = export_picked(timeline(), "fcp7", (folder_.path() / "bare.xml").string());
  ASSERT_TRUE(bare.has_value()) << bare.error().message;
  EXPECT_FALSE(bare->assets_dir.has_value());
  EXPECT_FALSE(fs::exists(folder_.path() / "bare_assets"));
}

// An assets folder an earlier export made may since hold links where its entries were (an
// unpacked copy, a shared folder): the next export over the project answers, and writes nothing
// through them.
TEST_F(NleExportTest, AReusedAssetsFolderIsNeverWrittenThroughALink) {
  // A second temporary folder plays the place the links lead to. It lies outside the export's
  // folder, so anything that appears or changes in it was written through a link.
  const zorvik::testing::ScopedTempFolder elsewhere;
  const fs::path outside = elsewhere.path();
  const fs::path picture = folder_.path() / "picture.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=40x20", "-frames:v", "1", picture.string()});
  const fs::path hit = media::testing::make_wav(folder_.path() / "boom.wav", 0.3);
  // The edit is filled so that the first export produces both kinds of entry in the assets folder:
  // single files (cover, hook, intro) and subfolders (captions, sfx, fonts). Dropping one of these
  // parts leaves its link untested.
  auto edit = timeline();
  edit.cover = picture.string();
  edit.hook.emplace();
  edit.hook->text = "hook";
  edit.hook->duration = 1;
  edit.hook->image = picture.string();
  // A picture has no length of its own, so this intro states its duration of 1 s.
  edit.intro = Bumper{picture.string(), 1.0};
  edit.captions = {Caption{0, 1, "a", {}, picture.string()}};
  SfxHits hits;
  hits.sound = SfxSound::file;
  hits.file = hit.string();
  hits.at = {0.5};
  edit.sfx = {hits};
  edit.fonts = {ExportFont{"f", "Garuda", 400, {}, "/usr/share/fonts/truetype/tlwg/Garuda.ttf"}};
  const fs::path project = folder_.path() / "talk.fcpxml";
  const fs::path assets = folder_.path() / "talk_assets";
  const auto first = export_picked(edit, "fcpxml", project.string());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  ASSERT_EQ(first->assets_dir, assets.string());

  // Each file is swapped for a link to a file outside with known text. The old entry has to go
  // first, since `create_symlink` fails when the name exists.
  for (const std::string name : {"cover.png", "hook.png", "intro.png"}) {
    ASSERT_TRUE(core::write_file_replace(outside / name, "the user's own").has_value());
    fs::remove(assets / name);
    fs::create_symlink(outside / name, assets / name);
  }
  // The same swap for the subfolders, which need `remove_all` because `remove` fails on a folder
  // that is not empty. The outside folders start empty, so one stray file in them is enough to
  // show a write through the link.
  for (const std::string name : {"captions", "sfx", "fonts"}) {
    fs::create_directory(outside / name);
    fs::remove_all(assets / name);
    fs::create_symlink(outside / name, assets / name);
  }
  const auto again = export_picked(edit, "fcpxml", project.string());
  ASSERT_TRUE(again.has_value()) << again.error().message;
  // The swapped entries do not cost the project its folder. This matters to the test: had the
  // export moved to "talk_assets (2)", the links would never have been met.
  EXPECT_EQ(again->assets_dir, assets.string());
  for (const std::string name : {"cover.png", "hook.png", "intro.png"}) {
    EXPECT_EQ(whole_file(outside / name), "the user's own") << name;
    // `symlink_status` looks at the entry itself. `status` would follow a link to its regular file
    // outside and pass even if the link were still there, whereas this demands that a real file
    // took its place.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(assets / name))) << name;
  }
  for (const std::string name : {"captions", "sfx", "fonts"}) {
    EXPECT_TRUE(fs::is_empty(outside / name)) << name;
  }
  // What had no place is said: the caption picture and the font are left out.
  EXPECT_THAT(again->warnings, ::testing::Contains(HasSubstr("1 บรรทัด")));
  EXPECT_THAT(again->warnings, ::testing::Contains(HasSubstr("สร้างโฟลเดอร์ฟอนต์ไม่ได้")));
}

// The companions a replaced project names are reused only while they are still the ones it
// wrote; what another export or the user has put under their names since is left alone.
TEST_F(NleExportTest, CompanionsAreReusedOnlyWhileTheyAreTheProjectsOwn) {
  const fs::path red = folder_.path() / "red.png";
  const fs::path blue = folder_.path() / "blue.png";
  ASSERT_TRUE(core::write_file_replace(red, "red").has_value());
  ASSERT_TRUE(core::write_file_replace(blue, "blue").has_value());
  // Cover and caption both vary, so the contents of the assets folder and of the subtitles each
  // tell which of the two projects wrote them.
  const auto edit = [&](const fs::path& cover, const std::string& words) {
    auto made = timeline();
    made.cover = cover.string();
    made.captions = {Caption{0.1, 0.9, words, {}, {}}};
    return made;
  };
  const fs::path fcpxml = folder_.path() / "talk.fcpxml";
  const fs::path xml = folder_.path() / "talk.xml";
  const fs::path assets = folder_.path() / "talk_assets";
  const fs::path srt = folder_.path() / "talk.srt";
  ASSERT_TRUE(export_picked(edit(red, "RED captions"), "fcpxml", fcpxml.string()).has_value());
  // Removing the companions frees the plain names while talk.fcpxml still records them. The other
  // project then takes those names, so the two checks after its export are preconditions for the
  // rest of the test.
  fs::remove_all(assets);
  fs::remove(srt);
  const auto other = export_picked(edit(blue, "BLUE captions"), "fcp7", xml.string());
  ASSERT_TRUE(other.has_value()) << other.error().message;
  ASSERT_EQ(other->assets_dir, assets.string());
  ASSERT_EQ(other->files.back(), srt.string());

  // The recorded names exist again but now hold the other project's files. A check that merely
  // asked whether the named companions exist would overwrite the blue ones; the export must step
  // to "(2)" for both.
  const auto again = export_picked(edit(red, "RED captions"), "fcpxml", fcpxml.string());
  ASSERT_TRUE(again.has_value()) << again.error().message;
  EXPECT_EQ(again->assets_dir, (folder_.path() / "talk_assets (2)").string());
  EXPECT_EQ(again->files.back(), (folder_.path() / "talk (2).srt").string());
  EXPECT_EQ(whole_file(assets / "cover.png"), "blue");
  EXPECT_THAT(whole_file(srt), HasSubstr("BLUE captions"));
  // Each still reuses its own.
  const auto other_again = export_picked(edit(blue, "BLUE again"), "fcp7", xml.string());
  ASSERT_TRUE(other_again.has_value()) << other_again.error().message;
  EXPECT_EQ(other_again->assets_dir, assets.string());
  EXPECT_THAT(whole_file(srt), HasSubstr("BLUE again"));

  const auto plant = [](const fs::path& file, const std::string& note) {
    // An `ASSERT_` inside a lambda leaves only the lambda: a failed write is reported, but the
    // test goes on.
    ASSERT_TRUE(
        core::write_file_replace(file, "<?xml version=\"1.0\"?>\n" + note + "\n<fcpxml/>\n"));
  };
  // A replaced file that names a folder the user made, with a mark of its own: not written into.
  fs::create_directory(folder_.path() / "talk_assets (7)");
  // The space is percent-encoded in the note, so "talk_assets%20(7)" does name the folder just
  // made. The note carries a mark but the folder is empty and holds nothing to match it, so the
  // name alone must not be enough.
  plant(fcpxml, "<?zorvik-export-files assets=\"talk_assets%20(7)\" assets-mark=\"" +
                    std::string(32, 'a') + "\" ?>");
  const auto planted = export_picked(edit(red, "RED"), "fcpxml", fcpxml.string());
  ASSERT_TRUE(planted.has_value()) << planted.error().message;
  // The number is 3 because "talk_assets" belongs to talk.xml and "(2)" was made by the earlier
  // export of this project. Planting the file erased the record of "(2)", so that folder now
  // counts as someone else's too.
  EXPECT_EQ(planted->assets_dir, (folder_.path() / "talk_assets (3)").string());
  EXPECT_TRUE(fs::is_empty(folder_.path() / "talk_assets (7)"));

  // A project an earlier version wrote names its companions with no tie: they stay as they are
  // and the export takes new names.
  const fs::path old = folder_.path() / "old.fcpxml";
  plant(old, "<?zorvik-export-files assets=\"old_assets\" subtitles=\"old.srt\" ?>");
  // No `create_directory` comes before this, so the test relies on `write_file_replace` making the
  // missing parent folder.
  ASSERT_TRUE(core::write_file_replace(folder_.path() / "old_assets" / "cover.png", "mine"));
  ASSERT_TRUE(core::write_file_replace(folder_.path() / "old.srt", "mine"));
  const auto upgraded = export_picked(edit(red, "RED"), "fcpxml", old.string());
  ASSERT_TRUE(upgraded.has_value()) << upgraded.error().message;
  EXPECT_EQ(upgraded->assets_dir, (folder_.path() / "old_assets (2)").string());
  EXPECT_EQ(upgraded->files.back(), (folder_.path() / "old (2).srt").string());
  EXPECT_EQ(whole_file(folder_.path() / "old_assets" / "cover.png"), "mine");
  EXPECT_EQ(whole_file(folder_.path() / "old.srt"), "mine");
}

// The clip asks for 6.02 s of a 6 s file, which is 150.5 frames at 25 fps where 150 exist. The
// timeline's rate makes it harder: at 29.97 fps, 6 s hold 179.82 frames, and rounding up to 180
// would need 6.006 s of media. `exported` checks the result at each rate.
TEST_F(NleExportTest, AClipUsedWholeEndsAtItsMediasLastFrame) {
  const auto whole = media::testing::make_clip(
      folder_.path() / "whole.mp4", {.width = 160, .height = 90, .seconds = 6, .rate = 25});
  const auto outro = media::testing::make_clip(
      folder_.path() / "outro.mp4", {.width = 160, .height = 90, .seconds = 3, .rate = 30});
  auto edit = timeline();
  edit.sources = {{"w", whole.string()}};
  MainClip clip;
  clip.source = "w";
  clip.end = 6.02;  // the page's three decimals past the 150th frame
  edit.video = {clip};
  Bumper ending;
  ending.path = outro.string();
  ending.duration = 3.0;
  edit.outro = ending;
  // 0.0 stands for "no fixed rate": `fixed_fps` is then false and the footage decides. The other
  // two values are forced, and neither matches the 25 fps clip or the 30 fps outro.
  for (const double fps : {0.0, 23.976, 29.97}) {
    edit.fixed_fps = fps > 0;
    edit.fps = fps > 0 ? fps : 25;
    // The same two names serve each rate, so from the second round on the exports also replace
    // projects written at another rate.
    for (const auto* name : {"whole.fcpxml", "whole.xml"}) {
      const fs::path out = folder_.path() / name;
      const auto result =
          export_picked(edit, out.extension() == ".xml" ? "fcp7" : "fcpxml", out.string());
      ASSERT_TRUE(result.has_value()) << result.error().message;
      // Placed after the assertion because it reads `result->fps`. It adds the file name and rate
      // to failures inside `exported`, which by itself prints only the path.
      SCOPED_TRACE(fmt::format("{} at {} fps", name, result->fps));
      exported(out);
    }
  }
}

TEST_F(NleExportTest, AProjectFileThatCannotBeWrittenFails) {
  // A regular file used as a folder makes the write fail for every user, including root, which a
  // folder without write permission would not.
  const fs::path blocker = folder_.path() / "blocker";
  ASSERT_TRUE(core::write_file_replace(blocker, "x").has_value());
  const auto result = export_picked(timeline(), "fcpxml", (blocker / "clip.fcpxml").string());
  ASSERT_FALSE(result.has_value());
  EXPECT_STREQ(result.error().code, "io");
  EXPECT_EQ(result.error().message, "บันทึกไฟล์ XML ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  EXPECT_TRUE(result.error().detail.has_value());
}

// The rate is weighed by how long each source is used, not by how many clips use it. The clips are
// 1 s of 25 fps and 2 s of 30000/1001, and the three orders below give a win for each rate and a
// tie between them.
TEST_F(NleExportTest, TheExportRateFollowsTheProbedFootage) {
  const fs::path ntsc = folder_.path() / "ntsc.mp4";
  // Calls ffmpeg directly to get the exact fraction 30000/1001, which `FrameRate{30, true}` stands
  // for.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30000/1001",
                                   "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                   ntsc.string()});
  const auto pal = media::testing::make_clip(
      folder_.path() / "pal.mp4", {.width = 160, .height = 90, .seconds = 3, .rate = 25});
  auto edit = timeline();
  edit.sources = {{"n", ntsc.string()}, {"p", pal.string()}};
  MainClip long_clip;
  long_clip.source = "n";
  long_clip.end = 2;
  MainClip short_clip;
  short_clip.source = "p";
  short_clip.end = 1;
  edit.video = {short_clip, long_clip};
  // One probe serves all three choices, since the later steps change only the clips and not the
  // sources.
  const auto probe = probe_export_sources(edit, core::CancelFlag{});
  ASSERT_TRUE(probe.warnings.empty());
  EXPECT_EQ(choose_export_rate(edit, probe.sources), (FrameRate{30, true}));
  // Two clips of 1 s against one of 2 s. By number of clips 25 fps would win, but by time they are
  // equal, and the rate whose clip comes later is taken.
  edit.video = {short_clip, short_clip, long_clip};
  EXPECT_EQ(choose_export_rate(edit, probe.sources), (FrameRate{30, true}));  // equal: the later
  // Now 3 s of 25 fps stand against 2 s of 29.97, so 25 wins. The export below uses this edit, and
  // the 30 that `timeline()` puts in `fps` does not decide.
  edit.video.push_back(short_clip);
  EXPECT_EQ(choose_export_rate(edit, probe.sources), (FrameRate{25, false}));

  const fs::path out = folder_.path() / "rate.xml";
  const auto result = export_picked(edit, "fcp7", out.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->fps, "25");
  EXPECT_FALSE(result->drop_frame);
  exported(out);
  // The whole sentence is compared, so the warning must name ntsc.mp4 alone; pal.mp4 already runs
  // at the chosen rate.
  bool mismatch = false;
  for (const auto& warning : result->warnings) {
    mismatch = mismatch || warning == "ไทม์ไลน์ใช้ 25 fps แต่บางไฟล์ไม่ตรง: ntsc.mp4 (29.97 fps)";
  }
  EXPECT_TRUE(mismatch);
}

TEST_F(NleExportTest, AnEmbeddedDropFrameTimecodeStartsTheAsset) {
  const fs::path timed = folder_.path() / "timed.mov";
  // The semicolon in "01:00:00;00" marks the timecode as drop-frame, which skips two frame numbers
  // each minute except every tenth.
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=30000/1001",
                                   "-t", "2", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-timecode",
                                   "01:00:00;00", timed.string()});
  auto edit = timeline();
  edit.sources = {{"s1", timed.string()}};
  const fs::path out = folder_.path() / "timed.fcpxml";
  const auto result = export_picked(edit, "fcpxml", out.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->fps, "29.97");
  EXPECT_TRUE(result->drop_frame);
  const auto text = exported(out);
  // One hour has 108000 frame numbers at 30 per second, less 2 for each of 54 minutes: 107892
  // frames. Times 1001/30000 s that is 107999892/30000, or 8999991/2500 s after dividing by 12. A
  // start of 3600 s would mean the dropped numbers were ignored.
  EXPECT_THAT(text, HasSubstr("name=\"timed.mov\" start=\"8999991/2500s\""));
  EXPECT_THAT(text, HasSubstr("tcFormat=\"DF\">"));
  const fs::path xml = folder_.path() / "timed.xml";
  ASSERT_TRUE(export_picked(edit, "fcp7", xml.string()).has_value());
  const auto xmeml = exported(xml);
  EXPECT_THAT(xmeml, HasSubstr("<string>01:00:00;00</string>"));
  // The same start as a frame count. Reading the timecode as non-drop would give 108000.
  EXPECT_THAT(xmeml, HasSubstr("<frame>107892</frame>"));
}

TEST_F(NleExportTest, ABackslashIsPartOfTheFileName) {
  const fs::path odd = media::testing::make_clip(
      folder_.path() / "back\\slash.mp4", {.width = 320, .height = 180, .seconds = 2, .rate = 30});
  auto edit = timeline();
  edit.sources = {{"s1", odd.string()}};
  // The leading slash is cut because both URL forms below already end in one before the path. "/"
  // is passed so that the separators stay as they are while the backslash becomes %5C.
  const std::string url_path = percent_encode(odd.string().substr(1), "/");
  ASSERT_THAT(url_path, HasSubstr("back%5Cslash.mp4"));

  const fs::path fcpxml = folder_.path() / "odd.fcpxml";
  const auto first = export_picked(edit, "fcpxml", fcpxml.string());
  ASSERT_TRUE(first.has_value()) << first.error().message;
  // The streamed message is evaluated only when the check fails, so `front()` is not called on an
  // empty list.
  EXPECT_TRUE(first->warnings.empty()) << first->warnings.front();
  const auto project = exported(fcpxml);
  // The display name keeps the raw backslash and only the URL is encoded. Turning it into a slash
  // would point at a file "slash.mp4" in a folder "back".
  EXPECT_THAT(project, HasSubstr("name=\"back\\slash.mp4\""));
  EXPECT_THAT(project, HasSubstr("src=\"file:///" + url_path + "\""));

  const fs::path xml = folder_.path() / "odd.xml";
  const auto second = export_picked(edit, "fcp7", xml.string());
  ASSERT_TRUE(second.has_value()) << second.error().message;
  const auto xmeml = exported(xml);
  EXPECT_THAT(xmeml, HasSubstr("<name>back\\slash.mp4</name>"));
  EXPECT_THAT(xmeml, HasSubstr("<pathurl>file://localhost/" + url_path + "</pathurl>"));
}

TEST_F(NleExportTest, AShortSoundEndsWithinItsFile) {
  const fs::path hit = media::testing::make_wav(folder_.path() / "hit.wav", 0.12);
  auto edit = timeline();
  AudioClip sound;
  sound.path = hit.string();
  sound.at = 0.5;
  // The edit asks for 1 s although the file holds 0.12 s, so the file's length has to limit the
  // clip.
  sound.duration = 1;
  sound.role = AudioRole::sfx;
  edit.audio = {sound};
  const fs::path out = folder_.path() / "hit.fcpxml";
  const auto result = export_picked(edit, "fcpxml", out.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const auto text = exported(out);
  // The file lasts 3/25 s; its clip takes the 3 whole frames in it (1/10 s), not 4 (2/15 s).
  EXPECT_THAT(text, HasSubstr("name=\"hit.wav\" start=\"0s\" duration=\"3/25s\""));
  EXPECT_THAT(text, HasSubstr("lane=\"-3\" offset=\"1/2s\" name=\"hit.wav\" start=\"0s\" "
                              "duration=\"1/10s\""));
}

// Works on paths and values alone: none of these files exist, so the fixture is not needed.
TEST(NleExportPaths, AssetsFolderAndFontNote) {
  EXPECT_EQ(nle_assets_dir("/e/clip.xml"), fs::path("/e/clip_assets"));
  EXPECT_EQ(nle_assets_dir("/e/final.cut.xml"), fs::path("/e/final.cut_assets"));
  // A path ending in a slash has no file name to take a stem from, so the folder falls back to
  // "export_assets".
  EXPECT_EQ(nle_assets_dir("/e/"), fs::path("/e/export_assets"));
  ExportTimeline edit;
  EXPECT_FALSE(font_install_note(edit).has_value());
  // The fonts are added with Sarabun first but the note lists Kanit first, so its order does not
  // follow insertion. Both files lie in one folder, which the note names once.
  edit.installed_fonts["hook"] = {"/e/clip_assets/fonts/Sarabun-Bold.ttf", "Sarabun", "Bold"};
  edit.installed_fonts["caption"] = {"/e/clip_assets/fonts/Kanit-Regular.ttf", "Kanit", "Regular"};
  EXPECT_EQ(font_install_note(edit),
            "ติดตั้งฟอนต์ของช่อง (Kanit Regular, Sarabun Bold) ก่อนเปิดไฟล์: ดับเบิลคลิกไฟล์ใน "
            "/e/clip_assets/fonts แล้วกด Install — ไม่อย่างนั้นซับ/Hook จะใช้ฟอนต์อื่น");
}

}  // namespace
}  // namespace zorvik::exports
