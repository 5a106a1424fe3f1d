// The steps an export runs before its model, on real files: the source probe on clips the real
// ffmpeg made (NTSC and PAL rates, a variable rate, an embedded timecode), the assets placed in
// the assets folder (synthesised and copied sounds, the logo on a transparent frame, pictures),
// and the fonts written with the names the editor looks for.
#include "export/export_assets.hpp"
#include "export/export_fonts.hpp"
#include "export/source_probe.hpp"

#include "core/base64.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;
using media::testing::run_real_ffmpeg;

// Media for these tests is generated by real ffmpeg runs into dir(), while the fixture's fake()
// records the tool runs, so a test can also count how often ffprobe was started.
class ExportSteps : public media::testing::MediaTest {
 protected:
  // A one-second H.264 clip at `rate` (an ffmpeg rate text), with a tone.
  fs::path clip(const std::string& name, const std::string& rate,
                std::vector<std::string> extra = {}) {
    const fs::path out = dir() / name;
    // Tests check the 64-pixel width and the 44100 Hz tone set here, so a change to either must be
    // made in ProbeReadsRatesVariableRateAndTimecode too.
    std::vector<std::string> args = {
        "-f",        "lavfi", "-i",      "testsrc2=size=64x36:duration=1:rate=" + rate,
        "-f",        "lavfi", "-i",      "sine=duration=1:sample_rate=44100",
        "-shortest", "-c:v",  "libx264", "-c:a",
        "aac"};
    // ffmpeg applies options to the next file named, so the extra ones must come before the output
    // path to affect it.
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(out.string());
    run_real_ffmpeg(args);
    return out;
  }

  // Builds a 320x180 timeline that shows the first second of each source in turn. The paths are
  // only stored, so they need not exist.
  ExportTimeline timeline_of(const std::vector<fs::path>& sources) const {
    ExportTimeline t;
    t.name = "t";
    t.width = 320;
    t.height = 180;
    t.fps = 30;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // The id comes from the position and not the path, so a path given twice becomes two
      // sources, which lets a test check that probing goes by path.
      const std::string id = "s" + std::to_string(i);
      t.sources[id] = sources[i].string();
      t.video.push_back(MainClip{id, 0, 1, false, {}, {}});
    }
    return t;
  }
};

TEST_F(ExportSteps, ProbeReadsRatesVariableRateAndTimecode) {
  const fs::path film = clip("film.mp4", "24000/1001");
  const fs::path pal = clip("pal.mp4", "25");
  const fs::path ntsc = clip("ntsc.mp4", "30000/1001");
  const fs::path fast = clip("fast.mp4", "60000/1001");
  const fs::path coded = clip("tc.mov", "30000/1001", {"-timecode", "01:00:00;00"});
  const fs::path vfr = dir() / "vfr.mp4";
  // Frames 0 to 29 keep a 1/30 s spacing, and from frame 30 on they are 0.1 s apart: frame 30
  // falls at 1.0 s, frame 31 at 1.1 s and frame 59 at 3.9 s. The vfr mode keeps this spacing; a
  // constant-rate output would fill the gaps with repeated frames.
  run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=30:duration=2", "-vf",
                   "setpts='if(lt(N,30),N/(30*TB),(1+(N-30)/10)/TB)'", "-fps_mode", "vfr", "-c:v",
                   "libx264", vfr.string()});
  ExportTimeline timeline = timeline_of({film, pal, ntsc, fast, coded, vfr, pal});
  // Neither path exists. The sound is added before the b-roll, yet the first warning below names
  // the b-roll.
  timeline.audio.push_back(AudioClip{(dir() / "gone.wav").string(), 0, 1, 0, AudioRole::voice, 1});
  timeline.broll.push_back(BrollClip{(dir() / "gone.mp4").string(), 0, 1, 0, {}, {}});

  const auto result = probe_export_sources(timeline, core::CancelFlag{});
  const auto& s = result.sources;
  // Six distinct real files plus the two missing ones, which still get an entry.
  ASSERT_EQ(s.size(), 8u);
  // Each path once: the repeated pal clip is probed a single time, the missing files never.
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 6u);

  struct Expect {
    fs::path path;
    FrameRate rate;
    double fps;
  };
  // The fps comparison is nearly exact, so the probe has to round to three decimals: 24000/1001 is
  // 23.97602..., which would not match 23.976.
  for (const Expect& e : {Expect{film, {24, true}, 23.976}, Expect{pal, {25, false}, 25},
                          Expect{ntsc, {30, true}, 29.97}, Expect{fast, {60, true}, 59.94}}) {
    const SourceFacts& f = s.at(e.path.string());
    EXPECT_EQ(f.rate, e.rate) << e.path;
    EXPECT_DOUBLE_EQ(f.fps, e.fps) << e.path;
    EXPECT_FALSE(f.vfr) << e.path;
    EXPECT_TRUE(f.has_video && f.has_audio) << e.path;
    EXPECT_EQ(f.width, 64u);
    EXPECT_EQ(f.sample_rate, 44100u);
    // AAC is stored in blocks of 1024 samples and 44100 samples fill 43.07 of them, so the length
    // need not be exactly one second.
    EXPECT_NEAR(f.duration, 1.0, 0.05) << e.path;
    EXPECT_FALSE(f.timecode) << e.path;
  }
  // The semicolon marks drop-frame timecode and has to survive as written.
  EXPECT_EQ(s.at(coded.string()).timecode, "01:00:00;00");
  EXPECT_TRUE(s.at(vfr.string()).vfr);

  ASSERT_EQ(result.warnings.size(), 2u);
  EXPECT_EQ(result.warnings[0], "อ่านไฟล์ gone.mp4 ไม่ได้ (ย้าย/ลบไปแล้ว?) — โปรแกรมตัดต่อจะให้หาไฟล์เอง");
  // A missing file keeps placeholder facts: the b-roll still counts as video, while the sound has
  // neither video nor a rate.
  EXPECT_TRUE(s.at((dir() / "gone.mp4").string()).has_video);
  EXPECT_FALSE(s.at((dir() / "gone.wav").string()).has_video);
  EXPECT_FALSE(s.at((dir() / "gone.wav").string()).rate);
}

TEST_F(ExportSteps, ProbeFactsFromFfprobeJson) {
  // Feeds the parser hand-written JSON in which only the two rates vary. The audio stream comes
  // first, so the video stream must be found by type, and doubled braces are fmt's escape for
  // literal ones.
  const auto facts = [](const char* r_rate, const char* avg_rate) {
    const std::string json = fmt::format(
        R"({{"streams":[{{"codec_type":"audio","sample_rate":"48000","channels":2}},
        {{"codec_type":"video","width":640,"height":360,"r_frame_rate":"{}","avg_frame_rate":"{}",
        "duration":"2.5"}}],"format":{{"duration":"3.0","tags":{{"timecode":"00:00:10:00"}}}}}})",
        r_rate, avg_rate);
    return source_facts_from_ffprobe("/m/a.mp4", json, 1000).value();
  };
  // 30 against 29.97 is a gap of 0.1 percent, too small to count as a variable rate.
  EXPECT_FALSE(facts("30/1", "30000/1001").vfr);
  // 60 against 59/2 = 29.5 is a real difference, so the file is variable and the average is taken
  // as its fps.
  const SourceFacts phone = facts("60/1", "59/2");
  EXPECT_TRUE(phone.vfr);
  EXPECT_DOUBLE_EQ(phone.fps, 29.5);
  // The video stream's own 2.5 s wins over the container's 3.0 s.
  EXPECT_DOUBLE_EQ(phone.duration, 2.5);
  EXPECT_EQ(phone.timecode, "00:00:10:00");
  // ffprobe writes 0/0 for an unknown average. The nominal rate then stands in, and with nothing
  // to compare it against the file is not called variable.
  const SourceFacts nominal_only = facts("25/1", "0/0");
  EXPECT_DOUBLE_EQ(nominal_only.fps, 25);
  EXPECT_FALSE(nominal_only.vfr);
}

TEST_F(ExportSteps, ProbePassesOverCoverArtAndStills) {
  // ffprobe lists embedded cover art as a video stream, so a song with a cover would pass for a
  // video unless that stream is skipped.
  const fs::path song = media::testing::make_mp3_with_cover(dir() / "song.mp3");
  // The capital extension checks that stills are recognised whatever the case.
  const fs::path still = dir() / "Logo.PNG";
  run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=32x32", "-frames:v", "1", still.string()});
  ExportTimeline timeline = timeline_of({clip("a.mp4", "25")});
  timeline.music.emplace();
  timeline.music->file = song.string();
  timeline.logo = LogoImage{still.string(), 0, 0, false};
  const auto result = probe_export_sources(timeline, core::CancelFlag{});
  EXPECT_TRUE(result.warnings.empty());
  EXPECT_FALSE(result.sources.at(song.string()).has_video);
  EXPECT_FALSE(result.sources.at(song.string()).rate);
  EXPECT_TRUE(result.sources.at(still.string()).is_still);
  EXPECT_FALSE(result.sources.at(still.string()).rate);
}

// ---------------------------------------------------------------------------------------------

TEST_F(ExportSteps, NothingToPlaceMakesNoFolder) {
  ExportTimeline timeline = timeline_of({dir() / "a.mp4"});
  timeline.music.emplace();
  timeline.music->file = "/m/song.mp3";
  // The last field marks the logo as already full frame, so no new picture has to be made. Music
  // is used from where it lies, and neither path has to exist.
  timeline.logo = LogoImage{"/m/logo.png", 0, 0, true};
  EXPECT_TRUE(prepare_export_assets(dir() / "assets", timeline).empty());
  EXPECT_FALSE(fs::exists(dir() / "assets"));
}

TEST_F(ExportSteps, SoundHitsBecomeClips) {
  const fs::path boom = dir() / "boom.MP3";
  run_real_ffmpeg({"-f", "lavfi", "-i", "sine=duration=0.5", boom.string()});
  ExportTimeline timeline = timeline_of({dir() / "a.mp4"});
  const auto hits = [](SfxSound sound, std::vector<double> at) {
    SfxHits h;
    h.sound = sound;
    h.at = std::move(at);
    return h;
  };
  // Later lines reach into this list by index, entries 4 and 5 for the file sounds and 6 for the
  // clicks, so reordering it means changing them too.
  timeline.sfx = {hits(SfxSound::pop, {1}),      hits(SfxSound::pop, {2}),
                  hits(SfxSound::whoosh, {0.1}), hits(SfxSound::riser, {5}),
                  hits(SfxSound::file, {3}),     hits(SfxSound::file, {4}),
                  hits(SfxSound::click, {2, 4})};
  timeline.sfx[4].file = boom.string();
  timeline.sfx[5].file = boom.string();
  timeline.sfx[5].max_sec = 0.2;
  // A gain of 0 drops the click at 4 s, which is why the eight hits give seven clips.
  timeline.sfx[6].gains = std::vector{1.0, 0.0};
  const fs::path assets = dir() / "assets";
  const auto warnings = prepare_export_assets(assets, timeline);
  // The streamed text is evaluated only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_TRUE(timeline.sfx.empty());
  EXPECT_TRUE(fs::exists(assets / "pop.wav"));
  // Both entries name the same file and share one numbered copy, whose extension is lowercased.
  EXPECT_TRUE(fs::exists(assets / "sfx" / "01-boom.mp3"));
  EXPECT_FALSE(fs::exists(assets / "sfx" / "02-boom.mp3"));

  ASSERT_EQ(timeline.audio.size(), 7u);
  const auto& a = timeline.audio;
  EXPECT_EQ(a[0].path, (assets / "pop.wav").string());
  EXPECT_EQ(a[0].at, 1);
  EXPECT_EQ(a[1].at, 2);
  EXPECT_EQ(a[1].duration, 0.12);
  EXPECT_EQ(a[2].at, 0);  // 0.1 − 0.2, held at the start
  // The riser leads up to its hit: it starts 1.97 s before 5 and lasts 2 s, so it ends at 5.03.
  EXPECT_EQ(a[3].at, 3.03);
  EXPECT_EQ(a[3].duration, 2);
  EXPECT_EQ(a[4].path, (assets / "sfx" / "01-boom.mp3").string());
  EXPECT_NEAR(a[4].duration, 0.5, 0.06);  // the file is shorter than 3 s
  // max_sec shortens the clip and not the copied file, which the previous clip uses at full
  // length.
  EXPECT_EQ(a[5].duration, 0.2);
  EXPECT_EQ(a[6].at, 2);
  for (const AudioClip& clip : a) {
    EXPECT_EQ(clip.role, AudioRole::sfx);
    EXPECT_EQ(clip.source_start, 0);
  }
}

TEST_F(ExportSteps, PicturesLogoAndTheirWarnings) {
  // The codec follows the exact ending ".JPG"; a name with any other ending gets PNG data.
  const auto picture = [this](const std::string& name) {
    const fs::path out = dir() / name;
    run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=blue:s=40x20", "-frames:v", "1", "-f", "image2",
                     "-c:v", name.ends_with(".JPG") ? "mjpeg" : "png", out.string()});
    return out;
  };
  ExportTimeline timeline = timeline_of({dir() / "a.mp4"});
  timeline.logo = LogoImage{picture("logo.png").string(), 30, 40, false};
  // The first and third pictures are missing. They share one warning that gives their count, and
  // the middle one keeps its list position in its name, 002.png.
  timeline.captions = {Caption{0, 1, "a", {}, (dir() / "no1.png").string()},
                       Caption{1, 2, "b", {}, picture("c2.png").string()},
                       Caption{2, 3, "c", {}, (dir() / "no3.png").string()}};
  timeline.intro = Bumper{picture("card.JPG").string(), 2.0};
  // A video bumper is not copied: its path stays as given, and its absence raises no warning here.
  timeline.outro = Bumper{(dir() / "clip.mp4").string(), {}};
  timeline.cover = (dir() / "missing-cover.jpg").string();
  timeline.hook.emplace();
  timeline.hook->text = "h";
  timeline.hook->duration = 1;
  timeline.hook->image = picture("hook.png").string();
  const fs::path assets = dir() / "assets";
  const auto warnings = prepare_export_assets(assets, timeline);
  EXPECT_EQ(warnings, (std::vector<std::string>{"หาภาพซับ 2 บรรทัดไม่เจอ — บรรทัดนั้นมีแค่ในไฟล์ .srt",
                                                "หาไฟล์ปกคลิปไม่เจอ — ใช้เฟรมแรกของคลิปเป็นปก"}));
  ASSERT_TRUE(timeline.logo);
  EXPECT_EQ(timeline.logo->path, (assets / "logo.png").string());
  EXPECT_TRUE(timeline.logo->full_frame);
  // The offset of 30, 40 is now part of the 320x180 picture, so it must be cleared or the logo
  // would be shifted twice.
  EXPECT_EQ(timeline.logo->x, 0);
  const auto logo = media::probe_media(assets / "logo.png", core::CancelFlag{});
  ASSERT_TRUE(logo) << logo.error().message;
  EXPECT_EQ(logo->width, 320u);
  EXPECT_EQ(logo->height, 180u);
  EXPECT_EQ(timeline.captions[1].image, (assets / "captions" / "002.png").string());
  EXPECT_FALSE(timeline.captions[0].image);
  EXPECT_EQ(timeline.intro->path, (assets / "intro.jpg").string());
  EXPECT_EQ(timeline.outro->path, (dir() / "clip.mp4").string());
  EXPECT_FALSE(timeline.cover);
  EXPECT_EQ(timeline.hook->image, (assets / "hook.png").string());

  // The second call runs on the timeline the first one changed, so the intro already points into
  // the assets folder; that must not add a warning.
  timeline.logo = LogoImage{(dir() / "gone.png").string(), 0, 0, false};
  timeline.captions.clear();
  timeline.hook->image = (dir() / "gone-hook.png").string();
  EXPECT_EQ(prepare_export_assets(assets, timeline),
            (std::vector<std::string>{"เตรียมโลโก้ (gone.png) ไม่ได้ จึงไม่ได้ใส่โลโก้",
                                      "หาไฟล์ภาพ Hook ไม่เจอ — ใส่ Hook เป็นข้อความอย่างเดียว"}));
  // A logo that cannot be prepared is removed whole, while the hook loses only its picture and
  // keeps its text.
  EXPECT_FALSE(timeline.logo);
  EXPECT_FALSE(timeline.hook->image);
}

// ---------------------------------------------------------------------------------------------

std::string slurp(const fs::path& path) {
  // Binary mode keeps the font's bytes unchanged. A file that cannot be opened gives an empty
  // string and no error.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ExportSteps, FontsAreWrittenUnderTheirNames) {
  const std::string garuda = slurp("/usr/share/fonts/truetype/tlwg/Garuda.ttf");
  ExportTimeline timeline = timeline_of({dir() / "a.mp4"});
  // Each entry holds an id, family, weight, Base64 parts and a file path. The set covers a
  // repeated name, whitespace around Base64, a family with no Latin letters, two fonts read from
  // disk, a missing file and invalid Base64.
  timeline.fonts = {
      ExportFont{"caption", "Noto Sans Thai", 700, {core::base64_encode(garuda)}, {}},
      ExportFont{"hook", "Noto Sans Thai", 700, {" " + core::base64_encode(garuda) + "\n"}, {}},
      ExportFont{"thai", "ไทย", 400, {core::base64_encode(garuda)}, {}},
      ExportFont{"user", "Ignored", 400, {}, "/usr/share/fonts/truetype/tlwg/Garuda-Bold.ttf"},
      ExportFont{"cff", "Ignored", 400, {}, "/usr/share/fonts/woff/tlwg/Garuda.woff"},
      ExportFont{"gone", "Gone", 400, {}, (dir() / "none.ttf").string()},
      ExportFont{"bad", "Bad", 400, {"@@@@"}, {}},
  };
  const fs::path assets = dir() / "assets";
  const auto warnings = install_export_fonts(assets, timeline);
  const fs::path fonts = assets / "fonts";
  // The list is emptied of failed fonts too: five of the seven are installed and two become
  // warnings.
  EXPECT_TRUE(timeline.fonts.empty());
  const auto& installed = timeline.installed_fonts;
  ASSERT_EQ(installed.size(), 5u);
  EXPECT_EQ(installed.at("caption"),
            (InstalledFont{(fonts / "NotoSansThai-Bold.ttf").string(), "Noto Sans Thai", "Bold"}));
  // The same names again are written apart, so each id keeps its own font.
  EXPECT_EQ(installed.at("hook").path, (fonts / "NotoSansThai-Bold-2.ttf").string());
  EXPECT_TRUE(fs::exists(installed.at("hook").path));
  // A Thai family name leaves nothing usable for the file name, so "Font" stands in for it.
  EXPECT_EQ(installed.at("thai").path, (fonts / "Font-Regular.ttf").string());
  // For a font read from a file, the names inside it win over the entry's: "Ignored" at weight 400
  // becomes Garuda Bold.
  EXPECT_EQ(installed.at("user"),
            (InstalledFont{(fonts / "Garuda-Bold.ttf").string(), "Garuda", "Bold"}));
  EXPECT_EQ(installed.at("cff").path, (fonts / "Garuda-Regular.otf").string());

  ASSERT_EQ(warnings.size(), 2u);
  // Only the two ends of the message are compared, which leaves the reason between them free to
  // vary.
  EXPECT_TRUE(warnings[0].starts_with("ใส่ฟอนต์ Gone ไม่ได้ (อ่านไฟล์ไม่ได้: "));
  EXPECT_TRUE(warnings[0].ends_with(") — โปรแกรมตัดต่อจะใช้ฟอนต์ของมันเอง"));
  EXPECT_EQ(warnings[1], "ใส่ฟอนต์ Bad ไม่ได้ (Base64 ไม่ถูกต้อง) — โปรแกรมตัดต่อจะใช้ฟอนต์ของมันเอง");
}

}  // namespace
}  // namespace zorvik::exports
