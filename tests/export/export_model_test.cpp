#include "export/export_model.hpp"

#include "export/media_range_check.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace zorvik::exports {
namespace {

constexpr FrameRate kRate30{30, false};

SourceFacts video_facts(std::string path, double duration, std::uint32_t width = 1920,
                        std::uint32_t height = 1080, FrameRate rate = kRate30) {
  SourceFacts facts;
  facts.path = std::move(path);
  facts.duration = duration;
  facts.width = width;
  facts.height = height;
  facts.rate = rate;
  facts.has_video = true;
  facts.has_audio = true;
  return facts;
}

MainClip main_clip(std::string source, double start, double end, bool muted = false) {
  MainClip clip;
  clip.source = std::move(source);
  clip.start = start;
  clip.end = end;
  clip.muted = muted;
  return clip;
}

BrollClip broll_clip(std::string path, double at, double duration,
                     std::optional<Cutaway> cutaway = std::nullopt) {
  BrollClip clip;
  clip.path = std::move(path);
  clip.at = at;
  clip.duration = duration;
  clip.cutaway = std::move(cutaway);
  return clip;
}

Cutaway cutaway(std::string source, double start, double end) {
  Cutaway cut;
  cut.source = std::move(source);
  cut.start = start;
  cut.end = end;
  return cut;
}

Bumper bumper(std::string path, std::optional<double> duration) {
  Bumper clip;
  clip.path = std::move(path);
  clip.duration = duration;
  return clip;
}

Caption caption(double start, double end, std::string text, std::vector<std::string> pops = {}) {
  Caption cue;
  cue.start = start;
  cue.end = end;
  cue.text = std::move(text);
  cue.pops = std::move(pops);
  return cue;
}

StillClip still(std::string path, double at, double duration) {
  StillClip clip;
  clip.path = std::move(path);
  clip.at = at;
  clip.duration = duration;
  return clip;
}

TransitionMark transition(double at, std::string kind, std::string label) {
  TransitionMark mark;
  mark.at = at;
  mark.kind = std::move(kind);
  mark.label = std::move(label);
  return mark;
}

FreezeMark freeze(double at, double duration, std::string text) {
  FreezeMark mark;
  mark.at = at;
  mark.duration = duration;
  mark.text = std::move(text);
  return mark;
}

// Every model a test builds keeps each clip inside its file.
ExportModel built(const ExportTimeline& timeline, const SourceTable& probe, FrameRate rate) {
  auto model = build_export_model(timeline, probe, rate);
  EXPECT_EQ(testing::model_range_errors(model), "");
  return model;
}

ExportTimeline base_timeline() {
  ExportTimeline timeline;
  timeline.name = "clip";
  timeline.width = 1920;
  timeline.height = 1080;
  timeline.fps = 30;
  timeline.sources = {{"a", "/m/a.mp4"}, {"b", "/m/b.mp4"}};
  return timeline;
}

TEST(ExportModel, ClipBoundariesComeFromTheRunningTotal) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 1.01), main_clip("a", 2, 3.01), main_clip("b", 4, 5.01)};
  auto model = built(timeline, {}, kRate30);
  ASSERT_EQ(model.video.size(), 3u);
  const std::int64_t starts[] = {0, 30, 61};
  const std::int64_t ends[] = {30, 61, 91};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(model.video[i].start, starts[i]);
    EXPECT_EQ(model.video[i].end, ends[i]);
    EXPECT_EQ(model.video[i].source_out - model.video[i].source_in, ends[i] - starts[i]);
  }
  EXPECT_EQ(model.main_end, 91);
  EXPECT_EQ(model.total_frames, 91);

  // After a 10-second intro the first clip starts at frame 300 and a b-roll at 1 s at 330.
  timeline.intro = bumper("/m/intro.mp4", 10.0);
  timeline.broll = {broll_clip("/m/broll.mp4", 1.0, 2.0)};
  SourceTable probe = {{"/m/intro.mp4", video_facts("/m/intro.mp4", 12)}};
  model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.video.size(), 4u);
  EXPECT_TRUE(model.has_intro);
  EXPECT_EQ(model.intro_frames, 300);
  EXPECT_EQ(model.video[1].start, 300);
  ASSERT_EQ(model.broll.size(), 1u);
  EXPECT_EQ(model.broll[0].start, 330);
  EXPECT_EQ(model.broll[0].zoom, 1.0);
}

TEST(ExportModel, MainClipsStayInsideTheirMediaAndTakeTheirVolume) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 9, 11), main_clip("b", 0, 0.01), main_clip("b", 0.01, 1, true)};
  timeline.main_volume = 1.7;
  const SourceTable probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 10)}};
  const auto model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.video.size(), 3u);
  // 9 → 11 on a 10 s file is cut to the file, as the render cuts it: its 30 frames from 270.
  EXPECT_EQ(model.video[0].source_in, 270);
  EXPECT_EQ(model.video[0].end - model.video[0].start, 30);
  EXPECT_EQ(model.video[0].volume, 1);                      // 1.7 clamped
  EXPECT_EQ(model.video[1].end - model.video[1].start, 1);  // shorter than half a frame
  EXPECT_EQ(model.video[2].start, 31);  // after the one-frame clip, never over it
  EXPECT_EQ(model.video[2].volume, 0);  // muted
}

// The source frame the render shows first: the last one whose time is not after the start plus
// half a millisecond, in exact integers (`num`/`den` frames a second, the start in milliseconds).
std::int64_t render_first_frame(std::int64_t ms, std::int64_t num, std::int64_t den) {
  return (2 * ms + 1) * num / (2000 * den);
}

// Every editor is given the in-points the model holds: they must be the frames the render shows.
TEST(ExportModel, InPointsAreTheFramesTheRenderShowsFirst) {
  struct Rate {
    FrameRate rate;
    std::int64_t num;
    std::int64_t den;
  };
  const std::vector<Rate> rates = {
      {{24, true}, 24000, 1001}, {{24, false}, 24, 1}, {{25, false}, 25, 1},
      {{30, true}, 30000, 1001}, {{30, false}, 30, 1}, {{50, false}, 50, 1},
      {{60, true}, 60000, 1001}, {{60, false}, 60, 1},
  };
  // On a frame, just before and after one, and random milliseconds.
  std::vector<std::int64_t> starts = {0, 1, 5250, 1001, 1000, 41, 42, 33, 34, 17, 16, 250250};
  std::uint64_t seed = 77;
  for (int i = 0; i < 60; ++i) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    starts.push_back(static_cast<std::int64_t>((seed >> 33) % 600000));
  }
  for (const Rate& r : rates) {
    SCOPED_TRACE(fmt::format("{}{}", r.rate.timebase, r.rate.ntsc ? " NTSC" : ""));
    auto timeline = base_timeline();
    const SourceTable probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 1000, 1920, 1080, r.rate)},
                               {"/m/x.mp4", video_facts("/m/x.mp4", 1000, 1920, 1080, r.rate)}};
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const double start = static_cast<double>(starts[k]) / 1000;
      timeline.video.push_back(main_clip("a", start, start + 0.5));
      auto broll = broll_clip("/m/x.mp4", static_cast<double>(k) * 0.5, 0.25);
      broll.source_start = start;
      timeline.broll.push_back(broll);
    }
    const auto model = built(timeline, probe, r.rate);
    ASSERT_EQ(model.video.size(), starts.size());
    ASSERT_EQ(model.broll.size(), starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k) {
      const std::int64_t shown = render_first_frame(starts[k], r.num, r.den);
      EXPECT_EQ(model.video[k].source_in, shown) << "main from " << starts[k] << " ms";
      EXPECT_EQ(model.broll[k].source_in, shown) << "b-roll from " << starts[k] << " ms";
    }
  }

  // A 25 fps file in a 30 fps export: the editor's in-point falls inside the source frame the
  // render shows.
  auto timeline = base_timeline();
  const SourceTable probe = {
      {"/m/a.mp4", video_facts("/m/a.mp4", 1000, 1920, 1080, FrameRate{25, false})}};
  for (const std::int64_t ms : starts) {
    timeline.video.push_back(
        main_clip("a", static_cast<double>(ms) / 1000, static_cast<double>(ms) / 1000 + 0.5));
  }
  const auto model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.video.size(), starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    // Source frame f covers [f/25, (f+1)/25); the in-point i sits at i/30.
    const std::int64_t shown = render_first_frame(starts[k], 25, 1);
    const std::int64_t in = model.video[k].source_in;
    EXPECT_TRUE(in * 25 >= shown * 30 && in * 25 < (shown + 1) * 30) << starts[k] << " ms: " << in;
  }
}

TEST(ExportModel, RangesTouchingTheFileEndAreCutAsTheRenderCutsThem) {
  // 29.2 → 31.0 on a 30 s file: the render cuts it to 24 frames from 876 (29.2 s), not 54.
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 1), main_clip("a", 29.2, 31.0), main_clip("b", 0, 1)};
  SourceTable probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 30)},
                       {"/m/b.mp4", video_facts("/m/b.mp4", 30)}};
  auto model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.video.size(), 3u);
  EXPECT_EQ(model.video[1].source_in, 876);
  EXPECT_EQ(model.video[1].end - model.video[1].start, 24);
  EXPECT_EQ(model.video[2].start, 54);
  EXPECT_EQ(model.main_end, 84);

  // A start that rounds to the next frame keeps the render's frame and ends with the file:
  // 29.95 shows frame 898, and the next clip takes the frame the file cannot give.
  timeline.video = {main_clip("a", 29.95, 30.0), main_clip("b", 0, 1)};
  model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.video.size(), 2u);
  EXPECT_EQ(model.video[0].source_in, 898);
  EXPECT_EQ(model.video[0].source_out, 900);
}

TEST(ExportModel, NoClipRunsPastItsMediasLastFrame) {
  constexpr FrameRate kPal{25, false};
  // A 150-frame clip used whole, its end rounded up by the page: 150 frames, not 151, and the
  // end counted at the file's end as the render counts it, so the next clip ends at 200.
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 6.02), main_clip("b", 0, 2)};
  SourceTable probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 6, 1920, 1080, kPal)},
                       {"/m/b.mp4", video_facts("/m/b.mp4", 10, 1920, 1080, kPal)}};
  auto model = built(timeline, probe, kPal);
  ASSERT_EQ(model.video.size(), 2u);
  EXPECT_EQ(model.video[0].end, 150);
  EXPECT_EQ(model.video[0].source_out, 150);
  EXPECT_EQ(model.video[1].start, 150);
  EXPECT_EQ(model.main_end, 200);

  // The same file in a 29.97 export: the 179 frames its 150 own ones cover, not 180.
  model = built(timeline, probe, FrameRate{30, true});
  EXPECT_EQ(model.video[0].end, 179);

  // A 3.0 s outro of 90 frames at 30 fps: 71 frames at 23.976 and 89 at 29.97 (2.96 s, 2.97 s),
  // never 72 or 90 (3.003 s); a picture card keeps its length.
  timeline.video = {main_clip("b", 0, 2)};
  timeline.outro = bumper("/m/outro.mp4", 3.0);
  timeline.intro = bumper("/m/card.png", 3.0);
  probe["/m/outro.mp4"] = video_facts("/m/outro.mp4", 3);
  probe["/m/card.png"] = default_source_facts("/m/card.png", true);
  for (const auto& [rate, frames] :
       {std::pair{FrameRate{24, true}, 71}, std::pair{FrameRate{30, true}, 89},
        std::pair{FrameRate{30, false}, 90}}) {
    model = built(timeline, probe, rate);
    ASSERT_TRUE(model.has_outro);
    EXPECT_EQ(model.video.back().end - model.video.back().start, frames) << rate.timebase;
    EXPECT_EQ(model.intro_frames, seconds_to_frames(3.0, rate));
  }

  // B-roll and music stop at their files' ends; a speaker layer too.
  timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 20)};
  timeline.broll = {broll_clip("/m/short.mp4", 1, 5, cutaway("b", 0, 5))};
  edl::Music music;
  music.file = "/m/jingle.wav";
  music.gain = 1;
  timeline.music = music;
  SourceFacts jingle;
  jingle.path = music.file;
  jingle.duration = 0.5;
  jingle.has_audio = true;
  probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 30)},
           {"/m/b.mp4", video_facts("/m/b.mp4", 2)},
           {"/m/short.mp4", video_facts("/m/short.mp4", 3)},
           {music.file, jingle}};
  model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.broll.size(), 1u);
  EXPECT_EQ(model.broll[0].end - model.broll[0].start, 90);
  ASSERT_EQ(model.cutaways.size(), 1u);
  EXPECT_EQ(model.cutaways[0].end - model.cutaways[0].start, 60);
  ASSERT_FALSE(model.audio.empty());
  EXPECT_EQ(model.audio[0].end - model.audio[0].start, 15);  // pieces of the 0.5 s file
}

TEST(ExportModel, BrollIsCutAtTheMainEndAndCutawaysAreDisabledSpeakers) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 10)};
  timeline.broll = {broll_clip("/m/x.mp4", 8, 5, cutaway("a", 1, 6)), broll_clip("/m/y.mp4", 10, 2),
                    broll_clip("/m/short.mp4", 0, 4)};
  const SourceTable probe = {{"/m/short.mp4", video_facts("/m/short.mp4", 2)}};
  const auto model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.broll.size(), 2u);
  EXPECT_EQ(model.broll[0].end, 300);
  EXPECT_EQ(model.broll[0].zoom, 1.15);
  ASSERT_EQ(model.cutaways.size(), 1u);
  EXPECT_FALSE(model.cutaways[0].enabled);
  EXPECT_EQ(model.cutaways[0].path, "/m/a.mp4");
  EXPECT_EQ(model.cutaways[0].source_in, 30);
  EXPECT_EQ(model.warnings,
            (std::vector<std::string>{
                "B-roll short.mp4 สั้นกว่าช่วงที่วางไว้ ท้ายช่วงจะว่าง",
                "คนพูดหน้า B-roll (Matte) 1 จุด ใส่ไว้เป็นเลเยอร์ที่ปิดอยู่ — เปิดแล้วใช้ \"ลบพื้นหลัง\" "
                "ของโปรแกรมตัดต่อ"}));
}

TEST(ExportModel, MusicBedRepeatsTheFileInPieces) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 100)};
  edl::Music music;
  music.file = "/m/song.mp3";
  music.gain = 0.5;
  timeline.music = music;
  SourceFacts song;
  song.path = "/m/song.mp3";
  song.duration = 30;
  song.has_audio = true;
  SourceTable probe = {{"/m/song.mp3", song}};
  auto model = built(timeline, probe, kRate30);
  ASSERT_EQ(model.audio.size(), 4u);
  const std::int64_t lengths[] = {900, 900, 900, 300};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(model.audio[i].end - model.audio[i].start, lengths[i]);
    EXPECT_EQ(model.audio[i].source_in, 0);
    EXPECT_EQ(model.audio[i].role, 1);
  }
  // The first piece fades in: its level moves, so it carries keys at the gain.
  EXPECT_GE(model.audio[0].volume_keys.size(), 2u);
  EXPECT_EQ(model.audio[0].volume, 0.5);
  // A middle piece is flat: one level, no keys.
  EXPECT_TRUE(model.audio[1].volume_keys.empty());
  EXPECT_EQ(model.audio[1].volume, 0.5);

  probe["/m/song.mp3"].duration = 1.5;        // pieces of 45 frames
  timeline.video = {main_clip("a", 0, 400)};  // 12000 frames: more than 200 pieces of 45
  model = built(timeline, probe, kRate30);
  EXPECT_EQ(model.audio.size(), 200u);
}

TEST(ExportModel, SoundClipsEndWithinTheirMedia) {
  struct Case {
    double length;        // the sound file's own
    double source_start;  // where the clip starts in it
    std::int64_t frames;  // what the clip gets at 30 fps (asked for 5 s)
  };
  for (const auto& c : {
           Case{0.12, 0, 3},  // 3.6 frames round to 4, but the file holds 3 whole ones
           Case{10.0, 0, 150}, Case{1.0, 0.5, 15}, Case{0.99, 0, 29},
           Case{0.01, 0, 0},  // less than a frame: left out
       }) {
    auto timeline = base_timeline();
    timeline.video = {main_clip("a", 0, 10)};
    AudioClip hit;
    hit.path = "/m/hit.wav";
    hit.at = 1;
    hit.duration = 5;
    hit.source_start = c.source_start;
    hit.role = AudioRole::sfx;
    timeline.audio = {hit};
    SourceFacts sound;
    sound.path = hit.path;
    sound.duration = c.length;
    sound.has_audio = true;
    sound.sample_rate = 48000;
    const SourceTable probe = {{hit.path, sound}};
    const auto model = built(timeline, probe, kRate30);
    if (c.frames == 0) {
      EXPECT_TRUE(model.audio.empty()) << c.length;
      continue;
    }
    ASSERT_EQ(model.audio.size(), 1U) << c.length;
    EXPECT_EQ(model.audio[0].end - model.audio[0].start, c.frames) << c.length;
    EXPECT_LE(frames_to_seconds(model.audio[0].source_out, kRate30), c.length + 1e-9) << c.length;
  }

  // A music file of 10.02 s repeats every 300 frames (10 s), not 301 (10.033 s).
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 25)};
  edl::Music music;
  music.file = "/m/song.mp3";
  music.gain = 1;
  timeline.music = music;
  SourceFacts song;
  song.path = music.file;
  song.duration = 10.02;
  song.has_audio = true;
  const auto model = built(timeline, {{music.file, song}}, kRate30);
  ASSERT_EQ(model.audio.size(), 3U);
  EXPECT_EQ(model.audio[0].source_out, 300);
  EXPECT_EQ(model.audio[1].start, 300);
}

TEST(ExportModel, MusicUnderBumpersDucksOnlyUnderSoundingOnes) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 20)};
  timeline.intro = bumper("/m/card.png", 2.0);
  timeline.outro = bumper("/m/outro.mp4", std::nullopt);
  edl::Music music;
  music.file = "/m/song.mp3";
  music.gain = 1;
  music.duck_gain = 0.2;
  music.under_bumpers = true;
  music.fade_in_ms = 0;
  music.fade_out_ms = 0;
  timeline.music = music;
  SourceFacts card = default_source_facts("/m/card.png", true);
  card.has_audio = false;
  const SourceTable probe = {{"/m/card.png", card},
                             {"/m/outro.mp4", video_facts("/m/outro.mp4", 3)}};
  const auto model = built(timeline, probe, kRate30);
  EXPECT_EQ(model.intro_frames, 60);
  EXPECT_EQ(model.total_frames, 60 + 600 + 90);
  ASSERT_EQ(model.audio.size(), 1u);
  const auto& bed = model.audio[0];
  EXPECT_EQ(bed.start, 0);
  EXPECT_EQ(bed.end, model.total_frames);
  ASSERT_FALSE(bed.volume_keys.empty());
  EXPECT_EQ(bed.volume_keys.front().level, 1);   // the still card has no sound to duck under
  EXPECT_EQ(bed.volume_keys.back().level, 0.2);  // the outro has
}

TEST(ExportModel, CaptionsHookLogoKeywordsAndMarkers) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 10)};
  timeline.intro = bumper("/m/intro.mp4", 10.0);
  timeline.captions = {caption(0, 2, " one ", {"one", "two"}), caption(1.5, 3, "two"),
                       caption(4, 5, "  ")};
  timeline.hook = HookText{};
  timeline.hook->text = "  ";
  timeline.hook->duration = 2;
  timeline.hook->font_id = "hook";
  timeline.installed_fonts["hook"] = InstalledFont{"/f/H-Bold.ttf", "H", "Bold"};
  timeline.logo = LogoImage{};
  timeline.logo->path = "/m/logo.png";
  timeline.keywords = {still("/m/k1.png", 1, 3), still("/m/k2.png", 3, 2)};
  timeline.transitions = {transition(-0.5, "fade", ""), transition(2, "whip", " Whip "),
                          transition(30, "fade", "")};
  timeline.freezes = {freeze(2, 1.5, "wow"), freeze(1, 0.5, "")};
  timeline.caption_lang = "english-uk";
  SourceTable probe = {{"/m/intro.mp4", video_facts("/m/intro.mp4", 12)},
                       {"/m/a.mp4", video_facts("/m/a.mp4", 60, 1920, 1080, {30, true})}};
  probe["/m/a.mp4"].vfr = true;
  const auto model = built(timeline, probe, kRate30);

  ASSERT_EQ(model.captions.size(), 2u);
  EXPECT_EQ(model.captions[0].text, "one");
  EXPECT_EQ(model.captions[0].pops, std::vector<std::string>{"one"});
  EXPECT_EQ(model.captions[0].start, 300);
  EXPECT_EQ(model.captions[0].end, 345);  // lowered to the next caption's start
  EXPECT_EQ(model.caption_lang, "th");
  EXPECT_FALSE(model.hook.has_value());
  ASSERT_TRUE(model.hook_font.has_value());
  EXPECT_EQ(model.hook_font->family, "H");
  ASSERT_TRUE(model.logo.has_value());
  EXPECT_EQ(model.logo->start, 300);
  EXPECT_EQ(model.logo->end, 600);
  ASSERT_EQ(model.keyword_images.size(), 2u);
  EXPECT_EQ(model.keyword_images[0].end, 390);
  EXPECT_EQ(model.keyword_images[0].source_out, 60);
  ASSERT_EQ(model.markers.size(), 3u);
  EXPECT_EQ(model.markers[0].name, "หยุดภาพ");
  EXPECT_EQ(model.markers[0].note, "ภาพหยุด 0.5 วิ");
  EXPECT_EQ(model.markers[1].name, "ทรานสิชัน");
  EXPECT_EQ(model.markers[1].note, "Whip (whip)");
  EXPECT_EQ(model.markers[2].note, "ภาพหยุด 1.5 วิ · wow");
  EXPECT_EQ(model.warnings,
            (std::vector<std::string>{
                "ฟุตเทจเฟรมเรตไม่คงที่ (VFR จากมือถือ): a.mp4 — โปรแกรมตัดต่ออาจเลื่อนภาพ 1–2 เฟรม "
                "ถ้าเห็นปากไม่ตรงเสียง ให้แปลงเป็นเฟรมเรตคงที่ก่อน",
                "ไทม์ไลน์ใช้ 30 fps แต่บางไฟล์ไม่ตรง: a.mp4 (29.97 fps)",
                "โลโก้ยังไม่ได้วางบนภาพเต็มจอ ตำแหน่งอาจไม่ตรงกับคลิปที่ render"}));
}

TEST(ExportModel, BumperWithoutLengthIsLeftOutWithAWarning) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 1)};
  timeline.intro = bumper("/m/gone.mp4", std::nullopt);
  const auto model = built(timeline, {}, kRate30);
  EXPECT_FALSE(model.has_intro);
  EXPECT_EQ(model.warnings,
            std::vector<std::string>{"Intro: อ่านความยาวไฟล์ gone.mp4 ไม่ได้ จึงไม่ได้ใส่"});
}

TEST(ExportModel, ChooseExportRate) {
  auto timeline = base_timeline();
  timeline.video = {main_clip("a", 0, 5), main_clip("b", 0, 5)};
  const SourceTable probe = {{"/m/a.mp4", video_facts("/m/a.mp4", 60, 1920, 1080, {30, false})},
                             {"/m/b.mp4", video_facts("/m/b.mp4", 60, 1920, 1080, {25, false})}};
  EXPECT_EQ(choose_export_rate(timeline, probe), (FrameRate{25, false}));  // equal: the later
  timeline.video.push_back(main_clip("a", 0, 1));
  EXPECT_EQ(choose_export_rate(timeline, probe), (FrameRate{30, false}));
  timeline.fixed_fps = true;
  timeline.fps = 59.94;
  EXPECT_EQ(choose_export_rate(timeline, probe), (FrameRate{60, true}));
  timeline.fixed_fps = false;
  EXPECT_EQ(choose_export_rate(timeline, {}), (FrameRate{60, true}));
}

}  // namespace
}  // namespace zorvik::exports
