// The sound pack the build makes (tools/sound_pack): every sound its manifest names passes the
// pack's own checks, and each file is what the manifest says, as ffprobe and ffmpeg measure it.
#include "core/json.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"
#include "sound/sound_pack.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

const fs::path kPack = fs::path(ZORVIK_BUILD_RESOURCES) / "sfx";

TEST(BuiltPack, EverySoundPassesTheChecksAndIsTheFileTheManifestDescribes) {
  std::ifstream in(kPack / "manifest.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto manifest = core::parse_json(text);
  ASSERT_TRUE(manifest) << "the build made no manifest in " << kPack;
  const auto& sounds = (*manifest)["sounds"];

  // Nothing the file lists is dropped by the pack's checks.
  const auto entries = sfx_read_manifest(kPack);
  ASSERT_EQ(entries.size(), sounds.size());
  EXPECT_GE(entries.size(), 24u);

  std::set<std::string> categories;
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.id);
    categories.insert(entry.category);
    EXPECT_EQ(entry.license, "CC0 1.0");
    EXPECT_FALSE(entry.name.en.empty());
    EXPECT_EQ(entry.file, entry.id + ".wav");
    ASSERT_TRUE(entry.duration_sec);

    const auto info = media::probe_media(kPack / entry.file, core::CancelFlag());
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->format_name, "wav");
    EXPECT_EQ(info->audio_codec, "pcm_s16le");
    EXPECT_EQ(info->audio_sample_rate, 48000u);
    EXPECT_EQ(info->audio_channels, 2u);
    EXPECT_NEAR(info->duration, *entry.duration_sec, 0.001);
    EXPECT_NEAR(media::testing::audio_peak_db(kPack / entry.file), -3.0, 0.1);
  }
  EXPECT_EQ(categories,
            (std::set<std::string>{"transition", "ui", "notify", "impact", "funny", "other"}));
}

}  // namespace
}  // namespace zorvik::sound
