// The caption, hook and keyword layers: the concat list's timing, which pictures are used as they
// are and which are redrawn at their place, and what the pass writes.
#include "render/image_layers.hpp"
#include "core/read_file.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::MediaTest;

std::string line(const fs::path& path) {
  return media::concat_list_line(path);
}

TEST(ImageLayerList, TimesAndGaps) {
  const fs::path blank = "/w/caps/blank.png";
  const std::string tail = line(blank) + "duration 0.040\n" + line(blank);
  EXPECT_EQ(image_layer_list_text({}, blank), "ffconcat version 1.0\n" + tail);

  // Overlapping captions: the first cut at the second's start, a gap of blank before them.
  EXPECT_EQ(image_layer_list_text({{"/w/b.png", 2.5, 4.0}, {"/w/a.png", 1.0, 3.0}}, blank),
            "ffconcat version 1.0\n" + line(blank) + "duration 1.000\n" + line("/w/a.png") +
                "duration 1.500\n" + line("/w/b.png") + "duration 1.500\n" + tail);
  // 0.4 ms after the previous one ends: no gap; broken and empty spans left out.
  EXPECT_EQ(image_layer_list_text({{"/w/a.png", 0, 1},
                                   {"/w/b.png", 1.0004, 2},
                                   {"/w/c.png", 3, 3},
                                   {"/w/d.png", NAN, 4},
                                   {"/w/e.png", 3, INFINITY}},
                                  blank),
            "ffconcat version 1.0\n" + line("/w/a.png") + "duration 1.000\n" + line("/w/b.png") +
                "duration 1.000\n" + tail);
  // A quote in a name is kept.
  EXPECT_EQ(line("/w/it's.png"), "file 'file:/w/it'\\''s.png'\n");
}

TEST_F(MediaTest, FullFramePicturesAreUsedAsTheyAreAndOthersRedrawn) {
  const fs::path full = dir() / "full.png";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red@0.5:s=160x90,format=rgba",
                                   "-frames:v", "1", full.string()});
  EXPECT_TRUE(is_full_frame_png(full, 160, 90));
  EXPECT_FALSE(is_full_frame_png(full, 90, 160));
  EXPECT_FALSE(is_full_frame_png(dir() / "missing.png", 160, 90));
  { std::ofstream(dir() / "short.png") << "\x89PNG"; }
  EXPECT_FALSE(is_full_frame_png(dir() / "short.png", 160, 90));

  Overlay as_is;
  as_is.file = full.string();
  as_is.kind = OverlayKind::caption;
  as_is.start_in_output = 0.5;
  as_is.duration = 1;
  Overlay placed = as_is;
  placed.start_in_output = 2;
  placed.y = 40;
  placed.w = 80;
  const auto list = image_layer_pass({&as_is, &placed}, dir(), dir() / "work", "caps", 160, 90,
                                     core::CancelFlag());
  ASSERT_TRUE(list) << list.error().message;
  EXPECT_EQ(*list, dir() / "work" / "caps" / "captions.ffconcat");
  const fs::path blank = dir() / "work" / "caps" / "blank.png";
  const fs::path cue = dir() / "work" / "caps" / "cue_00001.png";
  EXPECT_TRUE(is_full_frame_png(blank, 160, 90));
  EXPECT_TRUE(is_full_frame_png(cue, 160, 90));
  EXPECT_FALSE(fs::exists(dir() / "work" / "caps" / "cue_00000.png"));
  EXPECT_EQ(core::read_file(*list, 64 * 1024 * 1024).value(),
            "ffconcat version 1.0\n" + line(blank) + "duration 0.500\n" + line(full) +
                "duration 1.000\n" + line(blank) + "duration 0.500\n" + line(cue) +
                "duration 1.000\n" + line(blank) + "duration 0.040\n" + line(blank));
  // The redrawn copy: the picture, 80 wide, at 0:40 on a transparent frame.
  const fs::path raw = dir() / "cue.raw";
  media::testing::run_real_ffmpeg(
      {"-i", cue.string(), "-f", "rawvideo", "-pix_fmt", "rgba", raw.string()});
  const std::string pixels = core::read_file(raw, 64 * 1024 * 1024).value();
  ASSERT_EQ(pixels.size(), 160u * 90 * 4);
  const auto alpha = [&](std::size_t x, std::size_t y) {
    return static_cast<unsigned char>(pixels[(y * 160 + x) * 4 + 3]);
  };
  EXPECT_EQ(alpha(10, 10), 0);
  EXPECT_GT(alpha(40, 60), 100);
  EXPECT_EQ(alpha(120, 60), 0);

  // A folder in the way of the layer folder.
  { std::ofstream(dir() / "blocked") << "x"; }
  const auto refused =
      image_layer_pass({&as_is}, dir(), dir() / "blocked", "kw", 160, 90, core::CancelFlag());
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "io");
  EXPECT_TRUE(refused.error().message.starts_with("สร้างโฟลเดอร์ซับไตเติล"));
}

// ffmpeg reads "%d" in a picture's output name as a frame number; the layer pictures of a render
// whose work folder holds one are still written at their own names.
TEST_F(MediaTest, LayerPicturesUnderAFramePatternFolderKeepTheirNames) {
  const fs::path full = dir() / "full.png";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red@0.5:s=160x90,format=rgba",
                                   "-frames:v", "1", full.string()});
  Overlay placed;
  placed.file = full.string();
  placed.kind = OverlayKind::caption;
  placed.start_in_output = 1;
  placed.duration = 1;
  placed.w = 80;
  const fs::path work = dir() / "work%d" / "at%03d";
  const auto list = image_layer_pass({&placed}, dir(), work, "caps", 160, 90, core::CancelFlag());
  ASSERT_TRUE(list) << list.error().message;
  EXPECT_TRUE(is_full_frame_png(work / "caps" / "blank.png", 160, 90));
  EXPECT_TRUE(is_full_frame_png(work / "caps" / "cue_00000.png", 160, 90));
}

}  // namespace
}  // namespace zorvik::render
