/*
 * Builds CapCut drafts from export models and checks the resulting JSON. One large model is
 * compared byte for byte with stored documents, and single values are then picked out of the same
 * result to show which rule each one follows. Ids, clock and folder come from fixed inputs,
 * because a random or current value would change the bytes on every run. The other tests cover an
 * empty model and call the helpers for ids, caption placement and styling, units and source ranges
 * directly.
 */
#include "export/capcut_draft.hpp"

#include "export/media_range_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace zorvik::exports {
namespace {

using nlohmann::json;

// Ids 00000000-0000-4000-8000-000000000001, ...: the same shape as real ones, in call order.
class CountingIds final : public IdSource {
 public:
  std::string next_id() override {
    char text[40];
    // Counts before printing, so the first id ends in 1. Since ids follow call order, asking for
    // them in another order changes the golden documents even if nothing else does.
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012llu",
                  static_cast<unsigned long long>(++count_));
    return text;
  }

 private:
  std::uint64_t count_ = 0;
};

ExportClip draft_clip(std::string path, std::int64_t start, std::int64_t end,
                      std::int64_t source_in) {
  ExportClip clip;
  clip.path = std::move(path);
  clip.start = start;
  clip.end = end;
  clip.source_in = source_in;
  // The source range is as long as the timeline range, so these clips play at normal speed: frames
  // 30 to 270 from source frame 60 end at source frame 300.
  clip.source_out = source_in + end - start;
  return clip;
}

SourceFacts draft_facts(std::string path, double duration, std::uint32_t w, std::uint32_t h,
                        bool video) {
  SourceFacts facts = default_source_facts(path, video);
  // Only the duration, frame size and audio flag are set here; the other facts stay at the
  // defaults for the path.
  facts.duration = duration;
  facts.width = w;
  facts.height = h;
  facts.has_audio = true;
  return facts;
}

// Every kind of track: intro and outro around a moving clip on a blurred portrait frame, a
// still b-roll, a cutaway, a logo, a keyword image, voice, music with a level curve, a sound
// used twice, a hook with an accent word and captions with pop words in a caption font.
ExportModel golden_model() {
  ExportModel model;
  model.name = "Golden: ทดสอบ";
  model.width = 1080;
  model.height = 1920;
  model.fit = FitMode::blur_pad;
  model.rate = FrameRate{30, false};
  model.has_intro = true;
  model.has_outro = true;
  model.total_frames = 300;
  model.video.push_back(draft_clip("/clips/intro.mp4", 0, 30, 0));
  ExportClip main = draft_clip("/clips/talk.mp4", 30, 270, 60);
  main.fit_scale = 1.5;
  // Key frames count from the clip's own start: 0 to 240 covers a clip that lies at 30 to 270 on
  // the timeline.
  main.motion_keys = {{0, 1.0, 0, 0}, {240, 1.2, 54, -96}};
  model.video.push_back(main);
  model.video.push_back(draft_clip("/home/u/outro.mp4", 270, 300, 0));
  model.broll.push_back(draft_clip("/home/u/broll.png", 60, 120, 0));
  // Shows the same moment as the main clip beneath it: timeline frame 60 is 30 frames into a clip
  // that starts at source frame 60, hence 90.
  ExportClip cutaway = draft_clip("/clips/talk.mp4", 60, 120, 90);
  cutaway.enabled = false;
  model.cutaways.push_back(cutaway);
  model.logo = draft_clip("/home/u/logo.png", 0, 300, 0);
  model.keyword_images.push_back(draft_clip("/home/u/word.png", 150, 180, 0));
  ExportClip voice = draft_clip("/clips/talk.mp4", 30, 270, 60);
  voice.role = 0;
  // More than three decimals on purpose: the document has to hold 0.123.
  voice.volume = 0.12345;
  model.audio.push_back(voice);
  ExportClip music = draft_clip("/home/u/song.mp3", 0, 300, 0);
  music.role = 1;
  // The middle level rounds to zero from below, which would print as "-0.0" if the sign were kept.
  music.volume_keys = {{0, 0.5}, {150, -0.00001}, {300, 0.25}};
  model.audio.push_back(music);
  ExportClip pop = draft_clip("/home/u/pop.wav", 100, 110, 0);
  pop.role = 2;
  model.audio.push_back(pop);
  ExportClip pop_again = draft_clip("/home/u/pop.wav", 200, 210, 0);
  pop_again.role = 2;
  model.audio.push_back(pop_again);
  HookTitle hook;
  hook.text = "กขคง WAIT";
  hook.accent_color = "#FFD400";
  hook.accent_word = "WAIT";
  hook.end = 90;
  hook.size_px = 72;
  model.hook = hook;
  model.caption_style.accent = "#FFD400";
  model.caption_font = FontFace{"/fonts/Sarabun.ttf", "Sarabun", "Bold"};
  model.captions.push_back({"red sky", {"sky"}, 30, 90});
  // The emoji takes two UTF-16 units and the text has a line break, so the stored document covers
  // both.
  model.captions.push_back({"สวัสดี 😀\nบรรทัดสอง", {}, 90, 150});
  model.sources.emplace("/clips/intro.mp4", draft_facts("/clips/intro.mp4", 1, 1080, 1920, true));
  // The talk clip asks for source seconds 2 to 10 of this 9.5 s file, and the music for 10 s of a
  // 5 s song. Both run past their media, which gives the range check something to catch.
  model.sources.emplace("/clips/talk.mp4", draft_facts("/clips/talk.mp4", 9.5, 1920, 1080, true));
  model.sources.emplace("/home/u/song.mp3", draft_facts("/home/u/song.mp3", 5, 0, 0, false));
  return model;
}

DraftContext golden_context() {
  // The trailing slash is deliberate: the root path in the meta document has none, and the folder
  // path is joined with a single one.
  return DraftContext{.drafts_root = "/home/u/CapCut/com.lveditor.draft/",
                      .folder_name = "Golden ทดสอบ",
                      .capcut_version = std::nullopt,
                      .os_name = "windows",
                      .now_us = 1766000000123456,
                      .has_cover = true};
}

// A file that can't be opened reads as empty text, so a missing golden file shows up as a failed
// comparison.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(CapcutDraft, GoldenModelGivesTheCheckedInDocuments) {
  CountingIds ids;
  const DraftDocuments docs = capcut_build_draft(golden_model(), golden_context(), ids);
  EXPECT_EQ(testing::capcut_range_errors(docs.content), "");
  const std::string content = docs.content.dump();
  const std::string meta = docs.meta.dump();
  const std::string dir = ZORVIK_EXPORT_TEST_DATA;
  // With the variable set, the stored files are rewritten first and the two comparisons below then
  // read back what was just written. In such a run only the other assertions judge the result.
  // Binary mode keeps the bytes the same on every platform.
  if (std::getenv("ZORVIK_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(dir + "/draft_content.json", std::ios::binary) << content;
    std::ofstream(dir + "/draft_meta_info.json", std::ios::binary) << meta;
  }
  EXPECT_EQ(content, read_text(dir + "/draft_content.json"));
  EXPECT_EQ(meta, read_text(dir + "/draft_meta_info.json"));

  // Keys of every object in ascending byte order: a reader that keeps insertion order writes
  // the same bytes back.
  EXPECT_EQ(json::parse(content).dump(), content);
  EXPECT_EQ(nlohmann::ordered_json::parse(content).dump(), content);
  EXPECT_EQ(nlohmann::ordered_json::parse(meta).dump(), meta);
  EXPECT_NE(content.find("\"fps\":30.0"), std::string::npos);
  EXPECT_NE(content.find("\"volume\":0.123"), std::string::npos);

  // The order of the tracks is part of the result, and the checks below index into it: 0 is the
  // main track, 2 the hidden cutaway, 6 the music, 7 the effects and 8 the hook.
  const json& tracks = docs.content["tracks"];
  std::vector<std::string> names;
  for (const json& track : tracks) {
    names.push_back(track["name"]);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"Zorvik: คนพูด", "B-roll", "คนพูดหน้า B-roll (ซ่อนไว้)", "โลโก้",
                                      "คำเด่น", "เสียงพากย์", "เพลง", "เสียงประกอบ", "Hook", "ซับไทย"}));
  // Only the clip between intro and outro gets a blurred canvas.
  EXPECT_EQ(docs.content["materials"]["canvases"].size(), 1U);
  EXPECT_EQ(tracks[0]["segments"][1]["extra_material_refs"].size(), 2U);
  // The same sound twice: one material, both segments point at it.
  const json& sfx = tracks[7]["segments"];
  EXPECT_EQ(sfx[0]["material_id"], sfx[1]["material_id"]);
  // Four audio clips but three materials: the voice, the song and the shared pop sound.
  EXPECT_EQ(docs.content["materials"]["audios"].size(), 3U);
  EXPECT_EQ(tracks[2]["segments"][0]["visible"], false);
  // The music's level curve: −0.00001 written 0.0.
  EXPECT_EQ(tracks[6]["segments"][0]["common_keyframes"][0]["keyframe_list"][1]["values"].dump(),
            "[0.0]");
  // Hook: Thai, a space, then the accent word: two ranges, no third.
  const json hook =
      json::parse(docs.content["materials"]["texts"][0]["content"].get<std::string>());
  ASSERT_EQ(hook["styles"].size(), 2U);
  // Four Thai letters and the space make 5 units, and "WAIT" ends at 9. A range includes its start
  // and excludes its end.
  EXPECT_EQ(hook["styles"][0]["range"].dump(), "[0,5]");
  EXPECT_EQ(hook["styles"][1]["range"].dump(), "[5,9]");
  // Channels are divided by 255 and rounded to three decimals: D4 is 212, which gives 0.831.
  EXPECT_EQ(hook["styles"][1]["fill"]["content"]["solid"]["color"].dump(), "[1.0,0.831,0.0]");
  EXPECT_EQ(tracks[8]["segments"][0]["clip"]["transform"]["y"], 0.622);

  const json& meta_doc = docs.meta;
  EXPECT_EQ(meta_doc["draft_root_path"], "/home/u/CapCut/com.lveditor.draft");
  EXPECT_EQ(meta_doc["draft_fold_path"], "/home/u/CapCut/com.lveditor.draft/Golden ทดสอบ");
  EXPECT_EQ(meta_doc["draft_id"], docs.content["id"]);
  EXPECT_EQ(meta_doc["tm_draft_create"], 1766000000123456);
  // The content document counts whole seconds while the meta document keeps the microseconds of
  // the same now_us.
  EXPECT_EQ(docs.content["create_time"], 1766000000);
  // The version used when the context gives none.
  EXPECT_EQ(docs.content["platform"]["app_version"], "6.7.0");
}

TEST(CapcutDraft, EmptyModelHasOneEmptyMainTrack) {
  ExportModel model;
  model.width = 1920;
  model.height = 1080;
  model.rate = FrameRate{25, false};
  model.total_frames = 50;
  CountingIds ids;
  const DraftDocuments docs = capcut_build_draft(model, DraftContext{}, ids);
  ASSERT_EQ(docs.content["tracks"].size(), 1U);
  EXPECT_EQ(docs.content["tracks"][0]["name"], "Zorvik: คนพูด");
  EXPECT_TRUE(docs.content["tracks"][0]["segments"].empty());
  // 50 frames at 25 fps are 2 s, in microseconds. The length comes from total_frames, as there are
  // no clips.
  EXPECT_EQ(docs.content["duration"], 2000000);
  EXPECT_EQ(docs.content.dump().find("\"fps\":25.0") != std::string::npos, true);
  EXPECT_TRUE(docs.meta["draft_materials"][0]["value"].empty());
}

TEST(CapcutDraft, StandardIdsAreUuidShapedAndUniqueAcrossThreads) {
  // The fixed 4 is the UUID version digit and [89AB] the variant; letters have to be upper case.
  const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  std::mutex lock;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::vector<std::string> mine;
      for (int i = 0; i < 2000; ++i) {
        // Ids are collected in a list of the thread's own, without the lock, so that calls from
        // the four threads can overlap. The lock covers only the merge into the shared set.
        mine.push_back(capcut_new_id());
      }
      const std::lock_guard guard(lock);
      seen.insert(mine.begin(), mine.end());
      for (const std::string& id : mine) {
        EXPECT_TRUE(std::regex_match(id, shape)) << id;
      }
    });
  }
  // Every thread has to be joined before the set is read, and before the locals captured by
  // reference go away.
  for (std::thread& thread : threads) {
    thread.join();
  }
  // 4 threads times 2000 ids; a single duplicate would make the set smaller.
  EXPECT_EQ(seen.size(), 8000U);
}

TEST(CapcutDraft, CaptionYAndCheckFlags) {
  struct YCase {
    CaptionPosition position;
    std::uint32_t width;
    std::uint32_t height;
    double y;
  };
  // Positions below the middle are negative and those above it positive. The frame's shape counts
  // too: the bottom position differs between portrait and landscape.
  for (const YCase& c : {YCase{CaptionPosition::bottom, 1080, 1920, -0.5505},
                         YCase{CaptionPosition::bottom, 1920, 1080, -0.712},
                         YCase{CaptionPosition::top, 1080, 1920, 0.6703}}) {
    CaptionStyle style;
    style.position = c.position;
    EXPECT_DOUBLE_EQ(capcut_caption_y(style, "one line", c.width, c.height), c.y);
  }
  struct FlagCase {
    CaptionOutline outline;
    int flag;
    bool strokes;
    bool shadows;
  };
  // Each outline adds one amount to the plain value 7: 8 for a stroke, 32 for a shadow, 16 for a
  // box.
  for (const FlagCase& c : {FlagCase{CaptionOutline::none, 7, false, false},
                            FlagCase{CaptionOutline::stroke, 15, true, false},
                            FlagCase{CaptionOutline::shadow, 39, false, true},
                            FlagCase{CaptionOutline::box, 23, false, false}}) {
    ExportModel model;
    model.width = 1080;
    model.height = 1920;
    model.caption_style.outline = c.outline;
    model.caption_style.box_color = "#1a2b3c";
    CountingIds ids;
    DraftMaterials materials{model, ids, {}, {}, {}, {}, {}};
    // The caption text is empty, yet it still yields a segment and one style, with the range
    // [0,0]. The model has no caption font, so no font entry may appear.
    const auto segments = capcut_caption_segments(materials, {{"", {}, 0, 30}});
    ASSERT_EQ(segments.size(), 1U);
    const json& material = materials.texts.at(0);
    EXPECT_EQ(material["check_flag"], c.flag);
    EXPECT_EQ(material.contains("background_color"), c.outline == CaptionOutline::box);
    if (c.outline == CaptionOutline::box) {
      // The colour was given in lower case and is written in upper case.
      EXPECT_EQ(material["background_color"], "#1A2B3C");
    }
    EXPECT_FALSE(material.contains("font_path"));
    const json content = json::parse(material["content"].get<std::string>());
    ASSERT_EQ(content["styles"].size(), 1U);
    const json& entry = content["styles"][0];
    EXPECT_EQ(entry["range"].dump(), "[0,0]");
    EXPECT_EQ(!entry["strokes"].empty(), c.strokes);
    EXPECT_EQ(entry.contains("shadows"), c.shadows);
    EXPECT_FALSE(entry.contains("font"));
  }
}

TEST(CapcutDraft, TimesColoursSizesAndRangeFitting) {
  // The flag selects the 1000/1001 rate, so 30 frames last 1.001 s instead of 1 s. One frame at 24
  // fps is 41666.67 µs and is rounded up.
  EXPECT_EQ(frames_to_us(30, FrameRate{30, true}), 1001000);
  EXPECT_EQ(frames_to_us(1, FrameRate{24, false}), 41667);
  EXPECT_EQ(capcut_rgb("#FFF"), (std::array<double, 3>{1.0, 1.0, 1.0}));
  EXPECT_EQ(capcut_rgb("#808080"), (std::array<double, 3>{0.502, 0.502, 0.502}));
  // The size shrinks as the second argument grows, is rounded to one decimal and stays within 4 to
  // 30, which the two extreme sizes below reach.
  EXPECT_EQ(capcut_text_size(72, 1080), 17.1);
  EXPECT_EQ(capcut_text_size(72, 1920), 9.6);
  EXPECT_EQ(capcut_text_size(1, 1920), 4.0);
  EXPECT_EQ(capcut_text_size(900, 1080), 30.0);
  // Four Thai letters, a space and an emoji that takes a surrogate pair: 4 + 1 + 2.
  EXPECT_EQ(utf16_length("กขคง 😀"), 7);

  struct FitCase {
    json material;
    bool grow;
    std::int64_t start, duration, want_start, want_duration, want_material;
  };
  // In order: a range that ends at 6 s of a 5 s video moves back to start at 3 s; a video shorter
  // than the range cuts it to 1 s; a zero duration without grow leaves 1 µs, not 0; with grow the
  // material is extended to 500 + 2000000; a photo's duration sets no limit.
  for (const FitCase& c : {
           FitCase{{{"duration", 5000000}, {"type", "video"}},
                   false,
                   4000000,
                   2000000,
                   3000000,
                   2000000,
                   5000000},
           FitCase{
               {{"duration", 1000000}, {"type", "video"}}, false, 0, 2000000, 0, 1000000, 1000000},
           FitCase{{{"duration", 0}, {"type", "video"}}, false, 0, 2000000, 0, 1, 0},
           FitCase{{{"duration", 0}, {"type", "video"}}, true, 500, 2000000, 500, 2000000, 2000500},
           FitCase{{{"duration", 10}, {"type", "photo"}}, false, 0, 2000000, 0, 2000000, 10},
       }) {
    // The material is found by its path and can be changed by the call, so its duration is checked
    // as well as the returned range.
    std::vector<std::pair<std::string, json>> materials{{"a.mp4", c.material}};
    const auto [start, duration] =
        capcut_clamp_source_range(materials, "a.mp4", c.grow, c.start, c.duration);
    EXPECT_EQ(start, c.want_start);
    EXPECT_EQ(duration, c.want_duration);
    EXPECT_EQ(materials[0].second["duration"], c.want_material);
  }
}

}  // namespace
}  // namespace zorvik::exports
