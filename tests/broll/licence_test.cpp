// The licence rules stock and music share, the hit check run before anything is fetched, and the
// Openverse audio result's conversion: tables of inputs and what comes out.
#include "broll/licence.hpp"
#include "broll/openverse_audio.hpp"
#include "broll/stock_sources.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::broll {
namespace {

TEST(Licences, CodesLabelsAndLinks) {
  EXPECT_TRUE(license_is_allowed(" BY-SA "));
  EXPECT_TRUE(license_is_allowed("cc0"));
  EXPECT_FALSE(license_is_allowed("by-nc"));
  EXPECT_FALSE(license_is_allowed(""));
  EXPECT_TRUE(license_is_share_alike("By-Sa"));
  EXPECT_FALSE(license_is_share_alike("by-sa-nc"));

  EXPECT_EQ(license_label("by", "4.0"), "CC BY 4.0");
  EXPECT_EQ(license_label("cc0", ""), "CC0");
  EXPECT_EQ(license_label("pdm", "1.0"), "Public Domain Mark 1.0");
  EXPECT_EQ(license_label(" by-sa ", " 3.0 "), "CC BY-SA 3.0");
  EXPECT_EQ(license_label("", ""), "CC ");

  EXPECT_EQ(license_url("BY", "", ""), "https://creativecommons.org/licenses/by/4.0/");
  EXPECT_EQ(license_url("cc0", "4.0", ""), "https://creativecommons.org/publicdomain/zero/1.0/");
  EXPECT_EQ(license_url("pdm", "", ""), "https://creativecommons.org/publicdomain/mark/1.0/");
  EXPECT_EQ(license_url("by", "4.0", " https://creativecommons.org/licenses/by/2.0/ "),
            "https://creativecommons.org/licenses/by/2.0/");
  EXPECT_EQ(license_url("by-sa", "3.0", "http://creativecommons.org/licenses/by-sa/2.0/"),
            "https://creativecommons.org/licenses/by-sa/3.0/");
}

TEST(Licences, UuidsAndCleanedFields) {
  EXPECT_TRUE(is_uuid("0D5C7A1E-1234-4ABC-9DEF-0123456789AB"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789a"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789abc"));
  EXPECT_FALSE(is_uuid("0d5c7a1e1-234-4abc-9def-0123456789ab"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789ag"));

  EXPECT_EQ(clean_field(std::optional<std::string>(), 10), "");
  EXPECT_EQ(clean_field(std::string_view("  a\tb\x01"
                                         "c  "),
                        10),
            "abc");
  EXPECT_EQ(clean_field(std::string_view("\x01  x"), 10), "  x");  // trimmed before the drop
  EXPECT_EQ(clean_field(std::string_view("สวัสดีครับ"), 3), "สวั");
  EXPECT_EQ(clean_field(std::string_view("a\xc2\x85"
                                         "b"),
                        10),
            "ab");  // U+0085 is a control
}

BrollResult hit(std::string provider, std::string id, std::vector<std::string> links = {}) {
  BrollResult result;
  result.provider = std::move(provider);
  result.id = std::move(id);
  for (auto& link : links) {
    result.files.push_back({std::move(link), 1, 1, std::nullopt, std::nullopt, "video/mp4"});
  }
  return result;
}

TEST(Licences, StockHitCheck) {
  const struct {
    BrollResult hit;
    std::optional<std::string> message;
  } cases[] = {
      {hit("pexels", "i12345", {"https://videos.pexels.com/a.mp4"}), std::nullopt},
      {hit("pixabay", "42", {"https://cdn.pixabay.com/v.mp4"}), std::nullopt},
      {hit("wikimedia", "7", {"https://upload.wikimedia.org/a.webm"}), std::nullopt},
      {hit("openverse", "0d5c7a1e-1234-4abc-9def-0123456789ab",
           {"https://live.staticflickr.com/1.jpg", "https://stocksnap.io/2.jpg"}),
       std::nullopt},
      {hit("pexels", "1"), std::nullopt},
      {hit("pexels", "i"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", "12a"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", std::string(21, '1')), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("openverse", "12345"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pixabay", "42", {"https://evil.example/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("pixabay", "42", {"http://cdn.pixabay.com/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("Pexels", "1"), "ไม่รู้จักแหล่งวิดีโอ Pexels"},
  };
  for (const auto& c : cases) {
    const auto checked = check_broll_source(c.hit);
    if (!c.message) {
      EXPECT_TRUE(checked) << c.hit.provider << " " << c.hit.id;
      continue;
    }
    ASSERT_FALSE(checked) << c.hit.provider << " " << c.hit.id;
    EXPECT_STREQ(checked.error().code, "invalid_request");
    EXPECT_EQ(checked.error().message, *c.message);
    EXPECT_FALSE(checked.error().detail);
  }
}

RawAudio raw_audio(const nlohmann::json& changes) {
  nlohmann::json raw = {{"id", "0D5C7A1E-1234-4ABC-9DEF-0123456789AB"},
                        {"title", "Calm"},
                        {"foreign_landing_url", "https://freesound.org/s/1/"},
                        {"url", "https://cdn.freesound.org/a.mp3"},
                        {"creator", "Ann"},
                        {"creator_url", "https://freesound.org/people/ann/"},
                        {"license", "by"},
                        {"license_version", "4.0"},
                        {"source", "freesound"},
                        {"category", "music"},
                        {"filetype", "mp3"},
                        {"duration", 12345}};
  if (changes.is_object()) {
    raw.update(changes);
  }
  for (auto it = raw.begin(); it != raw.end();) {
    it = it->is_null() ? raw.erase(it) : std::next(it);
  }
  return core::record::read<RawAudio>(raw).value();
}

TEST(OpenverseAudio, RefusalsInTheirOrder) {
  using R = AudioHitRefusal;
  const nlohmann::json null;
  const struct {
    nlohmann::json changes;
    MusicKind kind;
    std::optional<R> refusal;
  } cases[] = {
      {{}, MusicKind::music, std::nullopt},
      {{{"id", "12345"}}, MusicKind::music, R::bad_id},
      {{{"license", "BY-SA "}}, MusicKind::music, std::nullopt},
      {{{"license", "by-sa"}, {"category", null}}, MusicKind::sfx, R::licence_not_allowed},
      {{{"license", "by-nc"}}, MusicKind::music, R::licence_not_allowed},
      {{{"category", null}}, MusicKind::music, R::wrong_category},
      {{{"category", null}, {"duration", null}}, MusicKind::sfx, std::nullopt},
      {{{"category", "sound_effect"}, {"duration", 30000}}, MusicKind::sfx, std::nullopt},
      {{{"category", null}, {"duration", 30001}}, MusicKind::sfx, R::too_long},
      {{{"category", null}, {"duration", 0}}, MusicKind::sfx, R::too_long},
      {{{"category", null}, {"source", "Freesound"}}, MusicKind::sfx, R::wrong_category},
      {{{"category", null}, {"source", "jamendo"}}, MusicKind::sfx, R::wrong_category},
      {{{"mature", true}}, MusicKind::music, R::mature},
      {{{"url", "http://cdn.freesound.org/a.mp3"}}, MusicKind::music, R::bad_audio_url},
      {{{"url", "https://u@cdn.freesound.org/a.mp3"}}, MusicKind::music, R::bad_audio_url},
      {{{"url", "https://example.com/a.mp3"}}, MusicKind::music, R::bad_audio_url},
  };
  for (const auto& c : cases) {
    const auto result = openverse_audio_hit(raw_audio(c.changes), c.kind);
    if (c.refusal) {
      ASSERT_FALSE(result) << c.changes.dump();
      EXPECT_EQ(result.error(), *c.refusal) << c.changes.dump();
    } else {
      EXPECT_TRUE(result) << c.changes.dump();
    }
  }
}

TEST(OpenverseAudio, TheHitsMembers) {
  const auto hit =
      openverse_audio_hit(raw_audio({{"license", "BY-SA "},
                                     {"title", " \x01 "},
                                     {"creator_url", "http://freesound.org/people/ann/"},
                                     {"tags",
                                      {{{"name", "Piano"}},
                                       {{"name", "piano "}},
                                       {{"name", "PIANO"}},
                                       {{"name", ""}},
                                       {{"name", "Vocals"}},
                                       {{"name", "Instrumental"}}}}}),
                          MusicKind::music);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->id, "0d5c7a1e-1234-4abc-9def-0123456789ab");
  EXPECT_EQ(hit->title, "(ไม่มีชื่อเพลง)");
  EXPECT_EQ(hit->creator_url, "");
  EXPECT_EQ(hit->license, "by-sa");
  EXPECT_EQ(hit->license_label, "CC BY-SA 4.0");
  EXPECT_EQ(hit->license_url, "https://creativecommons.org/licenses/by-sa/4.0/");
  EXPECT_TRUE(hit->share_alike);
  EXPECT_EQ(hit->source_label, "Freesound");
  EXPECT_EQ(hit->duration_sec, 12.3);
  EXPECT_EQ(hit->instrumental, true);
  EXPECT_EQ(hit->tags, (std::vector<std::string>{"piano", "vocals", "instrumental"}));

  std::vector<nlohmann::json> many;
  for (int i = 0; i < 14; ++i) {
    many.push_back({{"name", "tag" + std::to_string(i)}});
  }
  const auto tagged = openverse_audio_hit(raw_audio({{"tags", many}}), MusicKind::music);
  EXPECT_EQ(tagged->tags.size(), 12u);
  EXPECT_EQ(tagged->instrumental, std::nullopt);
  EXPECT_EQ(openverse_audio_hit(raw_audio({{"tags", {{{"name", "vocal"}}}}}), MusicKind::music)
                ->instrumental,
            false);
  EXPECT_EQ(openverse_audio_hit(raw_audio({{"duration", 150}}), MusicKind::music)->duration_sec,
            0.2);
  EXPECT_EQ(openverse_audio_hit(raw_audio({{"duration", 0}}), MusicKind::music)->duration_sec,
            std::nullopt);

  // Read back without the members that have defaults.
  auto back = nlohmann::json::parse(core::record::write(*hit).dump());
  for (const char* key : {"durationSec", "instrumental", "tags", "kind"}) {
    back.erase(key);
  }
  const auto read = core::record::read<MusicResult>(back);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->duration_sec, std::nullopt);
  EXPECT_EQ(read->instrumental, std::nullopt);
  EXPECT_TRUE(read->tags.empty());
  EXPECT_EQ(read->kind, MusicKind::music);
}

}  // namespace
}  // namespace zorvik::broll
