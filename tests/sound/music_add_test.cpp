// Adding an Openverse track to the music library: the item asked for again under the current
// rules, the file stored (downloaded, or copied from the preview), its sidecar, the probe, and a
// stored copy answered with no request at all.
#include "sound/music_add.hpp"
#include "core/record.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using fakes::FakeMediaHost;
using nlohmann::json;

// Adds tracks through music_add with Openverse and the media host both played by fakes. A chosen
// search hit goes in, the item is asked for again, and the file and its licence sidecar end up in
// a library folder under the test's data directory. Tests change what the fake Openverse says
// between choosing and adding, then look at the answer, the files and the number of requests. The
// client, the fakes and the progress reports are shared by all steps of a test, so counts add up
// unless they are cleared or compared with an earlier value.
class MusicAdd : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    media_.serve("/track/1.mp3", FakeMediaHost::tone("mp3", 2), "audio/mpeg");
    openverse_.put_audio_item(testing::kTrackId, testing::audio_item());
  }
  // Builds the hit as a search would have shown it, by sending the fake item through the catalogue
  // reader and the conversion to a result. The changes must leave an item that these steps accept,
  // since both values are taken without a check.
  static MusicResult selected(const json& changes = json::object(),
                              MusicKind kind = MusicKind::music) {
    return music_result_from_raw(
               catalogue::read_openverse_result<RawAudio>(testing::audio_item(changes)).value(),
               kind)
        .value();
  }
  // The last argument stands in for sleeping and returns at once, so a wait between attempts costs
  // the test no time.
  core::Result<AddedTrack> add(const MusicResult& result) {
    return music_add(result, library(result.kind), job(), client_,
                     [](std::chrono::milliseconds) {});
  }
  fs::path library(MusicKind kind = MusicKind::music) const {
    return data_dir() / (kind == MusicKind::music ? "music" : "sfx");
  }
  fs::path stored() const {
    return library() / (std::string("openverse-") + testing::kTrackId + ".mp3");
  }
  // Both hosts are counted together, so an unchanged sum proves that neither the item nor the file
  // was asked for.
  std::size_t requests() const { return openverse_.requests().size() + media_.requests().size(); }

  // One client serves every add of a test. The cooldown test needs this: a limit met by one call
  // has to hold for the next.
  OpenverseAudioClient client_{clock_};
};

TEST_F(MusicAdd, StoresTheTrackWithItsSidecarOnceAndThenAnswersFromIt) {
  const auto added = add(selected());
  ASSERT_TRUE(added) << added.error().message;
  EXPECT_EQ(added->path, stored().string());
  // This is a name for display, made from title and creator. The file on disk is named by the
  // track's id instead, as stored() shows.
  EXPECT_EQ(added->file, "Calm Morning — Ann.mp3");
  // A missing duration counts as 0 here and fails the check, so this also proves that the probe
  // found one.
  EXPECT_NEAR(added->duration_sec.value_or(0), 2.0, 0.1);
  EXPECT_EQ(added->size, fs::file_size(stored()));
  EXPECT_FALSE(added->cached);
  EXPECT_FALSE(added->license_changed);
  EXPECT_EQ(
      added->credit.line,
      "เพลง: \"Calm Morning\" โดย Ann · CC BY 4.0 https://creativecommons.org/licenses/by/4.0/"
      " · ที่มา: Jamendo https://www.jamendo.com/track/1");
  EXPECT_EQ(added->credit.attribution, "\"Calm Morning\" by Ann is licensed under CC BY 4.0.");
  const json sidecar = json::parse(read(fs::path(added->path + ".license.json")));
  EXPECT_EQ(sidecar.size(), 16u);
  // The exact list shows that no part file is left beside the track and its sidecar.
  EXPECT_EQ(names_in(library()),
            (std::vector<std::string>{stored().filename().string(),
                                      stored().filename().string() + ".license.json"}));
  std::vector<std::string> phases;
  for (const auto& report : reports()) {
    phases.push_back(report.phase + " " + std::to_string(static_cast<int>(report.pct)));
  }
  // Only the first two reports and the last are fixed; what comes between them is left open.
  EXPECT_EQ(phases.front(), "check 2");
  EXPECT_EQ(phases[1], "download 5");
  EXPECT_EQ(phases.back(), "done 100");
  EXPECT_EQ(reports().back().message, "เพิ่มเพลงแล้ว");

  // Again: no request, the stored credit, only "done".
  const std::size_t before = requests();
  // Without this the reports of the first add would still be there, and the count of one below
  // would fail.
  reports_->clear();
  const auto again = add(selected());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_FALSE(again->license_changed);
  // An equal time shows that the credit was read from the sidecar and not built anew.
  EXPECT_EQ(again->credit.downloaded_at, added->credit.downloaded_at);
  EXPECT_EQ(requests(), before);
  ASSERT_EQ(reports().size(), 1u);
  EXPECT_EQ(reports()[0].phase, "done");
  EXPECT_EQ(reports()[0].message, "มีเพลงนี้อยู่แล้ว");

  // A sidecar that names a licence outside the list: asked again and stored afresh.
  json edited = json::parse(read(fs::path(added->path + ".license.json")));
  // The audio file is untouched, so the sidecar alone decides whether a stored copy may answer.
  edited["license"] = "by-nc";
  write(fs::path(added->path + ".license.json"), edited.dump());
  const auto fresh = add(selected());
  ASSERT_TRUE(fresh);
  EXPECT_FALSE(fresh->cached);
  // One request came from the first add and one from this; the cached answer in between made none.
  EXPECT_EQ(openverse_.audio_item_requests(testing::kTrackId), 2u);
}

TEST_F(MusicAdd, TheCurrentRulesDecide) {
  const std::string sfx_url = FakeMediaHost::url("cdn.freesound.org", "/s/1.mp3");
  // The base for sound effect cases, which needs another source and no category. Durations are in
  // milliseconds: 1000 is one second, and the 45000 used below is 45 seconds, past the limit of
  // 30.
  const json sound = {
      {"category", nullptr}, {"source", "freesound"}, {"url", sfx_url}, {"duration", 1000}};
  // Each case names only the fields that differ from an acceptable item. The kind matters too:
  // by-sa is refused for a sound effect here, while the music search asks for it among its
  // licences.
  const struct {
    json now;  // what Openverse says now
    MusicKind kind;
    const char* code;
    std::string message;
  } cases[] = {
      {{{"license", "by-nc"}},
       MusicKind::music,
       "license_changed",
       "เพลงนี้ตอนนี้ใช้สัญญาอนุญาต CC BY-NC 4.0 ซึ่งไม่อนุญาตให้ใช้เชิงพาณิชย์หรือดัดแปลง จึงไม่เพิ่มให้ "
       "ลองเลือกเพลงอื่น"},
      {{{"license", nullptr}},
       MusicKind::music,
       "license_changed",
       "เพลงนี้ตอนนี้ใช้สัญญาอนุญาต ที่ไม่ทราบ ซึ่งไม่อนุญาตให้ใช้เชิงพาณิชย์หรือดัดแปลง จึงไม่เพิ่มให้ "
       "ลองเลือกเพลงอื่น"},
      {{{"category", "podcast"}},
       MusicKind::music,
       "not_music",
       "รายการนี้ไม่ใช่เพลง (เช่น เสียงประกอบหรือเสียงพูด) จึงไม่เพิ่มเป็นเพลงพื้นหลัง"},
      {{{"mature", true}},
       MusicKind::music,
       "not_allowed",
       "เพลงนี้ใช้ไม่ได้แล้ว (ลิงก์ไฟล์หรือข้อมูลไม่ครบ) ลองเลือกเพลงอื่น"},
      {{{"id", "11111111-1111-4111-8111-111111111111"}},
       MusicKind::music,
       "provider_error",
       "ข้อมูลเพลงจาก Openverse ไม่ตรงกับที่เลือก ลองค้นหาใหม่"},
      {{{"license", "by-sa"}},
       MusicKind::sfx,
       "license_changed",
       "เสียงนี้ใช้สัญญาอนุญาต CC BY-SA ซึ่งบังคับให้คลิปที่ใส่เสียงนี้ต้องเผยแพร่ด้วยสัญญาเดียวกัน "
       "แอปจึงไม่ใช้กับเสียงประกอบ ลองเลือกเสียงอื่น"},
      {{{"duration", 45000}},
       MusicKind::sfx,
       "too_long",
       "เสียงนี้ยาวเกิน 30 วินาที ไม่เหมาะเป็นเสียงประกอบ"},
      {{{"source", "jamendo"}},
       MusicKind::sfx,
       "not_sfx",
       "รายการนี้ไม่ใช่เสียงประกอบ (เช่น เพลงหรือเสียงพูด) จึงไม่เพิ่มให้"},
      // An item past the 2 MiB a reply is read to is Openverse's unreadable answer.
      {{{"description", std::string(3 * 1024 * 1024, 'x')}},
       MusicKind::music,
       "provider_error",
       "Openverse ตอบกลับในรูปแบบที่อ่านไม่ได้ ลองใหม่อีกครั้ง"},
  };
  for (const auto& c : cases) {
    json base = c.kind == MusicKind::sfx ? sound : json::object();
    // The hit must be made before the changes are merged in. It then still carries the acceptable
    // data, and the refusal can only come from the item as Openverse gives it now.
    const MusicResult chosen = selected(base, c.kind);
    base.update(c.now);
    // Filed under the chosen id even when the item itself names another, which is how the
    // mismatched id case arises.
    openverse_.put_audio_item(testing::kTrackId, testing::audio_item(base));
    const auto refused = add(chosen);
    ASSERT_FALSE(refused) << c.now.dump();
    EXPECT_STREQ(refused.error().code, c.code) << c.now.dump();
    EXPECT_EQ(refused.error().message, c.message);
  }
  // Every refusal falls before the file is asked for, and the music folder has not even been
  // created.
  EXPECT_EQ(media_.requests().size(), 0u);
  EXPECT_FALSE(fs::exists(library()));

  // A new version of an allowed licence is added, and said to have changed.
  openverse_.put_audio_item(testing::kTrackId, testing::audio_item({{"license_version", "3.0"}}));
  // The hit was chosen under version 4.0 and the item now says 3.0. The credit follows the item,
  // not the hit.
  const auto newer = add(selected());
  ASSERT_TRUE(newer) << newer.error().message;
  EXPECT_TRUE(newer->license_changed);
  EXPECT_EQ(newer->credit.license_label, "CC BY 3.0");
}

TEST_F(MusicAdd, APreviewCopyIsCopiedAndAFileWithoutSoundIsRefused) {
  const fs::path preview =
      cache_dir() / "music-preview" / (std::string("openverse-") + testing::kTrackId + ".ogg");
  // The preview is ogg while the item's address ends in .mp3. The stored file takes the preview's
  // ending, and its bytes are copied unchanged.
  write(preview, FakeMediaHost::tone("ogg", 1));
  const auto added = add(selected());
  ASSERT_TRUE(added) << added.error().message;
  EXPECT_EQ(fs::path(added->path).filename(), preview.filename());
  EXPECT_EQ(read(added->path), read(preview));
  EXPECT_EQ(media_.requests().size(), 0u);

  // A picture-only file that looks like a track: refused, and nothing of it stays.
  const std::string other = "22222222-2222-4222-8222-222222222222";
  media_.serve("/track/2.m4a", FakeMediaHost::mp4(64, 36), "audio/mp4");
  openverse_.put_audio_item(
      other, testing::audio_item(
                 {{"id", other},
                  {"url", FakeMediaHost::url("prod-1.storage.jamendo.com", "/track/2.m4a")}}));
  const auto mute = add(selected(
      {{"id", other}, {"url", FakeMediaHost::url("prod-1.storage.jamendo.com", "/track/2.m4a")}}));
  ASSERT_FALSE(mute);
  EXPECT_STREQ(mute.error().code, "bad_media");
  EXPECT_EQ(mute.error().message, "ไฟล์ที่ได้มาไม่มีเสียง ลองเลือกเพลงอื่น");
  // The file is judged after it has been downloaded, so this shows that the refused one was
  // removed and no sidecar was written for it.
  EXPECT_EQ(names_in(library()).size(), 2u);  // the first track and its sidecar
}

TEST_F(MusicAdd, DuringACooldownOnlyStoredTracksAreAdded) {
  // Stored before the limit is met, so that there is a track to answer from during the cooldown.
  ASSERT_TRUE(add(selected()));
  const std::string other = "22222222-2222-4222-8222-222222222222";
  openverse_.server().get("/v1/audio/" + other + "/",
                          [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
                            response.status = 429;
                            response.set_header("Retry-After", "30");
                            response.set_content("{}", "application/json");
                          });
  // This call reaches the server and gets the 429, which starts the cooldown. Nothing here
  // advances clock_, so it stays in force to the end of the test.
  const auto limited = add(selected({{"id", other}}));
  ASSERT_FALSE(limited);
  EXPECT_STREQ(limited.error().code, "rate_limited");
  const std::size_t before = requests();
  // The same error as before, but given without asking; the count below proves it.
  EXPECT_STREQ(add(selected({{"id", other}})).error().code, "rate_limited");
  EXPECT_TRUE(add(selected())->cached);
  EXPECT_EQ(requests(), before);
}

}  // namespace
}  // namespace zorvik::sound
