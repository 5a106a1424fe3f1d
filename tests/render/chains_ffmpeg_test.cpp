// The chains run through the real ffmpeg on small generated clips: each must parse, and give the
// frame size, frame count and sample count the render relies on.
#include "core/cancel.hpp"
#include "core/scoped_temp_folder.hpp"
#include "edl/grade.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/media_fixtures.hpp"
#include "media/motion_filter.hpp"
#include "media/probe.hpp"
#include "media/range_zoom.hpp"
#include "render/segment_chains.hpp"
#include "render/segment_outputs.hpp"
#include "render/stab_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::ffmpeg_file_arg;
using media::fit_video_chain;
using media::motion_filter;
using media::MotionParams;
using media::range_zoom_chain;
using media::testing::make_clip;
using media::testing::run_real_ffmpeg;

// The move over a segment of `frames` output frames; `still` for a single image.
MotionParams with_segment(MotionParams motion, std::uint32_t frames, bool still) {
  motion.frames = frames;
  motion.still = still;
  return motion;
}

class ChainsFfmpeg : public ::testing::Test {
 protected:
  void SetUp() override {
    media::testing::ClipOptions wide;
    wide.width = 320;  // 16:9
    wide.height = 180;
    wide.seconds = 1;
    wide.rate = 30;
    clip_ = make_clip(temp_.path() / "wide.mp4", wide);
  }

  // Runs `graph` over `input` (the clip when none) into an MP4 of at most 30 frames whose
  // video is the pad `pad`.
  media::MediaInfo render(const std::string& graph, const std::string& pad, const char* name,
                          const fs::path& input = {}) {
    const auto out = temp_.path() / name;
    run_real_ffmpeg({"-i", ffmpeg_file_arg(input.empty() ? clip_ : input), "-filter_complex", graph,
                     "-map", pad, "-frames:v", "30", "-an", "-c:v", "libx264", "-preset",
                     "ultrafast", ffmpeg_file_arg(out)});
    auto info = media::probe_media(out, core::CancelFlag());
    EXPECT_TRUE(info.has_value()) << info.error().message;
    return info ? *info : media::MediaInfo{};
  }

  // Frame `frame` of the clip through `graph` (ending in "[v]"), as a lossless picture.
  fs::path frame_of(const std::string& graph, int frame, const std::string& name) {
    const auto out = temp_.path() / (name + ".png");
    run_real_ffmpeg({"-i", ffmpeg_file_arg(clip_), "-filter_complex",
                     graph + ";[v]select=eq(n\\," + std::to_string(frame) + ")[pick]", "-map",
                     "[pick]", "-frames:v", "1", ffmpeg_file_arg(out)});
    return out;
  }

  // The PSNR of two pictures in dB (99 when they are equal).
  double psnr(const fs::path& a, const fs::path& b) {
    const auto stats = temp_.path() / "psnr.log";
    run_real_ffmpeg({"-i", ffmpeg_file_arg(a), "-i", ffmpeg_file_arg(b), "-filter_complex",
                     "[0:v][1:v]psnr=stats_file=" + stats.string(), "-f", "null", "-"});
    std::ifstream in(stats);
    std::stringstream text;
    text << in.rdbuf();
    const auto line = text.str();
    const auto at = line.find("psnr_avg:");
    if (at == std::string::npos) {
      ADD_FAILURE() << line;
      return 0;
    }
    const auto value = line.substr(at + 9, line.find(' ', at) - at - 9);
    return value == "inf" ? 99 : std::stod(value);
  }

  // The mean of the luma plane over every frame, as ffmpeg's signalstats measures it (YAVG).
  double mean_luma(const fs::path& file) {
    const auto log = temp_.path() / "yavg.log";
    run_real_ffmpeg({"-i", ffmpeg_file_arg(file), "-vf",
                     "signalstats,metadata=print:key=lavfi.signalstats.YAVG:file=" + log.string(),
                     "-f", "null", "-"});
    std::ifstream in(log);
    constexpr std::string_view kKey = "lavfi.signalstats.YAVG=";
    double sum = 0;
    int frames = 0;
    for (std::string line; std::getline(in, line);) {
      if (line.starts_with(kKey)) {
        sum += std::stod(line.substr(kKey.size()));
        ++frames;
      }
    }
    EXPECT_GT(frames, 0) << file;
    return frames > 0 ? sum / frames : 0;
  }

  zorvik::testing::ScopedTempFolder temp_;
  fs::path clip_;
};

TEST_F(ChainsFfmpeg, PortraitFromWideGivesTheExactFrameInEveryFitMode) {
  // 288×512 blurs its background at full radius; 108×192 and the smallest frame need the
  // smaller radius.
  for (const auto& [width, height] : {std::pair{288u, 512u}, {108u, 192u}, {16u, 16u}}) {
    for (const auto fit : {FitMode::crop_center, FitMode::fit, FitMode::blur_pad}) {
      const auto graph =
          fit_video_chain("[0:v]", "v", {.width = width, .height = height, .fps = 30}, fit);
      const auto info = render(graph, "[v]", "portrait.mp4");
      EXPECT_EQ(info.width, width) << word(fit);
      EXPECT_EQ(info.height, height) << word(fit);
      EXPECT_EQ(info.pix_fmt, "yuv420p") << word(fit);
    }
  }
}

TEST_F(ChainsFfmpeg, MotionAndKeyframedZoomChainsRun) {
  MotionParams motion;
  motion.kind = MotionKind::zoom_in;
  motion.zoom = 1.5;
  motion.focus = Focus{0.3, 0.6};
  motion.source_width = 320;
  motion.source_height = 180;
  auto info = render(motion_filter("[0:v]", "v", {.width = 108, .height = 192, .fps = 30},
                                   with_segment(motion, 30, false)),
                     "[v]", "motion.mp4");
  EXPECT_EQ(info.width, 108u);
  EXPECT_EQ(info.height, 192u);

  RangeZoom zoom;
  zoom.keys.resize(3);
  zoom.keys[0].t = 0;
  zoom.keys[0].z = 1;
  zoom.keys[1].t = 0.5;
  zoom.keys[1].z = 1.4;
  zoom.keys[1].x = 0.3;
  zoom.keys[2].t = 1;
  zoom.keys[2].z = 1.2;
  zoom.keys[2].linear = true;
  info = render(
      range_zoom_chain("[0:v]", {.width = 108, .height = 192, .fps = 30}, FitMode::blur_pad, zoom),
      "[v]", "zoom.mp4");
  EXPECT_EQ(info.width, 108u);
  EXPECT_EQ(info.height, 192u);
}

TEST_F(ChainsFfmpeg, StillImageMovesForItsFrames) {
  const auto still = temp_.path() / "still.png";
  run_real_ffmpeg(
      {"-f", "lavfi", "-i", "testsrc2=size=320x180", "-frames:v", "1", ffmpeg_file_arg(still)});
  MotionParams motion;
  motion.kind = MotionKind::zoom_in;
  const auto info = render(motion_filter("[0:v]", "v", {.width = 108, .height = 192, .fps = 30},
                                         with_segment(motion, 24, true)),
                           "[v]", "still.mp4", still);
  EXPECT_EQ(info.width, 108u);
  EXPECT_EQ(info.height, 192u);
  EXPECT_NEAR(info.duration, 24.0 / 30.0, 0.05);
}

// Every chain ends by tagging its picture BT.709, so the tags say nothing of tone mapping: the
// pictures do. PQ and HLG sources through the chain come out darker than the same sources
// through the chain without it (their code values merely relabelled).
TEST_F(ChainsFfmpeg, HdrSourceIsToneMapped) {
  for (const std::string transfer : {"smpte2084", "arib-std-b67"}) {
    const auto source = temp_.path() / ("hdr-" + transfer + ".mp4");
    run_real_ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25", "-t", "0.2", "-c:v",
                     "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-color_trc",
                     transfer, "-color_primaries", "bt2020", "-colorspace", "bt2020nc",
                     ffmpeg_file_arg(source)});
    const auto chain = [](bool hdr) {
      return motion_filter("[0:v]", "v", {.width = 108, .height = 192, .fps = 30, .hdr = hdr},
                           with_segment(MotionParams{}, 6, false));
    };
    const auto mapped = render(chain(true), "[v]", "mapped.mp4", source);
    EXPECT_EQ(mapped.width, 108u) << transfer;
    EXPECT_EQ(mapped.pix_fmt, "yuv420p") << transfer;
    EXPECT_FALSE(mapped.hdr) << transfer;
    const double mapped_luma = mean_luma(temp_.path() / "mapped.mp4");
    render(chain(false), "[v]", "plain.mp4", source);
    const double plain_luma = mean_luma(temp_.path() / "plain.mp4");
    EXPECT_LT(mapped_luma, plain_luma - 5) << transfer;
  }
}

// The track moves the crop window frame by frame: each frame of the chain is the source frame cut
// at that frame's offset (the zoom of 1.1 leaves a 290×162 window with 30×18 pixels of slack, and
// an offset d of the picture's side puts the window at d·side + slack/2).
TEST_F(ChainsFfmpeg, StabilisedSegmentCropsAndMoves) {
  StabData stab;
  stab.version = 1;
  stab.apply = true;
  stab.full = true;
  stab.zoom = 1.1;
  stab.fps = 30;
  for (int i = 0; i < 31; ++i) {
    stab.dx.push_back(0.02f * static_cast<float>(i % 3 - 1));
    stab.dy.push_back(-0.01f * static_cast<float>(i % 2));
  }
  const auto crop = stab_sendcmd_filter(stab, 320, 180, 0, 1, stab_cmd_path(temp_.path(), 0));
  ASSERT_TRUE(crop.has_value() && crop->has_value());
  EXPECT_EQ((*crop)->width, 290u);
  EXPECT_EQ((*crop)->height, 162u);
  const auto cut = [](int x, int y) {
    return "[0:v]crop=290:162:" + std::to_string(x) + ":" + std::to_string(y) + "[v]";
  };
  // Frame n takes dx[n] and dy[n]: x 9, 15, 21 for dx -0.02, 0, 0.02; y 9, 7 for dy 0, -0.01.
  const struct {
    int frame;
    int x;
    int y;
  } frames[] = {{0, 9, 9}, {1, 15, 7}, {2, 21, 9}, {3, 9, 7}, {17, 21, 7}};
  for (const auto& f : frames) {
    const auto name = std::to_string(f.frame);
    const auto stable = frame_of("[0:v]" + (*crop)->prefix + "null[v]", f.frame, "stable" + name);
    EXPECT_EQ(psnr(stable, frame_of(cut(f.x, f.y), f.frame, "cut" + name)), 99) << f.frame;
    // The centred window, where no track would put it, is another picture.
    EXPECT_LT(psnr(stable, frame_of(cut(15, 9), f.frame, "centre" + name)), 40) << f.frame;
  }

  MotionParams motion;
  motion.source_width = (*crop)->width;
  motion.source_height = (*crop)->height;
  motion.focus = Focus{0.5, 0.5};
  motion.zoom = 1.2;
  const auto info =
      render(motion_filter("[0:v]" + (*crop)->prefix, "v", {.width = 108, .height = 192, .fps = 30},
                           with_segment(motion, 30, false)),
             "[v]", "stable.mp4");
  EXPECT_EQ(info.width, 108u);
  EXPECT_EQ(info.height, 192u);
}

TEST_F(ChainsFfmpeg, GradesParse) {
  std::string grades;
  for (const auto* name :
       {"warm", "vivid", "subtle", "cinematic", "neutral_punch", "warm_cinematic"}) {
    grades += std::string(grades.empty() ? "" : ",") + std::string(*edl::grade_filter(name));
  }
  const auto info =
      render(fit_video_chain("[0:v]", "v", {.width = 160, .height = 96, .fps = 30, .extra = grades},
                             FitMode::crop_center),
             "[v]", "graded.mp4");
  EXPECT_EQ(info.width, 160u);
}

// Keys (0 s, 1×) and (1 s, 2×, straight) centred in the middle: the first frame shows the whole
// fitted picture, the frame at 1 s its middle half, enlarged.
TEST_F(ChainsFfmpeg, KeyframedZoomMovesFromWholeToHalf) {
  RangeZoom zoom;
  zoom.x = 0.5;
  zoom.y = 0.5;
  zoom.keys.resize(2);
  zoom.keys[0].z = 1;
  zoom.keys[1].t = 1;
  zoom.keys[1].z = 2;
  zoom.keys[1].linear = true;
  const auto fit = [](std::string_view pad) {
    return fit_video_chain("[0:v]", pad, {.width = 160, .height = 96, .fps = 30},
                           FitMode::crop_center);
  };
  const auto zoomed = range_zoom_chain("[0:v]", {.width = 160, .height = 96, .fps = 30},
                                       FitMode::crop_center, zoom);
  const auto halved = fit("f") + ";[f]crop=80:48:40:24,scale=160:96:flags=bicubic[v]";

  const auto zoomed_first = frame_of(zoomed, 0, "zoomed_first");
  const auto whole_first = frame_of(fit("v"), 0, "whole_first");
  const auto zoomed_last = frame_of(zoomed, 29, "zoomed_last");
  const auto whole_last = frame_of(fit("v"), 29, "whole_last");
  const auto halved_last = frame_of(halved, 29, "halved_last");

  EXPECT_GT(psnr(zoomed_first, whole_first), 35);
  const double to_half = psnr(zoomed_last, halved_last);
  const double to_whole = psnr(zoomed_last, whole_last);
  EXPECT_GT(to_half, to_whole + 5) << to_half << " " << to_whole;
}

TEST_F(ChainsFfmpeg, SegmentPassWritesExactFramesAndSamples) {
  // Two thirds of a second at 30 fps: 20 frames and 32000 samples; the picture is padded with
  // its last frame so it never ends early. The pad is cut at the frame count inside the graph:
  // an endless pad keeps ffmpeg 5.1 running forever once the graph has a second output, even
  // after "-frames:v" has closed the picture file.
  const std::string graph =
      fit_video_chain("[0:v:0]", "v", {.width = 108, .height = 192, .fps = 30},
                      FitMode::crop_center) +
      ";[v]tpad=stop_mode=clone:stop=-1,trim=end_frame=20[vp];" +
      segment_audio_chain("[0:a:0]", 32000, 30);
  std::vector<std::string> args = {"-i", ffmpeg_file_arg(clip_), "-filter_complex", graph};
  const auto video = temp_.path() / "seg_0001.mp4";
  const auto sound = temp_.path() / "seg_0001.wav";
  segment_output_args(args, 20, RenderQuality::draft, video, sound);
  run_real_ffmpeg(args);

  const auto picture = media::probe_media(video, core::CancelFlag());
  ASSERT_TRUE(picture.has_value()) << picture.error().message;
  EXPECT_EQ(picture->width, 108u);
  EXPECT_EQ(picture->height, 192u);
  EXPECT_FALSE(picture->has_audio);
  EXPECT_NEAR(picture->duration, 20.0 / 30.0, 0.02);
  // 16-bit stereo: four bytes a sample, after the 44- or 46-byte header ffmpeg writes.
  const auto wav_bytes = fs::file_size(sound);
  EXPECT_GE(wav_bytes, 32000u * 4 + 44);
  EXPECT_LE(wav_bytes, 32000u * 4 + 128);
}

}  // namespace
}  // namespace zorvik::render
