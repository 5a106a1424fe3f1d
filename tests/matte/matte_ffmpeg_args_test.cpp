// The decoder's and the encoder's command lines.
#include "matte/matte_ffmpeg_args.hpp"

#include "media/ffmpeg_input.hpp"

#include <gtest/gtest.h>

namespace zorvik::matte {
namespace {

using Args = std::vector<std::string>;

TEST(MatteFfmpegArgsTest, DecoderReadsTheRangeAsUprightFramesOfTheOutputSize) {
  const DecodeRequest plain{.source = "/v/clip.mp4",
                            .start = 0,
                            .duration = 5,
                            .fps = 30,
                            .hwaccel = std::nullopt,
                            .width = 1920,
                            .height = 1080,
                            .rotation = 0,
                            .hdr = false};
  EXPECT_EQ(matte_decode_args(plain), (Args{"-hide_banner",
                                            "-nostdin",
                                            "-y",
                                            "-loglevel",
                                            "error",
                                            "-ss",
                                            "0",
                                            "-t",
                                            "5",
                                            "-protocol_whitelist",
                                            "file",
                                            "-format_whitelist",
                                            std::string(media::kMediaDemuxers),
                                            "-i",
                                            "file:/v/clip.mp4",
                                            "-an",
                                            "-sn",
                                            "-vf",
                                            "fps=30,scale=1920:1080:flags=bicubic,format=rgb24",
                                            "-f",
                                            "rawvideo",
                                            "-pix_fmt",
                                            "rgb24",
                                            "pipe:1"}));

  // A quarter turn: scaled before it is turned, and ffmpeg does not turn it a second time; the
  // hardware decoder's options come first.
  DecodeRequest turned = plain;
  turned.width = 1080;
  turned.height = 1920;
  turned.rotation = 90;
  turned.start = 12.5;
  turned.fps = 29.97;
  turned.hwaccel = media::HwAccel{"vaapi", "/dev/dri/renderD128"};
  EXPECT_EQ(matte_decode_args(turned),
            (Args{"-hide_banner",
                  "-nostdin",
                  "-y",
                  "-loglevel",
                  "error",
                  "-hwaccel",
                  "vaapi",
                  "-hwaccel_device",
                  "/dev/dri/renderD128",
                  "-noautorotate",
                  "-ss",
                  "12.5",
                  "-t",
                  "5",
                  "-protocol_whitelist",
                  "file",
                  "-format_whitelist",
                  std::string(media::kMediaDemuxers),
                  "-i",
                  "file:/v/clip.mp4",
                  "-an",
                  "-sn",
                  "-vf",
                  "fps=30000/1001,scale=1920:1080:flags=bicubic,transpose=cclock,format=rgb24",
                  "-f",
                  "rawvideo",
                  "-pix_fmt",
                  "rgb24",
                  "pipe:1"}));

  struct Case {
    std::uint32_t rotation;
    bool hdr;
    std::string filter;
  };
  const Case cases[] = {
      {270, false, "fps=25,scale=160:90:flags=bicubic,transpose=clock,format=rgb24"},
      {180, false, "fps=25,scale=160:90:flags=bicubic,hflip,vflip,format=rgb24"},
      {0, true,
       "fps=25,zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:"
       "desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p,scale=160:90:flags=bicubic,"
       "format=rgb24"},
  };
  for (const auto& item : cases) {
    DecodeRequest request = plain;
    request.fps = 25;
    request.width = item.rotation == 270 ? 90 : 160;
    request.height = item.rotation == 270 ? 160 : 90;
    request.rotation = item.rotation;
    request.hdr = item.hdr;
    const Args args = matte_decode_args(request);
    EXPECT_EQ(args[args.size() - 6], item.filter);
    EXPECT_EQ(args[5] == "-noautorotate", item.rotation != 0);
  }
}

TEST(MatteFfmpegArgsTest, EncoderWritesColourAndAlphaStreams) {
  const Args args = matte_encode_args(1080, 1920, 29.97, "/p/matte/k.part.mov");
  EXPECT_EQ(args.size(), 46u);
  EXPECT_EQ(args,
            (Args{"-hide_banner",
                  "-nostdin",
                  "-y",
                  "-loglevel",
                  "error",
                  "-pix_fmt",
                  "rgba",
                  "-s",
                  "1080x1920",
                  "-framerate",
                  "30000/1001",
                  "-protocol_whitelist",
                  "pipe",
                  "-f",
                  "rawvideo",
                  "-i",
                  "pipe:0",
                  "-filter_complex",
                  "[0:v]split=2[c][a];[c]scale=out_color_matrix=bt709:out_range=tv,format=yuv420p["
                  "fg];[a]alphaextract,format=gray[al]",
                  "-map",
                  "[fg]",
                  "-map",
                  "[al]",
                  "-c:v",
                  "libx264",
                  "-preset",
                  "veryfast",
                  "-crf:v:0",
                  "16",
                  "-crf:v:1",
                  "10",
                  "-pix_fmt:v:0",
                  "yuv420p",
                  "-pix_fmt:v:1",
                  "gray",
                  "-colorspace:v:0",
                  "bt709",
                  "-color_primaries:v:0",
                  "bt709",
                  "-color_trc:v:0",
                  "bt709",
                  "-movflags",
                  "+faststart",
                  "-f",
                  "mov",
                  "file:/p/matte/k.part.mov"}));
}

}  // namespace
}  // namespace zorvik::matte
