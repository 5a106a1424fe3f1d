// The licence sidecar: the credit line, the attribution's cut, and what reads back as a credit.
#include "sound/music_credit.hpp"
#include "store/store_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

using nlohmann::json;

// Builds credits from a hit with mostly one-letter fields, so that each part of the credit line
// can be told apart, then writes them beside a track and reads them back. The sidecar tests edit
// the stored JSON one field at a time to find what the reader accepts. The track itself is not
// created; only its path is used, to place the sidecar.
MusicResult music_hit() {
  MusicResult hit;
  hit.id = "0d5c7a1e-1234-4abc-9def-0123456789ab";
  hit.title = "T";
  hit.creator = "C";
  hit.license = "by";
  hit.license_version = "4.0";
  hit.license_label = "L";
  hit.license_url = "U";
  hit.source = "jamendo";
  hit.source_label = "S";
  hit.landing_url = "P";
  return hit;
}

TEST(MusicCredits, TheCreditLine) {
  EXPECT_EQ(build_music_credit(music_hit(), std::nullopt).line,
            "เพลง: \"T\" โดย C · L U · ที่มา: S P");
  // Empty fields take their words with them: no creator drops "โดย C", no landing page drops the
  // address, and an empty source label becomes "Openverse".
  MusicResult sound = music_hit();
  sound.kind = MusicKind::sfx;
  sound.creator.clear();
  sound.source_label.clear();
  sound.landing_url.clear();
  EXPECT_EQ(build_music_credit(sound, std::nullopt).line,
            "เสียงประกอบ: \"T\" · L U · ที่มา: Openverse");

  // Each of these letters takes 3 bytes in UTF-8. The cut counts letters: 700 become 600, which is
  // 1800 bytes, and no letter is split.
  std::string thai;
  for (int i = 0; i < 700; ++i) {
    thai += "ก";
  }
  const auto credit = build_music_credit(music_hit(), thai);
  EXPECT_EQ(credit.attribution, thai.substr(0, 600 * 3));
  EXPECT_EQ(credit.provider, "openverse");
  // The time is taken when the credit is built, so only a lower bound can be checked.
  EXPECT_GT(credit.downloaded_at, 1'700'000'000u);
}

class MusicSidecar : public zorvik::testing::StoreTest {
 protected:
  std::filesystem::path track() const { return temp() / "music" / "openverse-x.mp3"; }
  std::filesystem::path sidecar() const {
    return temp() / "music" / "openverse-x.mp3.license.json";
  }
};

TEST_F(MusicSidecar, WrittenWholeAndReadBackStrictly) {
  const auto first = build_music_credit(music_hit(), "first");
  ASSERT_TRUE(write_music_credit(track(), first));
  auto second = first;
  second.title = "Second";
  ASSERT_TRUE(write_music_credit(track(), second));
  // The second write replaces the first, and no temporary file stays behind.
  EXPECT_EQ(names_in(temp() / "music"), std::vector<std::string>{"openverse-x.mp3.license.json"});
  const std::string text = read(sidecar());
  EXPECT_TRUE(text.starts_with("{\n  \"provider\": \"openverse\",\n  \"id\": "));
  EXPECT_TRUE(text.ends_with("\n}"));
  const json stored = json::parse(text);
  EXPECT_EQ(stored.size(), 16u);
  EXPECT_EQ(read_music_credit(track())->title, "Second");

  // A null in the changes means that the field is taken out, not stored as null. Each call starts
  // again from the stored sidecar, so changes do not pile up.
  const auto with = [&](const json& changes) {
    json changed = stored;
    for (const auto& [key, value] : changes.items()) {
      if (value.is_null()) {
        changed.erase(key);
      } else {
        changed[key] = value;
      }
    }
    write(sidecar(), changed.dump());
    return read_music_credit(track());
  };
  // One missing field is enough to lose the credit, and so is a time that is not a whole number
  // from zero up. An extra field is ignored.
  EXPECT_FALSE(with({{"shareAlike", nullptr}}));
  EXPECT_FALSE(with({{"downloadedAt", 1.5}}));
  EXPECT_FALSE(with({{"downloadedAt", -1}}));
  EXPECT_FALSE(with({{"license", "by-nc"}}));
  EXPECT_TRUE(with({{"note", "kept aside"}}));
  const auto spaced = with({{"license", " BY "}});
  ASSERT_TRUE(spaced);
  // The licence is compared without regard to case and outer spaces, but handed back just as it
  // was stored.
  EXPECT_EQ(spaced->license, " BY ");
  write(sidecar(), "{");
  EXPECT_FALSE(read_music_credit(track()));
}

}  // namespace
}  // namespace zorvik::sound
