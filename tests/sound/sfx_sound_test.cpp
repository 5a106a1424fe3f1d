// The synthetic sounds: each rendered by the real ffmpeg into the sound cache, measured by the real
// ffprobe.
#include "edl/sfx_sound.hpp"
#include "core/quiet_fs.hpp"
#include "media/probe.hpp"
#include "sound/builtin_sounds.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using edl::builtin_sfx_seconds;
using edl::builtin_sound_name;
using edl::SfxSound;

class SyntheticSounds : public testing::SoundTest {};

TEST_F(SyntheticSounds, EachRendersStereo48kHzOfItsLength) {
  for (int i = 0; i < 12; ++i) {
    const auto sound = static_cast<SfxSound>(i);
    const auto path = sfx_builtin(builtin_sound_name(sound));
    ASSERT_TRUE(path) << builtin_sound_name(sound) << ": " << path.error().message;
    EXPECT_EQ(fs::path(*path),
              cache_dir() / "sfx" / (std::string(builtin_sound_name(sound)) + "-v1.wav"));
    const auto info = media::probe_media(*path, core::CancelFlag());
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->audio_sample_rate, 48000u) << builtin_sound_name(sound);
    EXPECT_EQ(info->audio_channels, 2u) << builtin_sound_name(sound);
    EXPECT_EQ(info->audio_codec, "pcm_s16le") << builtin_sound_name(sound);
    EXPECT_NEAR(info->duration, builtin_sfx_seconds(sound), 0.001) << builtin_sound_name(sound);
  }
  // Only the sounds remain: every temporary output was renamed.
  EXPECT_EQ(names_in(cache_dir() / "sfx").size(), 12u);
}

TEST_F(SyntheticSounds, NamesCacheAndRefusals) {
  const auto first = sfx_builtin(" whoosh\n");
  ASSERT_TRUE(first);
  EXPECT_EQ(sfx_builtin("whoosh"), first);

  for (const char* name : {"Whoosh", "file", " whoosh2 "}) {
    const auto refused = sfx_builtin(name);
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, std::string("ไม่รู้จักเสียง ") + name);
  }

  // A bare header is made again; a file of 45 bytes is taken as it is.
  const fs::path pop = cache_dir() / "sfx" / "pop-v1.wav";
  write(pop, std::string(44, 'x'));
  ASSERT_TRUE(sfx_builtin("pop"));
  EXPECT_GT(fs::file_size(pop), 44u);
  write(pop, std::string(45, 'x'));
  ASSERT_TRUE(sfx_builtin("pop"));
  EXPECT_EQ(fs::file_size(pop), 45u);
}

}  // namespace
}  // namespace zorvik::sound
