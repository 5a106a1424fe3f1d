/*
 * Checks the lookup of a source's facts by path and the helpers that judge a path by its text. A
 * path in the table returns its own entry; any other gets defaults, with the still flag taken from
 * its extension.
 */
#include "export/source_facts.hpp"

#include <gtest/gtest.h>

namespace zorvik::exports {
namespace {

TEST(ExportSourceFacts, UnprobedPathsGetDefaults) {
  // has_video stays false here while the defaults say true, which is how the test tells a stored
  // entry from a made-up one.
  SourceFacts probed;
  probed.path = "/m/a.mp4";
  const SourceTable table = {{"/m/a.mp4", probed}};
  const auto absent = source_facts(table, "/m/b.mov");
  EXPECT_EQ(absent.duration, 0);
  EXPECT_EQ(absent.width, 0u);
  EXPECT_EQ(absent.sample_rate, 48000u);
  EXPECT_EQ(absent.channels, 2u);
  EXPECT_TRUE(absent.has_video);
  EXPECT_TRUE(absent.has_audio);
  EXPECT_FALSE(absent.is_still);
  EXPECT_FALSE(absent.rate.has_value());
  // A probed path comes back as probed, even with no duration.
  EXPECT_FALSE(source_facts(table, "/m/a.mp4").has_video);
  EXPECT_TRUE(source_facts(table, "/m/Logo.PNG").is_still);
}

TEST(ExportSourceFacts, StillPathsAndFileNames) {
  // Case does not matter, and a name that is nothing but an extension counts too.
  for (const char* still : {"a.png", "B.JPG", "c.jpeg", "d.webp", "e.bmp", "f.gif", "x/.gif"}) {
    EXPECT_TRUE(is_still_path(still)) << still;
  }
  for (const char* other : {"a.jpg.txt", "b.mov", "png", "c.png/clip.mp4", ""}) {
    EXPECT_FALSE(is_still_path(other)) << other;
  }
  EXPECT_EQ(media_file_name("/m/clip.mp4"), "clip.mp4");
  EXPECT_EQ(media_file_name("/m/back\\slash.mp4"), "back\\slash.mp4");
  EXPECT_EQ(media_file_name("C:\\edits\\clip.mp4"), "C:\\edits\\clip.mp4");
  EXPECT_EQ(media_file_name("clip.mp4"), "clip.mp4");
  EXPECT_EQ(media_file_name("/"), "/");
  EXPECT_EQ(media_file_name(""), "");
  // A path without a usable last part comes back whole.
  EXPECT_EQ(media_file_name("/m/.."), "/m/..");
  EXPECT_EQ(media_file_name("C:"), "C:");
}

}  // namespace
}  // namespace zorvik::exports
