// The Openverse audio result's conversion and filter, the recognition of audio files by their
// first bytes, and the too-large error: tables of inputs and what comes out.
#include "sound/openverse_audio.hpp"
#include "catalogue/openverse_result.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

// Builds a valid music item, merges `changes` over it and passes it through the real catalogue
// reader, so the tests start from the same RawAudio as a parsed reply. The changes must still be
// readable: value() on a refused item would fail here, before the function under test is reached.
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
  // An empty {} in the tables below becomes a JSON null, not an empty object, and update() throws
  // on a null. Such a case means the item as it stands.
  if (changes.is_object()) {
    raw.update(changes);
  }
  // A null in `changes` means the member is absent, so it is removed before reading. erase()
  // returns the next iterator, which is why the loop header does not advance.
  for (auto it = raw.begin(); it != raw.end();) {
    it = it->is_null() ? raw.erase(it) : std::next(it);
  }
  return catalogue::read_openverse_result<RawAudio>(raw).value();
}

TEST(OpenverseAudio, RefusalsInTheirOrder) {
  using R = AudioHitRefusal;
  const nlohmann::json null;
  // Each refusal is compared exactly, so an item with two faults shows which check comes first.
  // The rules differ by kind: by-sa passes for music and is refused for sfx. A missing category is
  // refused for music, but passes for sfx when the source is exactly "freesound"; "Freesound" does
  // not match. For sfx 30000 ms is the longest allowed, a missing duration passes, and 0 is
  // refused as too_long.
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
    const auto result = music_result_from_raw(raw_audio(c.changes), c.kind);
    if (c.refusal) {
      // Stops at the first case wrongly accepted, since error() below may be read only when there
      // is no value.
      ASSERT_FALSE(result) << c.changes.dump();
      EXPECT_EQ(result.error(), *c.refusal) << c.changes.dump();
    } else {
      EXPECT_TRUE(result) << c.changes.dump();
    }
  }
}

TEST(OpenverseAudio, TheHitsMembers) {
  const auto hit =
      music_result_from_raw(raw_audio({{"license", "BY-SA "},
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
  // A title with nothing but spaces and a control character counts as blank and gets the
  // placeholder.
  EXPECT_EQ(hit->title, "(ไม่มีชื่อเพลง)");
  // A creator link that is not https is dropped and the hit is kept, whereas an http audio link
  // refuses the whole item.
  EXPECT_EQ(hit->creator_url, "");
  EXPECT_EQ(hit->license, "by-sa");
  EXPECT_EQ(hit->license_label, "CC BY-SA 4.0");
  EXPECT_EQ(hit->license_url, "https://creativecommons.org/licenses/by-sa/4.0/");
  EXPECT_TRUE(hit->share_alike);
  EXPECT_EQ(hit->source_label, "Freesound");
  // Milliseconds become seconds with one decimal: 12345 gives 12.345, then 12.3.
  EXPECT_EQ(hit->duration_sec, 12.3);
  // The tags hold both "vocals" and "instrumental", and the instrumental tag decides.
  EXPECT_EQ(hit->instrumental, true);
  // Tags are trimmed and put in lower case before they are compared, so three spellings of piano
  // leave one. The empty tag is dropped and the order of first appearance is kept.
  EXPECT_EQ(hit->tags, (std::vector<std::string>{"piano", "vocals", "instrumental"}));

  std::vector<nlohmann::json> many;
  for (int i = 0; i < 14; ++i) {
    many.push_back({{"name", "tag" + std::to_string(i)}});
  }
  const auto tagged = music_result_from_raw(raw_audio({{"tags", many}}), MusicKind::music);
  // Fourteen distinct tags go in and the list is cut at twelve.
  EXPECT_EQ(tagged->tags.size(), 12u);
  // With no tag about vocals or instrumentals the answer stays unknown, which is not the same as
  // false.
  EXPECT_EQ(tagged->instrumental, std::nullopt);
  EXPECT_EQ(music_result_from_raw(raw_audio({{"tags", {{{"name", "vocal"}}}}}), MusicKind::music)
                ->instrumental,
            false);
  // 150 ms is 0.15 s and rounds up to 0.2.
  EXPECT_EQ(music_result_from_raw(raw_audio({{"duration", 150}}), MusicKind::music)->duration_sec,
            0.2);
  // A duration of 0 is taken as unknown for music, while the sfx filter above refuses it.
  EXPECT_EQ(music_result_from_raw(raw_audio({{"duration", 0}}), MusicKind::music)->duration_sec,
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

// The shared fields and audio's own come from the one object: keys only images read are skipped
// whatever they hold, null is absent, and a value of the wrong type refuses the item by its place.
TEST(OpenverseAudio, ResultsAreReadWithTheFieldsEveryKindShares) {
  const nlohmann::json item = {{"id", "0d5c7a1e-1234-4abc-9def-0123456789ab"},
                               {"title", "Calm"},
                               {"license", "by"},
                               {"tags", {{{"name", "piano"}}}},
                               {"duration", 1500},
                               {"mature", nullptr},
                               {"width", "wide"},
                               {"filesize", "big"}};
  const auto read = catalogue::read_openverse_result<RawAudio>(item);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(read->work.title, "Calm");
  EXPECT_EQ(read->work.license, "by");
  ASSERT_TRUE(read->work.tags);
  EXPECT_EQ(read->work.tags->at(0).name, "piano");
  EXPECT_EQ(read->duration, 1500);
  EXPECT_FALSE(read->mature);

  nlohmann::json bad_title = item;
  bad_title["title"] = 5;
  nlohmann::json bad_duration = item;
  bad_duration["duration"] = "long";
  // One bad item refuses the whole list. The message starts with the item's place counted from
  // zero, so the second item gives "[1].title".
  const auto refused =
      catalogue::read_openverse_results<RawAudio>(nlohmann::json::array({item, bad_title}));
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message().starts_with("[1].title")) << refused.error().message();
  // A single item has no index, so its path starts at the member's name.
  const auto own = catalogue::read_openverse_result<RawAudio>(bad_duration);
  ASSERT_FALSE(own);
  EXPECT_TRUE(own.error().message().starts_with("duration")) << own.error().message();
  EXPECT_TRUE(catalogue::read_openverse_result_text<RawAudio>(item.dump()));
  // A repeated key refuses the text. The JSON library's default parser would accept it and keep
  // one value, so the reader has to look for this itself.
  EXPECT_FALSE(catalogue::read_openverse_result_text<RawAudio>(R"({"title":"a","title":"b"})"));
}

TEST(OpenverseAudio, AudioTypesByTheirFirstBytes) {
  // Recognition needs at least 12 bytes, so short signatures are filled up with zeros: "OggS"
  // becomes 4 bytes and 8 zeros. Heads with zeros inside are built with an explicit length,
  // because a plain literal would end at the first one.
  const auto padded = [](std::string head) {
    head.resize(12, '\0');
    return head;
  };
  // An MP3 frame without an ID3 tag is told by its second byte. 0xFB is 1111 1011: the top three
  // bits are set and bits 1 and 2 are not both clear, so it passes. RIFF alone is not enough for
  // wav, as bytes 8 to 11 must read WAVE.
  const struct {
    std::string head;
    std::optional<std::string_view> type;
  } cases[] = {
      {std::string("ID3\x04\0\0\0\0\0\0\0", 11), std::nullopt},  // 11 bytes
      {padded("ID3\x04"), "mp3"},
      {padded("\xFF\xFB\x90"), "mp3"},
      {padded("\xFF\xF9"), std::nullopt},  // bits 1 and 2 clear
      {padded("\xFF\xD0"), std::nullopt},  // below 0xE0
      {padded("OggS"), "ogg"},
      {std::string("RIFF\x10\0\0\0WAVE", 12), "wav"},
      {std::string("RIFF\x10\0\0\0AVI ", 12), std::nullopt},
      {padded("fLaC"), "flac"},
      {padded(std::string("\0\0\0\x20", 4) + "ftypM4A "), "m4a"},
      {padded("<html>"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sniff_audio_type(c.head), c.type) << c.head;
  }
}

TEST(OpenverseAudio, TheTooLargeError) {
  // One byte over the limit: the message names the limit in decimal megabytes, and the detail
  // gives the size that was met.
  const auto error = track_too_large(120'000'001);
  EXPECT_STREQ(error.code, "too_large");
  EXPECT_EQ(error.message, "ไฟล์เพลงใหญ่เกินกำหนด (สูงสุด 120 MB) ลองเลือกเพลงอื่น");
  EXPECT_EQ(error.detail, "120000001 bytes");
}

}  // namespace
}  // namespace zorvik::sound
