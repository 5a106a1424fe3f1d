/*
 * Builds export models by hand, turns them into FCPXML text and looks for exact fragments in it.
 * Positions in a model are whole frames, while the document holds reduced fractions of a second,
 * so many expected strings are frame counts worked through the sequence rate. Most tests go
 * through one helper that also checks the text against the document type and the clip ranges. One
 * test then damages a good document on purpose, to prove that the document type check notices, and
 * the last covers the small conversion functions directly.
 */
#include "export/fcpxml_writer.hpp"

#include "export/media_range_check.hpp"
#include "export/xml_check.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zorvik::exports {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Positions are frames, with end exclusive. The source range gets the same length as the timeline
// range, so the clip plays at normal speed: start 50, end 100 and source_in 10 give source_out 60.
ExportClip picture(std::string path, std::int64_t start, std::int64_t end,
                   std::int64_t source_in = 0) {
  ExportClip clip;
  clip.path = std::move(path);
  clip.start = start;
  clip.end = end;
  clip.source_in = source_in;
  clip.source_out = source_in + (end - start);
  return clip;
}

// The length is 60 s, more than the clips cut from it use, because the range check compares each
// clip with its asset.
SourceFacts movie(std::string path, FrameRate rate, std::uint32_t width = 1920,
                  std::uint32_t height = 1080) {
  SourceFacts facts;
  facts.path = std::move(path);
  facts.rate = rate;
  facts.duration = 60;
  facts.width = width;
  facts.height = height;
  facts.has_video = true;
  facts.has_audio = true;
  return facts;
}

// The name mixes Thai with an ampersand and angle brackets, so that escaping is tested along with
// text that must pass unchanged. The language th reappears in the caption role.
ExportModel model_at(FrameRate rate) {
  ExportModel model;
  model.name = "งาน & <ทดสอบ>";
  model.width = 1920;
  model.height = 1080;
  model.rate = rate;
  model.caption_lang = "th";
  return model;
}

// Call this after video is filled, since the end is taken from the last main clip. Items on other
// lanes do not lengthen the model.
void finish(ExportModel& model) {
  model.main_end = model.video.empty() ? 0 : model.video.back().end;
  model.total_frames = model.main_end;
}

// Every document a test writes is checked against Final Cut Pro's document type, which its
// importer enforces (a document that does not match is refused whole), and every clip in it
// against its asset's length.
std::string written(const ExportModel& model) {
  auto text = write_fcpxml(model);
  EXPECT_EQ(testing::fcpxml_dtd_errors(text), "");
  EXPECT_EQ(testing::fcpxml_range_errors(text), "");
  return text;
}

TEST(ExportFcpxml, TimesAreExactFractionsOfTheSequenceRate) {
  auto model = model_at({25, false});
  model.sources["/m/a.mp4"] = movie("/m/a.mp4", {25, false});
  // The second clip enters its source at frame 10, and 10/25 reduces to 2/5s. On the timeline it
  // begins at frame 50, which is 50/25 = 2s.
  model.video = {picture("/m/a.mp4", 0, 50), picture("/m/a.mp4", 50, 100, 10)};
  finish(model);
  const auto text = written(model);
  // r1 is the format of the sequence. The asset below is r3 because the source gets its own format
  // r2, even with the same size and rate.
  EXPECT_THAT(text, HasSubstr("<format id=\"r1\" frameDuration=\"1/25s\" width=\"1920\" "
                              "height=\"1080\"/>"));
  EXPECT_THAT(text, HasSubstr("tcFormat=\"NDF\" audioLayout=\"stereo\" audioRate=\"48k\">"));
  EXPECT_THAT(text, HasSubstr("<asset-clip ref=\"r3\" offset=\"0s\" name=\"a.mp4\" start=\"0s\" "
                              "duration=\"2s\" tcFormat=\"NDF\">"));
  EXPECT_THAT(text, HasSubstr("offset=\"2s\" name=\"a.mp4\" start=\"2/5s\" duration=\"2s\""));
  EXPECT_THAT(text, HasSubstr("<project name=\"งาน &amp; &lt;ทดสอบ&gt;\">"));

  // The flag selects the 1001-based rate, so a frame lasts 1001/30000 s and 30 frames last
  // 1001/1000 s. This model has no entry for the file in sources, so the writer must manage
  // without its facts.
  auto ntsc = model_at({30, true});
  ntsc.video = {picture("/m/a.mp4", 0, 30), picture("/m/a.mp4", 30, 60)};
  finish(ntsc);
  const auto drop = written(ntsc);
  EXPECT_THAT(drop, HasSubstr("frameDuration=\"1001/30000s\""));
  EXPECT_THAT(drop, HasSubstr("tcFormat=\"DF\" audioLayout"));
  EXPECT_THAT(drop, HasSubstr("offset=\"1001/1000s\""));

  // The same flag at 24 still gives NDF: drop-frame counting is not tied to the flag alone.
  auto film = model_at({24, true});
  film.video = {picture("/m/a.mp4", 0, 24)};
  finish(film);
  EXPECT_THAT(written(film), HasSubstr("tcFormat=\"NDF\" audioLayout"));
}

// Formats, assets and effects draw their ids from one counter.
TEST(ExportFcpxml, ResourcesAreNumberedInCreationOrder) {
  auto model = model_at({30, false});
  model.sources["/m/a.mp4"] = movie("/m/a.mp4", {30, false});
  model.sources["/m/b.mp4"] = movie("/m/b.mp4", {30, false});
  // The smaller size means this file cannot share r2 with the other two, so a new format r5 is
  // made just before its asset r6.
  model.sources["/m/c.mp4"] = movie("/m/c.mp4", {30, false}, 1280, 720);
  model.video = {picture("/m/a.mp4", 0, 30), picture("/m/b.mp4", 30, 60),
                 picture("/m/c.mp4", 60, 90)};
  model.captions = {CaptionCue{"hi", {}, 0, 30}};
  finish(model);
  const auto text = written(model);
  // Gives the place of the first match, or npos when there is none, so it serves both the presence
  // tests and the order test.
  const auto at = [&](std::string_view needle) { return text.find(needle); };
  EXPECT_NE(at("<format id=\"r2\" frameDuration=\"1/30s\" width=\"1920\""), std::string::npos);
  EXPECT_NE(at("<asset id=\"r3\" name=\"a.mp4\""), std::string::npos);
  EXPECT_NE(at("<asset id=\"r4\" name=\"b.mp4\""), std::string::npos);
  EXPECT_NE(at("<format id=\"r5\" frameDuration=\"1/30s\" width=\"1280\""), std::string::npos);
  EXPECT_NE(at("<asset id=\"r6\" name=\"c.mp4\""), std::string::npos);
  EXPECT_NE(at("<effect id=\"r7\" name=\"Basic Title\""), std::string::npos);
  EXPECT_LT(at("id=\"r5\""), at("id=\"r3\""));  // every format before the assets
  EXPECT_THAT(text, HasSubstr("format=\"r2\" videoSources=\"1\""));
}

TEST(ExportFcpxml, AssetsFromTheirFacts) {
  auto model = model_at({30, true});
  auto timed = movie("/m/tc.mov", {30, true});
  // The semicolon marks drop-frame timecode: two numbers are skipped each minute except every
  // tenth, 108 in an hour. The start is 108000 - 108 = 107892 frames, times 1001/30000 =
  // 8999991/2500 s.
  timed.timecode = "01:00:00;00";
  auto plain_tc = movie("/m/ndf.mov", {30, true});
  plain_tc.timecode = "01:00:00:00";
  SourceFacts song;
  song.path = "/m/song.wav";
  song.duration = 10;
  song.sample_rate = 44100;
  // With sound present but no channel count, the asset is expected to state one channel.
  song.channels = 0;
  song.has_audio = true;
  // Starts from the default facts and clears the rate, which is why the format of this picture is
  // expected without a frame duration.
  auto card = default_source_facts("/m/card.png", true);
  card.has_audio = false;
  card.width = 1080;
  card.height = 1920;
  card.rate.reset();
  model.sources = {
      {"/m/tc.mov", timed}, {"/m/ndf.mov", plain_tc}, {"/m/song.wav", song}, {"/m/card.png", card}};
  model.video = {picture("/m/tc.mov", 0, 30), picture("/m/ndf.mov", 30, 60),
                 picture("/m/card.png", 60, 90)};
  model.video[0].volume = 0;  // muted: only its picture is used
  // Half volume is 20 × log10(0.5), about -6.0 dB. Role 1 is the one written as music, on lane -2.
  ExportClip bed = picture("/m/song.wav", 0, 90);
  bed.role = 1;
  bed.volume = 0.5;
  // This path has no entry in sources, so its asset is filled with assumed values: an hour long,
  // with picture, two channels at 48000.
  ExportClip silent = picture("/m/gone.mp3", 10, 20);
  silent.role = 0;
  // Zero has no finite value in decibels, so the floor of -96dB is written.
  silent.volume = 0;
  model.audio = {bed, silent};
  finish(model);
  const auto text = written(model);
  EXPECT_THAT(text, HasSubstr("<asset id=\"r3\" name=\"tc.mov\" start=\"8999991/2500s\""));
  EXPECT_THAT(text, HasSubstr("name=\"tc.mov\" start=\"8999991/2500s\" duration=\"1001/1000s\" "
                              "tcFormat=\"DF\" srcEnable=\"video\">"));
  // Without a semicolon there is no drop-frame correction: 108000 frames, reduced.
  EXPECT_THAT(text, HasSubstr("<asset id=\"r4\" name=\"ndf.mov\" start=\"18018/5s\""));
  EXPECT_THAT(text, HasSubstr("name=\"ndf.mov\" start=\"18018/5s\" duration=\"1001/1000s\" "
                              "tcFormat=\"NDF\">"));
  EXPECT_THAT(text, HasSubstr("name=\"song.wav\" start=\"0s\" duration=\"10s\" hasAudio=\"1\" "
                              "audioSources=\"1\" audioChannels=\"1\" audioRate=\"44100\""));
  // A still's format has no frame duration; with no duration its asset lasts an hour.
  EXPECT_THAT(text, HasSubstr("<format id=\"r5\" width=\"1080\" height=\"1920\"/>"));
  EXPECT_THAT(text, HasSubstr("<asset id=\"r6\" name=\"card.png\" start=\"0s\" "
                              "duration=\"3600s\" hasVideo=\"1\" format=\"r5\""));
  // The card starts at frame 60: 60 × 1001/30000 = 1001/500 s. A still is placed as a video
  // element, not as an asset-clip.
  EXPECT_THAT(text, HasSubstr("<video ref=\"r6\" offset=\"1001/500s\" name=\"card.png\" "
                              "start=\"0s\" duration=\"1001/1000s\">"));
  EXPECT_THAT(text, HasSubstr("name=\"gone.mp3\" start=\"0s\" duration=\"3600s\" hasVideo=\"1\""));
  EXPECT_THAT(text, HasSubstr("audioChannels=\"2\" audioRate=\"48000\""));
  EXPECT_THAT(text, HasSubstr("lane=\"-2\""));
  EXPECT_THAT(text, HasSubstr("audioRole=\"music\">"));
  EXPECT_THAT(text, HasSubstr("<adjust-volume amount=\"-6.0dB\"/>"));
  EXPECT_THAT(text, HasSubstr("<adjust-volume amount=\"-96dB\"/>"));
}

TEST(ExportFcpxml, ConnectedItemsTitlesAndMarkersHangOnTheirMainClip) {
  auto model = model_at({30, false});
  model.sources["/m/a.mp4"] = movie("/m/a.mp4", {30, false});
  // The first main clip starts at frame 30, not 0, which leaves room for an item that begins
  // before it.
  model.video = {picture("/m/a.mp4", 30, 60), picture("/m/a.mp4", 60, 120, 30)};
  // Key frames count from the start of the clip but are written in source time: (30 + 60) / 30 =
  // 3s. Offsets become percentages of the frame height with y turned upwards: 96/1080 gives
  // 8.8889, and -54 gives 5.
  model.video[1].motion_keys = {{0, 1, 0, 0}, {60, 1.12, 96, -54}};
  model.video[1].zoom = 1;
  model.video[1].from_motion = true;
  model.fit = FitMode::fit;
  // Begins 30 frames ahead of a main clip whose source starts at 0, so its offset in that clip's
  // time is -30/30 = -1s.
  ExportClip early = picture("/m/broll.mov", 0, 30);
  early.zoom = 1.15;
  model.broll = {early};
  // Frame 60 is both the end of the first clip and the start of the second, which enters its
  // source at frame 30; the marker is therefore expected at 1s. Frame 500 lies beyond the last
  // clip, which ends at 120.
  model.markers = {{"ทรานสิชัน", 60, "Whip (whip)"}, {"หยุดภาพ", 500, "x"}};
  HookTitle hook;
  hook.text = "ดูให้จบ แล้วจะรู้";
  hook.accent_word = "ดูให้จบ";
  hook.accent_color = "#FFD400";
  hook.start = 30;
  hook.end = 60;
  hook.size_px = 80;
  model.hook = hook;
  // The second line is also listed as a pop word, so it must come out as a run with its own style.
  model.captions = {CaptionCue{"บรรทัดแรก\nคำเด่น\nสาม", {"คำเด่น"}, 60, 90}};
  model.caption_style.outline = CaptionOutline::shadow;
  model.caption_style.accent = "FFD400";
  // The family and the face name are written separately, as font and fontFace.
  model.caption_font = InstalledFont{"/f/Sarabun-Bold.ttf", "Sarabun", "Bold"};
  finish(model);
  const auto text = written(model);
  // The b-roll starts before the first main clip: it hangs there, its offset before that clip.
  EXPECT_THAT(text, HasSubstr("<asset-clip ref=\"r5\" lane=\"1\" offset=\"-1s\" "
                              "name=\"broll.mov\" start=\"0s\" duration=\"1s\" "
                              "srcEnable=\"video\">"));
  EXPECT_THAT(text, HasSubstr("<adjust-transform scale=\"1.15 1.15\"/>"));
  // A marker at a clip's end frame belongs to the next clip; one past every clip is not written.
  EXPECT_THAT(text, HasSubstr("<marker start=\"1s\" duration=\"1/30s\" value=\"ทรานสิชัน\" "
                              "note=\"Whip (whip)\"/>"));
  EXPECT_THAT(text, Not(HasSubstr("หยุดภาพ")));
  EXPECT_THAT(text, HasSubstr("<adjust-transform position=\"0 0\" scale=\"1 1\">"));
  EXPECT_THAT(text, HasSubstr("<keyframe time=\"3s\" value=\"8.8889 5\" curve=\"linear\"/>"));
  EXPECT_THAT(text, HasSubstr("<keyframe time=\"3s\" value=\"1.12 1.12\" curve=\"linear\"/>"));
  EXPECT_THAT(text, HasSubstr("<adjust-conform type=\"fill\"/>"));
  // The hook: 540 − (1.15 × 80 + 1080 / 270 × 70) = 168 above the centre, its accent word apart.
  EXPECT_THAT(text, HasSubstr("<param name=\"Position\" key=\"9999/999166631/999166633/1/100/101\" "
                              "value=\"0 168\"/>"));
  EXPECT_THAT(text, HasSubstr("<text-style ref=\"hook-accent\">ดูให้จบ</text-style>"));
  // The blank after the accent word stays with the rest of the text, so joining the two runs gives
  // back the original.
  EXPECT_THAT(text, HasSubstr("<text-style ref=\"hook\"> แล้วจะรู้</text-style>"));
  EXPECT_THAT(text, HasSubstr("<text-style-def id=\"hook-accent\">"));
  // D4 is 212, and 212/255 rounds to 0.831.
  EXPECT_THAT(text, HasSubstr("fontColor=\"1 0.831 0 1\" bold=\"1\""));
  // The caption: three lines, a pop run, the installed font, a shadow outline.
  EXPECT_THAT(text, HasSubstr("name=\"ซับ: บรรทัดแรก คำเด่น สาม\""));
  EXPECT_THAT(text, HasSubstr("<text-style ref=\"c1p\">คำเด่น</text-style>"));
  EXPECT_THAT(text, HasSubstr("<text-style font=\"Sarabun\" fontSize=\"72\" fontFace=\"Bold\" "
                              "fontColor=\"1 1 1 1\" alignment=\"center\" "
                              "shadowColor=\"0 0 0 0.75\" shadowOffset=\"4 270\" "
                              "shadowBlurRadius=\"9\"/>"));
  EXPECT_THAT(text, HasSubstr("<caption lane=\"6\" offset=\"1s\" name=\"บรรทัดแรก คำเด่น สาม\" "
                              "duration=\"1s\" enabled=\"0\" role=\"SRT?captionFormat=SRT.th\">"));
  // The caption keeps its line breaks as character references, whereas the names above turn them
  // into spaces.
  EXPECT_THAT(text, HasSubstr("<text-style ref=\"ts1\">บรรทัดแรก&#10;คำเด่น&#10;สาม</text-style>"));
}

// A still has no duration set, only a size and the still flag.
SourceFacts picture_file(std::string path) {
  SourceFacts facts;
  facts.path = std::move(path);
  facts.width = 1080;
  facts.height = 1080;
  facts.has_video = true;
  facts.is_still = true;
  return facts;
}

// 30 s is longer than any span laid from these files; the longest is 120 frames, about 4 s.
SourceFacts sound_file(std::string path) {
  SourceFacts facts;
  facts.path = std::move(path);
  facts.duration = 30;
  facts.has_audio = true;
  return facts;
}

// One model with every kind of item the writer places, on every lane.
ExportModel everything() {
  // The 1001-based rate makes the many item times awkward fractions, so range errors from rounding
  // would have a chance to show.
  auto model = model_at({30, true});
  model.sources["/m/a.mp4"] = movie("/m/a.mp4", {30, true});
  model.sources["/m/broll.mov"] = movie("/m/broll.mov", {30, true});
  for (const char* still : {"/m/card.png", "/m/logo.png", "/m/word.png"}) {
    model.sources[still] = picture_file(still);
  }
  for (const char* sound : {"/m/voice.wav", "/m/song.mp3", "/m/hit.wav"}) {
    model.sources[sound] = sound_file(sound);
  }
  // The first entry in video is the intro card, so the main footage starts at frame 30.
  model.has_intro = true;
  // The clips follow each other without gaps. The third enters the source at frame 60, just where
  // the second left it.
  model.video = {picture("/m/card.png", 0, 30), picture("/m/a.mp4", 30, 90),
                 picture("/m/a.mp4", 90, 150, 60)};
  model.video[0].volume = 0.5;  // a main volume reaches a picture too
  model.video[1].volume = 0.5;
  model.video[1].motion_keys = {{0, 1, 0, 0}, {60, 1.12, 96, -54}};
  model.video[1].from_motion = true;
  model.video[2].volume = 0;
  ExportClip broll = picture("/m/broll.mov", 40, 70);
  broll.zoom = 1.15;
  // The speaker covers the same frames as the b-roll but is disabled and goes into cutaways, so
  // both are placed and only one is switched on.
  ExportClip speaker = picture("/m/a.mp4", 40, 70);
  speaker.enabled = false;
  model.broll = {broll};
  model.cutaways = {speaker};
  ExportClip voice = picture("/m/voice.wav", 30, 90);
  voice.role = 0;
  // This clip changes volume over time through keys, while the song has one fixed level and the
  // hit is silent, so three ways of writing volume are covered.
  voice.volume_keys = {{0, 1}, {30, 0.5}};
  ExportClip song = picture("/m/song.mp3", 30, 150);
  song.role = 1;
  song.volume = 0.3;
  ExportClip hit = picture("/m/hit.wav", 100, 110);
  hit.role = 2;
  hit.volume = 0;
  model.audio = {voice, song, hit};
  model.logo = picture("/m/logo.png", 30, 150);
  model.keyword_images = {picture("/m/word.png", 95, 120)};
  // Both markers fall inside main clips: 60 in the second and 100 in the third.
  model.markers = {{"ทรานสิชัน", 60, "whip"}, {"หยุดภาพ", 100, "1.0 วิ"}};
  HookTitle hook;
  hook.text = "ดูให้จบ แล้วจะรู้";
  hook.accent_word = "ดูให้จบ";
  hook.accent_color = "#FFD400";
  hook.start = 30;
  hook.end = 60;
  hook.size_px = 80;
  model.hook = hook;
  model.captions = {CaptionCue{"บรรทัดแรก\nคำเด่น", {"คำเด่น"}, 40, 70},
                    CaptionCue{"สอง", {}, 95, 120}};
  model.caption_style.outline = CaptionOutline::stroke;
  finish(model);
  return model;
}

TEST(ExportFcpxml, EveryKindOfItemMatchesFinalCutProsDocumentType) {
  // The fragment covers the whole element, so a volume line inside it would break the match even
  // though the card has a volume of 0.5.
  const auto text = written(everything());
  // A still main clip is a "video", which carries no sound and so no volume.
  EXPECT_THAT(text, HasSubstr("<video ref=\"r3\" offset=\"0s\" name=\"card.png\" start=\"0s\" "
                              "duration=\"1001/1000s\">\n"
                              "              <adjust-conform type=\"fit\"/>\n"
                              "            </video>"));
  EXPECT_THAT(text, HasSubstr("<adjust-volume amount=\"-6.0dB\"/>"));
}

// The line of `text` that holds `needle`, with its line feed.
std::pair<std::size_t, std::size_t> line_holding(const std::string& text, std::string_view needle) {
  const auto at = text.find(needle);
  const auto begin = text.rfind('\n', at) + 1;
  return {begin, text.find('\n', at) + 1 - begin};
}

TEST(ExportFcpxml, TheDocumentTypeCatchesWhatTheImporterRefuses) {
  // Calls the writer directly and stops if the document is not valid as written. Otherwise the
  // errors expected below could come from something other than the damage done here.
  const auto text = write_fcpxml(everything());
  ASSERT_EQ(testing::fcpxml_dtd_errors(text), "");
  EXPECT_EQ(testing::fcpxml_range_errors(text), "");

  // The b-roll's zoom written before its conform, the line above it.
  std::string swapped = text;
  const auto [zoom, zoom_length] = line_holding(swapped, "<adjust-transform scale=\"1.15 1.15\"/>");
  const std::string zoom_line = swapped.substr(zoom, zoom_length);
  swapped.erase(zoom, zoom_length);
  // After the erase, zoom points at the line that followed. The character at zoom - 1 ends the
  // line above, so the search starts at zoom - 2 to find the break before that line.
  const auto above = swapped.rfind('\n', zoom - 2) + 1;
  // The swap proves something only if the neighbour really is the conform element, so the test
  // stops here if the layout changes.
  ASSERT_THAT(swapped.substr(above, zoom - above), HasSubstr("<adjust-conform type=\"fill\"/>"));
  swapped.insert(above, zoom_line);
  EXPECT_THAT(testing::fcpxml_dtd_errors(swapped),
              HasSubstr("Element asset-clip content does not follow the DTD"));

  // A marker written before its clip's moves rather than after its connected items.
  std::string early = text;
  const auto [marker, marker_length] = line_holding(early, "<marker start=");
  const std::string marker_line = early.substr(marker, marker_length);
  early.erase(marker, marker_length);
  // Looked up after the marker has been erased, because offsets taken earlier could have shifted.
  const auto [fill, fill_length] = line_holding(early, "<adjust-conform type=\"fill\"/>");
  early.insert(fill + fill_length, marker_line);
  EXPECT_THAT(testing::fcpxml_dtd_errors(early),
              HasSubstr("Element asset-clip content does not follow the DTD"));

  // A title without the effect it must name.
  std::string unnamed = text;
  // Points at the start of the ref attribute. Five characters skip the name, equals sign and
  // opening quote; the 2 added to the closing quote takes that quote and the blank after it, so
  // the tag stays well formed.
  const auto ref = unnamed.find("<title ref=\"") + std::string_view("<title ").size();
  unnamed.erase(ref, unnamed.find('"', ref + 5) + 2 - ref);
  EXPECT_THAT(testing::fcpxml_dtd_errors(unnamed),
              HasSubstr("Element title does not carry attribute ref"));
}

TEST(ExportFcpxml, ConversionsAndColours) {
  // The sign moves to the numerator and both parts are divided by 2. Zero reduces to 0/1, and a
  // zero denominator is treated as 1.
  EXPECT_EQ(reduce_ratio(6, -4), (Ratio{-3, 2}));
  EXPECT_EQ(reduce_ratio(0, 7), (Ratio{0, 1}));
  EXPECT_EQ(reduce_ratio(5, 0), (Ratio{5, 1}));
  EXPECT_EQ(fcpxml_time({0, 9}), "0s");
  EXPECT_EQ(fcpxml_time({-3, 2}), "-3/2s");
  // 20 × log10(0.00001) is -100, below the floor, so -96dB is written. Doubling gives 6.02,
  // rounded to one decimal.
  EXPECT_EQ(volume_db(0.00001), "-96dB");
  EXPECT_EQ(volume_db(2), "6.0dB");
  EXPECT_EQ(fcpxml_color("#FFD400"), "1 0.831 0 1");
  EXPECT_EQ(fcpxml_color("FFD400"), "1 0.831 0 1");
  // Digits are taken in pairs and not expanded from the short form: the first pair is 0, and the
  // channels without a full pair become 1.
  EXPECT_EQ(fcpxml_color("#000"), "0 1 1 1");
  EXPECT_EQ(fcpxml_color("#808080"), "0.502 0.502 0.502 1");
  // A pair that is not hexadecimal also becomes 1, while the good pair 00 between the bad ones
  // still counts. The Thai letter takes several bytes in UTF-8 and must not upset the reading.
  EXPECT_EQ(fcpxml_color("#zz00ก"), "1 0 1 1");
}

}  // namespace
}  // namespace zorvik::exports
