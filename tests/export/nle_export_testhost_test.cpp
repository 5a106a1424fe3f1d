// `export_nle` through the real test host: clips made by ffmpeg are imported into a project, a
// timeline over them with captions, a logo, a sound effect and a channel font is exported as
// Final Cut Pro XML and as xmeml, and the files land beside each other as the editors expect.
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "export/media_range_check.hpp"
#include "export/xml_check.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using ::testing::HasSubstr;

// Any failure to read gives an empty string, so a missing export shows up as a failed content
// check in the caller, not as an error of its own.
std::string host_file(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

// One host serves all three calls, and their order matters: the second export uses the same folder
// and file stem as the first, so it must find the first one's asset folder already there. The last
// call checks that an unknown format is refused.
TEST(TestHostExport, AnExportOfImportedClipsWritesBothProjectsTheSubtitlesAndTheFonts) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "export-host", .args = {"--test-dialogs"}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  const auto wide =
      media::testing::make_clip(media_folder.path() / "wide clip.mp4",
                                {.width = 320, .height = 180, .seconds = 3, .rate = 30});
  // A Thai file name, so that the path in the exported project has to be percent-encoded. Size and
  // rate also differ from the 320x180, 30 fps timeline.
  const auto other = media::testing::make_clip(
      media_folder.path() / "อื่น.mov", {.width = 160, .height = 90, .seconds = 2, .rate = 25});
  const fs::path logo = media_folder.path() / "logo.png";
  // One frame of ffmpeg's own colour source is enough for a 40x20 still, so the test needs no
  // image file in the tree.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=white:s=40x20", "-frames:v", "1", logo.string()});

  const auto imported = host.invoke("media_import", {{"projectDir", project.string()},
                                                     {"paths", {wide.string(), other.string()}},
                                                     {"jobId", "import-export"}});
  // Stops here on failure, because the exports below are about clips that the project knows.
  ASSERT_EQ(imported["ok"], true) << imported.dump();

  // The three cuts last 1 + 1 + 0.5 = 2.5 s, and s1 is used twice. The fade at 1.0 sits on the
  // first cut, and the second caption (1.2 to 2.0) lies over the muted clip. The ampersand in the
  // name and the angle brackets in the caption are there to test escaping.
  const json timeline = {
      {"name", "ทดสอบ & export"},
      {"width", 320},
      {"height", 180},
      {"fps", 30},
      {"sources", {{"s1", wide.string()}, {"s2", other.string()}}},
      {"video",
       {{{"source", "s1"}, {"start", 0.5}, {"end", 1.5}},
        {{"source", "s2"}, {"start", 0}, {"end", 1}, {"muted", true}},
        {{"source", "s1"}, {"start", 2}, {"end", 2.5}}}},
      {"captions",
       {{{"start", 0.2}, {"end", 1.0}, {"text", "สวัสดี <ครับ>"}, {"pops", {"สวัสดี"}}},
        {{"start", 1.2}, {"end", 2.0}, {"text", "second line"}}}},
      {"captionStyle", {{"fontId", "caption"}}},
      {"logo", {{"path", logo.string()}, {"x", 10}, {"y", 10}}},
      {"sfx", {{{"sound", "pop"}, {"at", {0.5}}}}},
      {"fonts",
       {{{"id", "caption"},
         {"family", "Garuda"},
         {"path", "/usr/share/fonts/truetype/tlwg/Garuda.ttf"}}}},
      {"transitions", {{{"at", 1.0}, {"kind", "fade"}}}},
  };
  const fs::path out_dir = host.root() / "out";
  fs::create_directories(out_dir);

  const fs::path fcpxml = out_dir / "talk.fcpxml";
  // The dialog's answer is set before the call and is the same path that outPath names. The second
  // export needs its own pick, as its path differs.
  host.pick_in_dialog("save", fcpxml);
  const auto first = host.invoke(
      "export_nle", {{"timeline", timeline}, {"format", "fcpxml"}, {"outPath", fcpxml.string()}});
  ASSERT_EQ(first["ok"], true) << first.dump();
  const auto& reply = first["value"];
  // The comparison is ordered: the project file comes first, then the subtitles, which take the
  // project's stem.
  EXPECT_EQ(reply["files"], json::array({fcpxml.string(), (out_dir / "talk.srt").string()}));
  EXPECT_EQ(reply["fps"], "30");
  EXPECT_EQ(reply["dropFrame"], false);
  bool font_note = false;
  // Looks through all warnings for the opening words only, so other warnings, their order and the
  // rest of this text may change.
  for (const auto& warning : reply["warnings"]) {
    font_note = font_note || warning.get<std::string>().starts_with("ติดตั้งฟอนต์ของช่อง");
  }
  EXPECT_TRUE(font_note) << reply.dump();
  const auto fcpxml_text = host_file(fcpxml);
  // Both checks return their complaints as text, so comparing with an empty string prints the
  // reason when one fails.
  EXPECT_EQ(testing::fcpxml_dtd_errors(fcpxml_text), "");
  EXPECT_EQ(testing::fcpxml_range_errors(fcpxml_text), "");
  EXPECT_EQ(reply["assetsDir"], (out_dir / "talk_assets").string());
  EXPECT_THAT(fcpxml_text, HasSubstr("<project name=\"ทดสอบ &amp; export\">"));
  EXPECT_THAT(fcpxml_text,
              HasSubstr("src=\"file://" + media_folder.path().string() + "/wide%20clip.mp4\""));
  EXPECT_THAT(fcpxml_text, HasSubstr("font=\"Garuda\""));
  EXPECT_THAT(fcpxml_text, HasSubstr("value=\"ทรานสิชัน\""));
  const auto srt = host_file(out_dir / "talk.srt");
  // SRT is plain text: the angle brackets stay as typed, while XML would escape them. Lines end in
  // CRLF, 0.2 s becomes 00:00:00,200, and a blank line follows each caption, the last one
  // included.
  EXPECT_EQ(srt,
            "1\r\n00:00:00,200 --> 00:00:01,000\r\nสวัสดี <ครับ>\r\n\r\n"
            "2\r\n00:00:01,200 --> 00:00:02,000\r\nsecond line\r\n\r\n");
  const fs::path fonts = out_dir / "talk_assets" / "fonts";
  // Must stop the test on failure, because the directory_iterator below throws when the folder
  // does not exist.
  ASSERT_TRUE(fs::is_directory(fonts));
  EXPECT_TRUE(fs::exists(out_dir / "talk_assets" / "logo.png"));
  std::size_t font_files = 0;
  for (const auto& entry : fs::directory_iterator(fonts)) {
    // Counts font files alone, so other files may lie beside them. The timeline names one font,
    // hence exactly one .ttf.
    font_files += entry.path().extension() == ".ttf" ? 1 : 0;
  }
  EXPECT_EQ(font_files, 1u);
  // Kept from before the second export, to show afterwards that the first export's logo was not
  // rewritten.
  const auto logo_bytes = host_file(out_dir / "talk_assets" / "logo.png");

  // Same stem with another extension: talk.xml does not collide with talk.fcpxml, but both would
  // claim the folder talk_assets.
  const fs::path xmeml = out_dir / "talk.xml";
  host.pick_in_dialog("save", xmeml);
  const auto second = host.invoke(
      "export_nle", {{"timeline", timeline}, {"format", "fcp7"}, {"outPath", xmeml.string()}});
  ASSERT_EQ(second["ok"], true) << second.dump();
  const auto xmeml_text = host_file(xmeml);
  EXPECT_EQ(testing::xmllint_errors(xmeml_text), "");
  EXPECT_EQ(testing::xmeml_range_errors(xmeml_text), "");
  // The second project of the stem writes beside the first's folder, never into it.
  EXPECT_EQ(second["value"]["assetsDir"], (out_dir / "talk_assets (2)").string());
  EXPECT_EQ(host_file(out_dir / "talk_assets" / "logo.png"), logo_bytes);
  EXPECT_TRUE(fs::exists(out_dir / "talk_assets (2)" / "logo.png"));
  // The space and the parentheses of "talk_assets (2)" are escaped as %20, %28 and %29.
  EXPECT_THAT(xmeml_text, HasSubstr("talk_assets%20%282%29/logo.png</pathurl>"));
  EXPECT_THAT(xmeml_text, HasSubstr("<pathurl>file://localhost" + media_folder.path().string() +
                                    "/%E0%B8%AD%E0%B8%B7%E0%B9%88%E0%B8%99.mov</pathurl>"));
  EXPECT_THAT(xmeml_text, HasSubstr("<name>pop.wav</name>"));
  // The note about installing the font belongs to the Final Cut Pro XML export; for the same
  // timeline the xmeml one must not give it.
  for (const auto& warning : second["value"]["warnings"]) {
    EXPECT_FALSE(warning.get<std::string>().starts_with("ติดตั้งฟอนต์ของช่อง"));
  }

  // "xml" is the file's extension but not a format name; the known ones used here are "fcpxml" and
  // "fcp7". The message repeats the name that was asked for.
  const auto refused = host.invoke(
      "export_nle", {{"timeline", timeline}, {"format", "xml"}, {"outPath", xmeml.string()}});
  ASSERT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"]["code"], "invalid_request");
  EXPECT_EQ(refused["error"]["message"], "ไม่รู้จักรูปแบบ xml");
}

}  // namespace
}  // namespace zorvik::exports
