#include "render/segments.hpp"

#include "media/media_info.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::render {
namespace {

using Args = std::vector<std::string>;

TEST(Segments, FileNamesHaveAtLeastFourDigits) {
  EXPECT_EQ(segment_file_name(0, ".mp4"), "seg_0000.mp4");
  EXPECT_EQ(segment_file_name(12345, ".wav"), "seg_12345.wav");
}

TEST(Segments, TheListsNameEveryFileAsAQuotedFileUrl) {
  EXPECT_EQ(picture_list_text({"/w/seg_0000.mp4", "/w/it's/seg_0001.mp4"}, {1.0, 1.0 / 3}),
            "ffconcat version 1.0\n"
            "file 'file:/w/seg_0000.mp4'\n"
            "duration 1.000000\n"
            "file 'file:/w/it'\\''s/seg_0001.mp4'\n"
            "duration 0.333333\n");
  EXPECT_EQ(sound_list_text({"/w/seg_0000.wav", "/w/a\\b.wav"}),
            "ffconcat version 1.0\n"
            "file 'file:/w/seg_0000.wav'\n"
            "file 'file:/w/a\\b.wav'\n");
  EXPECT_EQ(join_args("/w/segments.ffconcat", "/w/sound.ffconcat", "/w/base.mov"),
            (Args{"-hide_banner",
                  "-nostdin",
                  "-y",
                  "-loglevel",
                  "error",
                  "-f",
                  "concat",
                  "-safe",
                  "0",
                  "-i",
                  "file:/w/segments.ffconcat",
                  "-f",
                  "concat",
                  "-safe",
                  "0",
                  "-i",
                  "file:/w/sound.ffconcat",
                  "-map",
                  "0:v:0",
                  "-map",
                  "1:a:0",
                  "-dn",
                  "-c",
                  "copy",
                  "file:/w/base.mov"}));
}

TEST(Segments, CropRectanglesAreFittedToTheSourceOrIgnored) {
  struct Case {
    PxRect crop;
    std::uint32_t width;
    std::uint32_t height;
    std::optional<PixelBox> expected;
  };
  const Case cases[] = {
      {{10.5, 21, 101, 50}, 1920, 1080, PixelBox{10, 20, 100, 50}},
      {{-4, -4, 4000, 4000}, 1920, 1080, PixelBox{0, 0, 1920, 1080}},
      {{1910, 0, 400, 100}, 1920, 1080, PixelBox{1904, 0, 16, 100}},
      {{0, 0, 15, 100}, 1920, 1080, std::nullopt},  // narrower than 16
      {{0, 0, 100, 100}, 15, 1080, std::nullopt},   // a 15-pixel-wide source
      {{0, 0, NAN, 100}, 1920, 1080, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fit_crop(c.crop, c.width, c.height), c.expected)
        << c.crop.x << "," << c.crop.y << " " << c.crop.w << "x" << c.crop.h;
  }
}

TEST(Segments, TheScreenOfAFrameImageStaysInsideTheOutput) {
  EXPECT_EQ(fit_screen({101, 99, 501, 301}, 1080, 1920), (PixelBox{102, 100, 502, 302}));
  EXPECT_EQ(fit_screen({2000, -5, 10, 5000}, 1080, 1920), (PixelBox{1064, 0, 16, 1920}));
  EXPECT_EQ(fit_screen({INFINITY, 0, 100, 100}, 1080, 1920), (PixelBox{0, 0, 100, 100}));
}

TEST(Segments, TheSoundLabelSaysWhereTheSegmentsSoundComesFrom) {
  media::MediaInfo with_sound;
  with_sound.has_audio = true;
  media::MediaInfo silent;
  Range range;
  Segment segment;
  segment.range = &range;
  segment.info = &with_sound;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]");
  range.gain = 1;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]");
  range.gain = 0;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]volume=0.000,");
  range.gain = 0.25;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]volume=0.250,");
  range.mute = true;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
  range.mute = false;
  segment.info = &silent;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
  segment.info = &with_sound;
  segment.still = true;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
}

}  // namespace
}  // namespace zorvik::render
