/*
 * Builds small export models by hand, writes them as xmeml and looks for the elements that matter
 * in the text. The helpers supply a clip, a probed source and an empty 1920x1080 model, and each
 * test changes just what it is about. Every document passes through xmeml_text, so it is also
 * checked for well-formed XML and for media ranges before its text is searched.
 */
#include "export/xmeml_writer.hpp"

#include "export/media_range_check.hpp"
#include "export/xml_check.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zorvik::exports {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// source_out is set to the clip's length, so a clip at 60 to 90 gets 90 − 60 = 30. Fields not set
// here keep ExportClip's defaults.
ExportClip xmeml_clip(std::string path, std::int64_t start, std::int64_t end, double volume = 1) {
  ExportClip clip;
  clip.path = std::move(path);
  clip.start = start;
  clip.end = end;
  clip.source_out = end - start;
  clip.volume = volume;
  return clip;
}

SourceFacts xmeml_movie(std::string path, bool audio = true, std::uint32_t channels = 2) {
  SourceFacts facts;
  facts.path = std::move(path);
  facts.rate = FrameRate{30, true};
  facts.duration = 10;
  facts.width = 1920;
  facts.height = 1080;
  facts.has_video = true;
  facts.has_audio = audio;
  facts.channels = channels;
  return facts;
}

ExportModel xmeml_model() {
  ExportModel model;
  model.name = "clip";
  model.width = 1920;
  model.height = 1080;
  model.rate = {30, true};
  return model;
}

// The checks use EXPECT, so a broken document is reported and its text still reaches the caller's
// own checks.
std::string xmeml_text(const ExportModel& model) {
  auto text = write_fcp7_xml(model);
  EXPECT_EQ(testing::xmllint_errors(text), "");
  EXPECT_EQ(testing::xmeml_range_errors(text), "");
  return text;
}

TEST(ExportXmeml, EmptyModelStillGivesBothMainTracks) {
  auto model = xmeml_model();
  // With no main clips N is 0, so the overlay takes the first number, clipitem-1.
  model.broll = {xmeml_clip("/m/b.mov", 0, 30)};
  const auto text = xmeml_text(model);
  EXPECT_THAT(text, HasSubstr("<track premiereTrackType=\"Mono\">"));
  EXPECT_THAT(text, HasSubstr("<clipitem id=\"clipitem-1\">"));
  EXPECT_THAT(text, HasSubstr("<string>00:00:00;00</string>"));
  EXPECT_THAT(text, HasSubstr("<displayformat>DF</displayformat>"));
}

TEST(ExportXmeml, MutedMainClipLeavesAGapInTheSoundTrack) {
  auto model = xmeml_model();
  model.sources = {{"/m/a.mov", xmeml_movie("/m/a.mov")},
                   {"/m/quiet.mov", xmeml_movie("/m/quiet.mov", false)}};
  // N is 5, so the sounds would be 6 to 10. Clip 2 has volume 0 and clip 4 has no audio, which
  // leaves out 7 and 9. Clip 5 is not in the sources and is taken to have sound, so 10 is present.
  // The overlay then gets 2 × 5 + 1 = 11.
  model.video = {xmeml_clip("/m/a.mov", 0, 30), xmeml_clip("/m/a.mov", 30, 60, 0),
                 xmeml_clip("/m/a.mov", 60, 90, 0.5), xmeml_clip("/m/quiet.mov", 90, 120),
                 xmeml_clip("/m/unprobed.mov", 120, 150)};
  model.broll = {xmeml_clip("/m/logo.PNG", 0, 30)};
  model.total_frames = 150;
  const auto text = xmeml_text(model);
  // Sound items are numbered N + i, and only for clips that are heard.
  EXPECT_THAT(text, HasSubstr("<clipitem id=\"clipitem-6\">"));
  EXPECT_THAT(text, Not(HasSubstr("<clipitem id=\"clipitem-7\">")));
  EXPECT_THAT(text, HasSubstr("<clipitem id=\"clipitem-8\">"));
  EXPECT_THAT(text, Not(HasSubstr("<clipitem id=\"clipitem-9\">")));
  EXPECT_THAT(text, HasSubstr("<clipitem id=\"clipitem-10\">"));
  // The overlay counter starts after 2N.
  EXPECT_THAT(text, HasSubstr("<clipitem id=\"clipitem-11\">"));
  EXPECT_THAT(text, HasSubstr("<alphatype>straight</alphatype>"));
  // The second clip links only its own picture.
  const auto second = text.find("<clipitem id=\"clipitem-2\">");
  // Picture items are written in order, so the text between items 2 and 3 is the whole of the
  // second clip.
  const auto third = text.find("<clipitem id=\"clipitem-3\">");
  EXPECT_EQ(text.substr(second, third - second).find("<mediatype>audio</mediatype>"),
            std::string::npos);
  // One file element per source, then references.
  EXPECT_THAT(text, HasSubstr("<masterclipid>masterfile-1</masterclipid>"));
  EXPECT_THAT(text, HasSubstr("<file id=\"file-1\"/>"));
  EXPECT_THAT(text, HasSubstr("<pathurl>file://localhost/m/a.mov</pathurl>"));
  EXPECT_THAT(text, HasSubstr("<value>0.5</value>"));
  // An unprobed source counts as stereo.
  EXPECT_THAT(text, HasSubstr("<track premiereTrackType=\"Stereo\">"));
}

TEST(ExportXmeml, FiltersTimecodesAndMarkers) {
  auto model = xmeml_model();
  auto timed = xmeml_movie("/m/tc.mov");
  timed.timecode = "01:00:00;00";
  // Sound with zero channels, an edge case: the other sources here have two, and the test expects
  // a channelcount of 1.
  auto plain = xmeml_movie("/m/ndf.mov", true, 0);
  plain.timecode = "01:00:00:00";
  auto bad = xmeml_movie("/m/bad.mov");
  // Seconds end at 59, so this is not a valid timecode. The document must still pass both checks
  // in xmeml_text.
  bad.timecode = "01:00:60:00";
  model.sources = {{"/m/tc.mov", timed}, {"/m/ndf.mov", plain}, {"/m/bad.mov", bad}};
  auto moving = xmeml_clip("/m/tc.mov", 0, 30);
  // A key holds its frame, scale, x and y. Offsets are divided by half the frame size, which is
  // where 960 and 540 come from.
  moving.motion_keys = {{0, 1, 0, 0}, {30, 1.2, 96, -54}};
  auto still_key = xmeml_clip("/m/ndf.mov", 30, 60);
  still_key.motion_keys = {{0, 1, 0, 0}};
  still_key.scale = 1.2;
  // Volume 5 is above the highest level the writer allows, so the limit must show in the text.
  auto loud = xmeml_clip("/m/bad.mov", 60, 90, 5);
  model.video = {moving, still_key, loud};
  ExportClip bed = xmeml_clip("/m/song.mp3", 0, 90);
  bed.role = 1;
  bed.volume_keys = {{0, 0}, {30, 0.8}};
  model.audio = {bed};
  HookTitle hook;
  hook.text = "Hook & co";
  hook.start = 0;
  hook.end = 30;
  model.hook = hook;
  model.markers = {{"ทรานสิชัน", 45, "fade"}};
  model.total_frames = 90;
  const auto text = xmeml_text(model);
  EXPECT_THAT(text, HasSubstr("<string>01:00:00;00</string>\n"));
  // Drop-frame time skips two frame numbers each minute except every tenth: 3600 × 30 − 2 × 54 =
  // 107892. The same hour without dropping is 108000.
  EXPECT_THAT(text, HasSubstr("<frame>107892</frame>"));
  EXPECT_THAT(text, HasSubstr("<string>01:00:00:00</string>"));
  EXPECT_THAT(text, HasSubstr("<frame>108000</frame>"));
  EXPECT_THAT(text, HasSubstr("<displayformat>NDF</displayformat>"));
  EXPECT_THAT(text, HasSubstr("<channelcount>1</channelcount>"));
  // Two keys: animated scale and centre; horiz 96 / 960 = 0.1, vert −54 / 540 = −0.1.
  EXPECT_THAT(text, HasSubstr("<value>120</value>"));
  EXPECT_THAT(text, HasSubstr("<horiz>0.1</horiz>"));
  EXPECT_THAT(text, HasSubstr("<vert>-0.1</vert>"));
  // One key at the centre under a clip scale of 1.2: the scale alone.
  EXPECT_THAT(text, HasSubstr("<value>120</value>"));
  // Levels are limited to 3.98109, written with four decimals.
  EXPECT_THAT(text, HasSubstr("<value>3.9811</value>"));
  EXPECT_THAT(text, HasSubstr("<when>30</when>\n"));
  EXPECT_THAT(text, HasSubstr("<comment>Hook &amp; co</comment>"));
  // In xmeml an out of −1 marks a marker that has no length.
  EXPECT_THAT(text, HasSubstr("<out>-1</out>"));
}

}  // namespace
}  // namespace zorvik::exports
