#include "render/segments.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/media_fixtures.hpp"
#include "media/media_info.hpp"
#include "render/segment_outputs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;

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
  // Both lists go in through media's door for the program's own lists.
  Args joined = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error"};
  for (const auto& list : {"/w/segments.ffconcat", "/w/sound.ffconcat"}) {
    const auto door = media::concat_list_input(list);
    joined.insert(joined.end(), door.begin(), door.end());
  }
  const Args join = join_args("/w/segments.ffconcat", "/w/sound.ffconcat", "/w/base.mov");
  const auto split = join.begin() + static_cast<std::ptrdiff_t>(joined.size());
  EXPECT_EQ(Args(join.begin(), split), joined);
  EXPECT_EQ(Args(split, join.end()),
            (Args{"-map", "0:v:0", "-map", "1:a:0", "-dn", "-c", "copy", "file:/w/base.mov"}));
}

TEST(Segments, CropRectanglesAreFittedToTheSourceOrIgnored) {
  struct CropCase {
    PxRect crop;
    std::uint32_t width;
    std::uint32_t height;
    std::optional<PixelBox> expected;
  };
  const CropCase cases[] = {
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
  // The source is read from the keyframe before the start: its sound is cut at the start.
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]atrim=start=0,");
  range.gain = 1;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]atrim=start=0,");
  range.gain = 0;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]atrim=start=0,volume=0.000,");
  range.gain = 0.25;
  EXPECT_EQ(segment_audio_label(segment), "[0:a:0]atrim=start=0,volume=0.250,");
  range.mute = true;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
  range.mute = false;
  segment.info = &silent;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
  segment.info = &with_sound;
  segment.still = true;
  EXPECT_EQ(segment_audio_label(segment), "[1:a]");
}

TEST(Segments, SideBySideCutsShareTheProcessorsWaveByWave) {
  // (segments, cores) -> children at once, and the threads of each cut in order.
  struct Case {
    std::size_t segments;
    std::size_t cores;
    std::size_t children;
    std::vector<std::uint32_t> threads;
  };
  for (const auto& [segments, cores, children, threads] : {
           Case{1, 8, 1, {0}},                              // alone: ffmpeg's own choice
           Case{3, 8, 3, {3, 3, 2}},                        // every processor given out
           Case{10, 8, 8, {1, 1, 1, 1, 1, 1, 1, 1, 4, 4}},  // the last two share the machine
           Case{12, 15, 12, {2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
           Case{11, 4, 4, {1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1}},
           Case{5, 2, 2, {1, 1, 1, 1, 2}},
           Case{4, 1, 1, {1, 1, 1, 1}},
           Case{2, 0, 1, {1, 1}},  // an unknown count of processors counts as one
           Case{0, 8, 1, {}},
       }) {
    EXPECT_EQ(cut_children(segments, cores), children) << segments << " on " << cores;
    std::vector<std::uint32_t> got;
    for (std::size_t index = 0; index < segments; ++index) {
      got.push_back(cut_encoder_threads(index, segments, cores));
    }
    EXPECT_EQ(got, threads) << segments << " on " << cores;
  }
}

class LosslessCutTest : public media::testing::MediaTest {};

TEST_F(LosslessCutTest, APictureOfNoiseWrittenAsTheCutWritesItStaysUnderTheBound) {
  // Noise, the worst case, through the lossless cut's own output arguments.
  const fs::path picture = dir() / "seg_0000.mp4";
  std::vector<std::string> args = {
      "-f",
      "lavfi",
      "-i",
      "nullsrc=s=160x90:r=30:d=0.4,geq=lum='random(1)*255':cb='random(2)*255':cr='random(3)*255'",
      "-f",
      "lavfi",
      "-i",
      "anullsrc=r=48000:cl=stereo",
      "-filter_complex",
      "[0:v]format=yuv420p[vp];[1:a]atrim=end_sample=19200[a]"};
  segment_output_args(args, 12, RenderQuality::final, picture, dir() / "seg_0000.wav", 0,
                      CutPicture::lossless);
  media::testing::run_real_ffmpeg(args);
  const std::uint64_t bytes = fs::file_size(picture);
  const std::uint64_t bound = 12 * lossless_frame_bound(160, 90);
  EXPECT_LE(bytes, bound);
  // A bound, not a guess far above what noise takes.
  EXPECT_GE(bytes, bound * 8 / 10);
  // The list's need: its pictures once, its two largest cuts beside them, its sound twice.
  EXPECT_EQ(lossless_cut_bytes(100, 12, 160, 90, 48000),
            124 * lossless_frame_bound(160, 90) + 2 * 48000 * 4);
}

TEST(Segments, LosslessCutsAskOnlyForTheirLargestCutUpFrontAndStopAtTheReserve) {
  const std::uint64_t gib = 1ULL << 30;
  // Ten minutes at 1080×1920 and 30 fps in 25 ranges of 720 frames: the worst case of the whole
  // list (about 95 GiB) is no longer asked for; a laptop with 64 GiB free starts it.
  const std::uint64_t start = lossless_start_bytes(720, 1080, 1920, 720 * 1600);
  EXPECT_LT(start, 8 * gib);
  EXPECT_GT(lossless_cut_bytes(18000, 720, 1080, 1920, 18000 * 1600), 64 * gib);

  // The volume as the cuts write: 40 GiB free at the start, then 20 GiB, then under the reserve.
  std::vector<storage::FreeSpace> readings = {
      {true, 40 * gib}, {true, 20 * gib}, {true, kCutRoomReserveBytes - 1}};
  std::size_t next = 0;
  CutRoom room([&] { return readings[std::min(next++, readings.size() - 1)]; }, 600);
  room.written(0, 100);
  room.written(3, 100);
  EXPECT_FALSE(room.check());  // 20 GiB left: go on
  const auto full = room.check();
  ASSERT_TRUE(full);
  EXPECT_STREQ(full->code, "disk_full");
  // 39.5 GiB used for 200 of 600 seconds, projected over the body with the reserve: 119 GiB
  // needed, 40 GiB there at the start.
  EXPECT_NE(full->message.find("ต้องใช้ประมาณ 119.0 GiB แต่เหลือ 40.0 GiB"), std::string::npos)
      << full->message;

  // A volume whose free space cannot be read is never stopped.
  CutRoom unknown([] { return storage::FreeSpace{}; }, 600);
  EXPECT_FALSE(unknown.check());
}

TEST(Segments, TheCompositionsMemoryFollowsItsMeasuredPeaks) {
  media::MediaInfo hd;
  hd.width = 1920;
  hd.height = 1080;
  media::MediaInfo uhd;
  uhd.width = 3840;
  uhd.height = 2160;
  const auto list = [](const media::MediaInfo& info, std::size_t count) {
    std::vector<Segment> segments(count);
    for (Segment& segment : segments) {
      segment.info = &info;
    }
    return segments;
  };
  constexpr double kMiB = 1 << 20;
  // (source, ranges, the middle of the measured peaks in MiB) at a 1080×1920 output.
  struct Case {
    const media::MediaInfo* info;
    std::size_t ranges;
    double measured;
  };
  for (const Case& c : {Case{&hd, 12, 1943}, Case{&hd, 24, 2939}, Case{&uhd, 12, 3740}}) {
    const double model =
        static_cast<double>(composition_memory_bytes(list(*c.info, c.ranges), 1080, 1920)) / kMiB;
    EXPECT_NEAR(model, c.measured, c.measured * 0.05) << c.info->width << " × " << c.ranges;
  }
  // The longest lists drawn in the composition: 11 ranges of 1080p, 8 of 4K.
  for (const auto& [info, fits] :
       {std::pair{&hd, std::size_t{11}}, std::pair{&uhd, std::size_t{8}}}) {
    EXPECT_LE(composition_memory_bytes(list(*info, fits), 1080, 1920),
              composition_memory_goal(list(*info, fits)));
    EXPECT_GT(composition_memory_bytes(list(*info, fits + 1), 1080, 1920),
              composition_memory_goal(list(*info, fits + 1)));
  }
}

TEST(Segments, SideBySideCutsFitTheFreeMemory) {
  const std::uint64_t gib = 1ULL << 30;
  // 4K sources on one thread each: a few hundred megabytes a cut.
  const std::uint64_t per_cut = cut_memory_bytes(3840, 2160, 1920, 1080, 1);
  EXPECT_GT(per_cut, 132'000'000u);
  EXPECT_LT(per_cut, 400'000'000u);
  EXPECT_EQ(cut_children(24, 16, std::nullopt, per_cut), 16u);
  EXPECT_EQ(cut_children(24, 16, 64 * gib, per_cut), 16u);
  EXPECT_EQ(cut_children(24, 16, 2 * gib, per_cut), 2 * gib / 4 * 3 / per_cut);
  EXPECT_EQ(cut_children(24, 16, 0, per_cut), 1u);
}

TEST(Segments, LosslessCutsAreRefusedOnAVolumeWithoutRoomForThem) {
  const auto folder = std::filesystem::temp_directory_path();
  EXPECT_TRUE(require_work_space(folder, 0));
  // A folder not made yet is measured on the volume it would be made on.
  EXPECT_TRUE(require_work_space(folder / "not-yet" / "job", 1));
  const auto refused = require_work_space(folder, std::numeric_limits<std::uint64_t>::max());
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "disk_full");
  EXPECT_NE(refused.error().message.find("พื้นที่ว่างในเครื่องไม่พอสำหรับไฟล์ชั่วคราวของการตัดต่อ"),
            std::string::npos)
      << refused.error().message;
}

TEST(Segments, ThePlainCutOfARange) {
  media::MediaInfo info;
  info.has_audio = true;
  info.has_video = true;
  info.width = 320;
  info.height = 180;
  Range range;
  range.source = "s1";
  range.start = 2;
  range.end = 3;
  Edl edl;
  edl.output.width = 320;
  edl.output.height = 180;
  edl.output.fps = 30;
  Segment segment;
  segment.range = &range;
  segment.info = &info;
  segment.source = "/v/src.mp4";
  segment.start = 2;
  segment.frames = 30;
  segment.samples = 48000;
  segment.length = 1;
  segment.reach = 1.5;
  const SegmentCutContext context{.project_dir = "/p",
                                  .work_dir = "/p/.render/j",
                                  .edl = &edl,
                                  .quality = RenderQuality::final,
                                  .colour_chain = {},
                                  .has_zscale = false,
                                  .stab = nullptr};
  // What the cut writes is checked on real media (frame_exact_test.cpp); here only the order
  // of its inputs and the labels of its graph.
  const auto args = segment_cut_args(segment, context);
  ASSERT_TRUE(args);
  EXPECT_EQ(std::ranges::count(*args, "-i"), 1);
  EXPECT_EQ(std::ranges::count(*args, "-filter_complex"), 1);

  // Muted, with a crop and square pixels made first: silence comes from a second input.
  range.mute = true;
  range.crop = PxRect{10, 20, 100, 60};
  info.sar = {4, 3};
  const auto muted = segment_cut_args(segment, context);
  ASSERT_TRUE(muted);
  const auto silence = std::ranges::find(*muted, "anullsrc=r=48000:cl=stereo");
  ASSERT_NE(silence, muted->end());
  EXPECT_EQ(std::vector<std::string>(silence - 5, silence + 1),
            (Args{"-t", "1.500", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"}));
  const std::string& graph = *(std::ranges::find(*muted, "-filter_complex") + 1);
  EXPECT_NE(graph.find("scale=320:180,setsar=1,crop=100:60:10:20,"), std::string::npos) << graph;
  EXPECT_NE(graph.find(";[1:a]aresample=48000,"), std::string::npos) << graph;

  // A range in a frame image whose image is missing.
  range.crop.reset();
  range.frame = RangeFrame{.image = "frames/missing.png", .screen = PxRect{0, 0, 160, 90}};
  const auto missing = segment_cut_args(segment, context);
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message, "ไม่พบภาพกรอบของช่วงที่ 1: /p/frames/missing.png (กดตัดต่อใหม่)");
}

}  // namespace
}  // namespace zorvik::render
