// Proxy sizes, rates, the stored record and the ffmpeg command line of one encoding attempt.
#include "media/proxy_files.hpp"
#include "media/proxy_make.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

using Size = std::pair<std::uint32_t, std::uint32_t>;

// A side is never enlarged and ends even, with 2 as the smallest value. The short side is limited
// to 540 for the full tier and 360 for the quick one: 3840x2160 becomes 960x540 and 640x360. For
// 1441x1081 the long side works out at 719.8 and must come out as 720, so cutting down to an even
// number after scaling would fail. 333x201 is below both limits and only loses its odd pixels.
TEST(ProxyFilesTest, TargetSizesFollowTheShortSide) {
  struct Case {
    std::uint32_t width, height;
    Size full, quick;
  };
  for (const Case& c :
       {Case{3840, 2160, {960, 540}, {640, 360}}, Case{1080, 1920, {540, 960}, {360, 640}},
        Case{1280, 720, {960, 540}, {640, 360}}, Case{640, 360, {640, 360}, {640, 360}},
        Case{1, 1, {2, 2}, {2, 2}}, Case{0, 0, {2, 2}, {2, 2}},
        Case{1441, 1081, {720, 540}, {480, 360}}, Case{333, 201, {332, 200}, {332, 200}}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    EXPECT_EQ(proxy_target_size(ProxyTier::full, c.width, c.height), c.full);
    EXPECT_EQ(proxy_target_size(ProxyTier::quick, c.width, c.height), c.quick);
  }
}

// The full tier is capped at 30 frames a second and the quick one at 15, while a slower source
// such as 24 keeps its rate. A rate of 0 or NaN falls back to the cap of the tier.
TEST(ProxyFilesTest, FrameRateAndKeyFrameInterval) {
  EXPECT_EQ(proxy_fps(ProxyTier::full, 59.94), 30);
  EXPECT_EQ(proxy_fps(ProxyTier::quick, 59.94), 15);
  EXPECT_EQ(proxy_fps(ProxyTier::full, 24), 24);
  EXPECT_EQ(proxy_fps(ProxyTier::full, 0), 30);
  EXPECT_EQ(proxy_fps(ProxyTier::quick, std::nan("")), 15);
  // The interval is half a second of frames, rounded and at least 1: 15 / 2 = 7.5 gives 8, and 0.5
  // / 2 = 0.25 gives 1.
  EXPECT_EQ(proxy_gop(30), 15u);
  EXPECT_EQ(proxy_gop(15), 8u);
  EXPECT_EQ(proxy_gop(24), 12u);
  EXPECT_EQ(proxy_gop(0.5), 1u);
  EXPECT_EQ(hw_download_format("yuvj420p"), "nv12");
  EXPECT_EQ(hw_download_format("yuv420p10le"), "p010le");
  // An unset result means there is no known download format, which is also the answer when the
  // pixel format itself is unknown.
  EXPECT_EQ(hw_download_format("yuv444p"), std::nullopt);
  EXPECT_EQ(hw_download_format(std::nullopt), std::nullopt);
}

TEST(ProxyFilesTest, RecordIsWrittenInOrderAndReadInBothForms) {
  // The values are matched to the fields by position, so reordering the fields of ProxyMeta
  // changes what this record means.
  ProxyMeta meta{
      2, "0123456789abcdef0123456789abcdef", 960, 540, 30, std::nullopt, 1.5, 1234, 1000, 2000};
  const std::string text = proxy_meta_text(meta);
  // Offset 4 is the opening brace, a line break and two spaces of indentation, so this fixes both
  // the layout and the first key.
  EXPECT_EQ(text.find("\"profile\""), 4u) << text;
  // An unset accelerator is written as null. Were it left out, find would return npos, the largest
  // value, and the comparison would fail.
  EXPECT_LT(text.find("\"hwaccel\": null"), text.find("\"elapsedSec\""));
  EXPECT_EQ(parse_proxy_meta(text), meta);

  // The array form, `usedAt` optional at its end; `hwaccel` may be absent in the object form.
  auto array_meta = parse_proxy_meta(R"([1,"k",640,360,15,"vaapi",0.5,9,7])");
  ASSERT_TRUE(array_meta);
  // An older profile number still parses. Rejecting it is left to proxy_if_current.
  EXPECT_EQ(array_meta->profile, 1u);
  EXPECT_EQ(array_meta->hwaccel, "vaapi");
  EXPECT_EQ(array_meta->used_at, 0u);
  const auto without_used = parse_proxy_meta(
      R"({"profile":2,"key":"k","width":2,"height":2,"fps":30,"elapsedSec":0,"size":1,"createdAt":5,"extra":1})");
  ASSERT_TRUE(without_used);
  EXPECT_EQ(without_used->used_at, 0u);
  EXPECT_EQ(without_used->hwaccel, std::nullopt);

  // In turn: a missing size, a negative width, an array of eight elements where nine are needed,
  // text that is no JSON, and JSON of the wrong kind. Each must give an empty result.
  for (
      const char* bad :
      {R"({"profile":2,"key":"k","width":2,"height":2,"fps":30,"elapsedSec":0,"createdAt":5})",
       R"({"profile":2,"key":"k","width":-2,"height":2,"fps":30,"elapsedSec":0,"size":1,"createdAt":5})",
       R"([1,"k",640,360,15,null,0.5,9])", "not json", "7"}) {
    EXPECT_EQ(parse_proxy_meta(bad), std::nullopt) << bad;
  }
}

// Width and height are the size as shown. A quarter turn swaps them for the coded size, so
// 1080x1920 with rotation 90 is stored as 1920x1080, while 180 swaps nothing.
MediaInfo video_info(std::uint32_t width, std::uint32_t height, std::uint32_t rotation = 0) {
  MediaInfo info;
  info.path = "/media/clip.mp4";
  info.duration = 10;
  info.width = width;
  info.height = height;
  info.coded_width = rotation % 180 == 0 ? width : height;
  info.coded_height = rotation % 180 == 0 ? height : width;
  info.rotation = rotation;
  info.fps = 30;
  info.has_video = true;
  info.video_codec = "hevc";
  info.pix_fmt = "yuv420p";
  return info;
}

TEST(ProxyFilesTest, FilterChainScalesInStoredOrientationThenTurns) {
  // The rate filter comes first, so dropped frames are neither downloaded from the GPU nor scaled.
  // Deleting the display matrix keeps a player from turning the upright picture again.
  EXPECT_EQ(proxy_filter_chain(video_info(3840, 2160), ProxyTier::full, true, false),
            "fps=30,hwdownload,format=nv12,scale=960:540:flags=bilinear,"
            "sidedata=mode=delete:type=DISPLAYMATRIX,setsar=1,format=yuv420p");
  // Stored 1920×1080 with a quarter turn: scaled as stored, turned after.
  EXPECT_EQ(proxy_filter_chain(video_info(1080, 1920, 90), ProxyTier::quick, false, false),
            "fps=15,scale=640:360:flags=bilinear,transpose=cclock,"
            "sidedata=mode=delete:type=DISPLAYMATRIX,setsar=1,format=yuv420p");
  EXPECT_EQ(proxy_filter_chain(video_info(1920, 1080, 180), ProxyTier::full, false, false),
            "fps=30,scale=960:540:flags=bilinear,hflip,vflip,"
            "sidedata=mode=delete:type=DISPLAYMATRIX,setsar=1,format=yuv420p");
  auto hdr = video_info(3840, 2160);
  hdr.pix_fmt = "yuv420p10le";
  // Ten-bit frames need p010le for the download. The last argument adds the tone conversion, which
  // starts after scaling and so works on the smaller picture.
  const auto chain = proxy_filter_chain(hdr, ProxyTier::full, true, true);
  EXPECT_NE(chain.find("hwdownload,format=p010le,scale=960:540:flags=bilinear,zscale=t=linear"),
            std::string::npos)
      << chain;
}

TEST(ProxyFilesTest, ArgumentsOfHardwareSoftwareAndStillAttempts) {
  const HwAccel vaapi{"vaapi", "/dev/dri/renderD128"};
  const auto info = video_info(3840, 2160);
  const auto gpu = proxy_encode_args("/m/clip.mp4", info, ProxyTier::full, {vaapi, true}, false,
                                     "/m/proxy.part.mp4");
  // Gives the index of the first match, or args.size() when there is none. Below, equality with
  // the size therefore means that an option is absent.
  const auto at = [](const std::vector<std::string>& args, std::string_view value) {
    return std::find(args.begin(), args.end(), value) - args.begin();
  };
  // ffmpeg applies input options to the next -i, so these must precede it. Automatic rotation is
  // off because the filter chain does the turning, and both together would turn the picture twice.
  EXPECT_LT(at(gpu, "-hwaccel_output_format"), at(gpu, "-noautorotate"));
  EXPECT_LT(at(gpu, "-noautorotate"), at(gpu, "-i"));
  EXPECT_EQ(gpu[at(gpu, "-i") + 1], "file:/m/clip.mp4");
  EXPECT_EQ(gpu[at(gpu, "-g") + 1], "15");
  EXPECT_EQ(gpu[at(gpu, "-preset") + 1], "veryfast");
  EXPECT_EQ(gpu.back(), "file:/m/proxy.part.mp4");

  // With false, the accelerator still decodes but no GPU output format is requested, so the filter
  // chain must not contain a download step.
  const auto decoded = proxy_encode_args("/m/clip.mp4", info, ProxyTier::quick, {vaapi, false},
                                         false, "/m/proxy360.part.mp4");
  EXPECT_EQ(at(decoded, "-hwaccel_output_format"), static_cast<long>(decoded.size()));
  EXPECT_LT(at(decoded, "-hwaccel"), static_cast<long>(decoded.size()));
  EXPECT_EQ(decoded[at(decoded, "-vf") + 1].find("hwdownload"), std::string::npos);
  EXPECT_EQ(decoded[at(decoded, "-crf") + 1], "28");
  EXPECT_EQ(decoded[at(decoded, "-b:a") + 1], "96k");

  auto still = video_info(640, 480);
  still.duration = 5;
  const auto image = proxy_encode_args("/m/photo.JPG", still, ProxyTier::full, {}, false, "/p");
  EXPECT_EQ(at(image, "-hwaccel"), static_cast<long>(image.size()));
  const auto loop = at(image, "-loop");
  // This also guards the copy below, which reads six elements from the position of -loop. The -t
  // value is what ends an input that would otherwise repeat forever.
  ASSERT_LT(loop, at(image, "-i"));
  EXPECT_EQ(std::vector<std::string>(image.begin() + loop, image.begin() + loop + 6),
            (std::vector<std::string>{"-loop", "1", "-framerate", "30", "-t", "5.000"}));
}

TEST(ProxyFilesTest, LimitsAndTheirMinutes) {
  // Ten seconds of media add 40 seconds to the floor of 120. NaN and negative durations get the
  // floor, and huge ones stop at six hours.
  EXPECT_EQ(proxy_limits(10).total, std::chrono::seconds(160));
  EXPECT_EQ(proxy_limits(std::nan("")).total, std::chrono::seconds(120));
  EXPECT_EQ(proxy_limits(-5).total, std::chrono::seconds(120));
  EXPECT_EQ(proxy_limits(1e9).total, std::chrono::seconds(21600));
  // 160 seconds are about 2.7 minutes and are reported as 3.
  EXPECT_EQ(proxy_total_timeout_error(std::chrono::seconds(160)).message,
            "ทำไฟล์ตัวอย่างนานเกิน 3 นาที จึงหยุดไว้ ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน");
  const auto stalled = proxy_no_progress_error(std::chrono::seconds(120));
  EXPECT_STREQ(stalled.code, "timeout");
  EXPECT_EQ(stalled.message,
            "อ่านไฟล์ต้นฉบับไม่คืบหน้าเลย 2 นาที (ไดรฟ์เครือข่ายหลุด?) จึงหยุดไว้ "
            "ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน");
}

}  // namespace
}  // namespace zorvik::media
