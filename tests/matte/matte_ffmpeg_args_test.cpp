// The decoder's and the encoder's command lines, checked for what ffmpeg needs of them rather
// than copied: the input through media's door, each input option before the "-i" it belongs to,
// the filters and encoder settings that make the frames and the file, and the output last.
#include "matte/matte_ffmpeg_args.hpp"

#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zorvik::matte {
namespace {

using Args = std::vector<std::string>;

// Where `value` stands in `args`; the test fails unless it stands there exactly once.
std::size_t position(const Args& args, const std::string& value) {
  const auto count = std::count(args.begin(), args.end(), value);
  EXPECT_EQ(count, 1) << value;
  return count == 1
             ? static_cast<std::size_t>(std::find(args.begin(), args.end(), value) - args.begin())
             : args.size();
}

// The argument after `flag`, which must stand once; empty when it does not.
std::string value_of(const Args& args, const std::string& flag) {
  const auto at = position(args, flag);
  return at + 1 < args.size() ? args[at + 1] : std::string();
}

bool has(const Args& args, const std::string& value) {
  return std::find(args.begin(), args.end(), value) != args.end();
}

// `run` stands in `args` as it is, its entries next to each other.
bool holds_run(const Args& args, const Args& run) {
  return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
}

// The options before the one "-i" (those of the input) and after its name (those of the output).
struct Sides {
  Args input;
  Args output;
};
Sides sides(const Args& args) {
  const auto at = position(args, "-i");
  if (at + 1 >= args.size())
    return {};
  return {Args(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(at)),
          Args(args.begin() + static_cast<std::ptrdiff_t>(at) + 2, args.end())};
}

const DecodeRequest kPlain{.source = "/v/clip.mp4",
                           .start = 0,
                           .duration = 5,
                           .fps = 30,
                           .hwaccel = std::nullopt,
                           .width = 1920,
                           .height = 1080,
                           .rotation = 0,
                           .hdr = false,
                           .format_name = "mov,mp4,m4a,3gp,3g2,mj2"};

TEST(MatteFfmpegArgsTest, DecoderReadsTheSourceRangeThroughTheMediaDoor) {
  const Args args = matte_decode_args(kPlain);
  // One input, the user's file read by the file protocol alone and a media demuxer: the door's
  // own arguments, and, should the door change, still a file: name and the file protocol.
  ASSERT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
  EXPECT_EQ(value_of(args, "-i"), "file:/v/clip.mp4");
  EXPECT_TRUE(holds_run(args, media::media_input(kPlain.source)));
  const auto [in, out] = sides(args);
  EXPECT_EQ(value_of(in, "-protocol_whitelist"), "file");
  EXPECT_EQ(value_of(in, "-format_whitelist"), std::string(media::kMediaDemuxers));
  // The range is read by seeking the input: both are options of the input.
  EXPECT_EQ(value_of(in, "-ss"), "0");
  EXPECT_EQ(value_of(in, "-t"), "5");
  EXPECT_FALSE(has(args, "-noautorotate"));
  EXPECT_FALSE(has(args, "-hwaccel"));
  // Quiet, never reading the terminal, the picture only.
  EXPECT_TRUE(has(in, "-nostdin"));
  EXPECT_EQ(value_of(in, "-loglevel"), "error");
  EXPECT_TRUE(has(out, "-an"));
  EXPECT_TRUE(has(out, "-sn"));
  EXPECT_EQ(value_of(out, "-vf"), "fps=30,scale=1920:1080:flags=bicubic,format=rgb24");
  // Packed RGB frames on standard output, the output named last.
  ASSERT_GE(out.size(), 5U);
  EXPECT_EQ(Args(out.end() - 5, out.end()),
            (Args{"-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"}));
}

TEST(MatteFfmpegArgsTest, DecoderTurnsAndToneMapsInTheFilterNotInTheDemuxer) {
  // A quarter turn with hardware decoding: ffmpeg must not turn the picture itself, the filter
  // scales before it turns, and the decoder's options stand before the input they decode.
  DecodeRequest turned = kPlain;
  turned.width = 1080;
  turned.height = 1920;
  turned.rotation = 90;
  turned.start = 12.5;
  turned.fps = 29.97;
  turned.hwaccel = media::HwAccel{"vaapi", "/dev/dri/renderD128"};
  const Args args = matte_decode_args(turned);
  const auto [in, out] = sides(args);
  EXPECT_EQ(value_of(in, "-hwaccel"), "vaapi");
  EXPECT_EQ(value_of(in, "-hwaccel_device"), "/dev/dri/renderD128");
  EXPECT_LT(position(in, "-hwaccel"), position(in, "-noautorotate"));
  EXPECT_LT(position(in, "-noautorotate"), position(in, "-ss"));
  EXPECT_EQ(value_of(in, "-ss"), "12.5");
  EXPECT_EQ(value_of(out, "-vf"),
            "fps=30000/1001,scale=1920:1080:flags=bicubic,transpose=cclock,format=rgb24");

  struct Case {
    std::uint32_t rotation;
    bool hdr;
    double start;
    const char* start_text;
    std::string filter;
  };
  const Case cases[] = {
      {270, false, 3, "3", "fps=25,scale=160:90:flags=bicubic,transpose=clock,format=rgb24"},
      {180, false, 0.25, "0.25", "fps=25,scale=160:90:flags=bicubic,hflip,vflip,format=rgb24"},
      // The tone map stands between the rate and the scale.
      {0, true, 1, "1",
       "fps=25,zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:"
       "desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p,scale=160:90:flags=bicubic,"
       "format=rgb24"},
  };
  for (const auto& item : cases) {
    DecodeRequest request = kPlain;
    request.fps = 25;
    request.start = item.start;
    request.width = item.rotation == 270 ? 90 : 160;
    request.height = item.rotation == 270 ? 160 : 90;
    request.rotation = item.rotation;
    request.hdr = item.hdr;
    const auto [case_in, case_out] = sides(matte_decode_args(request));
    EXPECT_EQ(value_of(case_out, "-vf"), item.filter) << item.rotation;
    EXPECT_EQ(value_of(case_in, "-ss"), item.start_text) << item.rotation;
    EXPECT_EQ(has(case_in, "-noautorotate"), item.rotation != 0) << item.rotation;
  }
}

TEST(MatteFfmpegArgsTest, EncoderWritesColourAndAlphaStreams) {
  const Args args = matte_encode_args(1080, 1920, 29.97, "/p/matte/k.part.mov");
  // The frames come on standard input, raw RGBA of the run's size and rate: all of that
  // describes the input, so it stands before its "-i", and the pipe is the only protocol.
  ASSERT_EQ(std::count(args.begin(), args.end(), "-i"), 1);
  EXPECT_EQ(value_of(args, "-i"), "pipe:0");
  const auto [in, out] = sides(args);
  EXPECT_EQ(value_of(in, "-protocol_whitelist"), "pipe");
  EXPECT_EQ(value_of(in, "-f"), "rawvideo");
  EXPECT_EQ(value_of(in, "-pix_fmt"), "rgba");
  EXPECT_EQ(value_of(in, "-s"), "1080x1920");
  EXPECT_EQ(value_of(in, "-framerate"), "30000/1001");
  EXPECT_TRUE(has(in, "-nostdin"));
  EXPECT_EQ(value_of(in, "-loglevel"), "error");
  // Over an earlier attempt's file.
  EXPECT_TRUE(has(in, "-y"));

  // Stream 0 the colour (limited range, BT.709, yuv420p), stream 1 the alpha as gray.
  EXPECT_EQ(value_of(out, "-filter_complex"), "[0:v]split=2[c][a];[c]" + media::bt709_yuv_filter() +
                                                  "[fg];[a]alphaextract,format=gray[al]");
  EXPECT_TRUE(holds_run(out, {"-map", "[fg]", "-map", "[al]"}));
  EXPECT_EQ(value_of(out, "-c:v"), "libx264");
  EXPECT_EQ(value_of(out, "-preset"), "veryfast");
  EXPECT_EQ(value_of(out, "-crf:v:0"), "16");
  EXPECT_EQ(value_of(out, "-crf:v:1"), "10");
  EXPECT_EQ(value_of(out, "-pix_fmt:v:0"), "yuv420p");
  EXPECT_EQ(value_of(out, "-pix_fmt:v:1"), "gray");
  for (const char* tag : {"-colorspace:v:0", "-color_primaries:v:0", "-color_trc:v:0"}) {
    EXPECT_EQ(value_of(out, tag), "bt709") << tag;
  }
  // The colour stream is limited range, the alpha's values are the alpha itself: full range.
  EXPECT_EQ(value_of(out, "-color_range:v:0"), "tv");
  EXPECT_EQ(value_of(out, "-color_range:v:1"), "pc");
  // The colour tags name the colour stream only: the alpha plane carries none.
  for (const char* tag : {"-colorspace:v:1", "-color_primaries:v:1", "-color_trc:v:1"}) {
    EXPECT_FALSE(has(args, tag)) << tag;
  }
  // A MOV with its index first, named last as a file: name.
  EXPECT_EQ(value_of(out, "-movflags"), "+faststart");
  ASSERT_GE(out.size(), 3U);
  EXPECT_EQ(Args(out.end() - 3, out.end()), (Args{"-f", "mov", "file:/p/matte/k.part.mov"}));
}

}  // namespace
}  // namespace zorvik::matte
