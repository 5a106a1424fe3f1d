/*
 * Runs the output arguments of a segment cut through the real ffmpeg and inspects the two files
 * they produce, a picture without sound and a WAV. The picture is probed, decoded and searched for
 * its encoder settings and box order, while the WAV's length is read from its own header. The
 * remaining tests need no ffmpeg: they check where the thread option stands, how numbers are read
 * from JSON text, and how matte progress is fitted into a larger bar.
 */
#include "render/segment_outputs.hpp"

#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

// The raw yuv420p frames that ffmpeg decodes from `input_args`.
std::string raw_pictures(std::vector<std::string> input_args) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  // `-nostdin` keeps ffmpeg from reading the test's input, and `-v error` keeps its log to errors.
  options.args = {"-v", "error", "-nostdin"};
  options.args.insert(options.args.end(), input_args.begin(), input_args.end());
  options.args.insert(options.args.end(),
                      {"-map", "0:v:0", "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
  // One 160x90 yuv420p frame is 21600 bytes, so the 30 frames compared below take 648000, well
  // under this 64 MiB limit.
  options.stdout_options = core::OutputOptions::captured(64 * 1024 * 1024);
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    throw std::runtime_error("decoding the picture failed");
  }
  return std::move(result->stdout_text);
}

// The sample frames of the "data" chunk of a 16-bit stereo WAV.
std::uint64_t wav_samples(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto data = bytes.find("data");
  // The chunk's name and its size field take eight bytes; a file that ends before them counts as
  // zero samples.
  if (data == std::string::npos || data + 8 > bytes.size()) {
    return 0;
  }
  std::uint32_t size = 0;
  // The size is stored lowest byte first, so the loop starts from the highest. Bytes 00 EE 02 00
  // give 192000, and at four bytes per stereo frame that is 48000 samples.
  for (int i = 3; i >= 0; --i) {
    size = size << 8 | static_cast<unsigned char>(bytes[data + 4 + static_cast<std::size_t>(i)]);
  }
  return size / 4;
}

class SegmentOutputFiles : public media::testing::MediaTest {};

TEST_F(SegmentOutputFiles, EachCutWritesItsExactPictureAndSoundInTheirFormats) {
  const std::string source = "testsrc2=size=160x90:rate=30:duration=2";
  struct Case {
    const char* name;
    RenderQuality quality;
    CutPicture picture;
    const char* profile;       // High is a ceiling: the fastest preset needs no more than Baseline
    const char* rate_control;  // as x264 writes its settings into the stream
  };
  // The lossless case also asks for draft quality but must come out with qp=0, so the kind of
  // picture overrides the quality's own rate.
  for (const Case& c : {
           Case{"final", RenderQuality::final, CutPicture::encoded, "High", "crf=18.0"},
           Case{"preview", RenderQuality::preview, CutPicture::encoded, "High", "crf=22.0"},
           Case{"draft", RenderQuality::draft, CutPicture::encoded, "Constrained Baseline",
                "crf=28.0"},
           Case{"lossless", RenderQuality::draft, CutPicture::lossless, "High 4:4:4 Predictive",
                "qp=0"},
       }) {
    SCOPED_TRACE(c.name);
    const auto picture = dir() / (std::string(c.name) + ".mp4");
    const auto sound = dir() / (std::string(c.name) + ".wav");
    std::vector<std::string> args = {
        "-f",
        "lavfi",
        "-i",
        source,
        "-f",
        "lavfi",
        "-i",
        "sine=frequency=440:sample_rate=44100",
        "-filter_complex",
        "[0:v]format=yuv420p[vp];[1:a]aresample=48000,aformat=channel_layouts=stereo,apad,"
        "atrim=end_sample=48000[a]"};
    // The source runs for two seconds and only 30 frames are asked for, so these arguments have to
    // end the picture at one second. The sound is already trimmed to the matching 48000 samples in
    // the filter.
    segment_output_args(args, 30, c.quality, picture, sound, 2, c.picture);
    media::testing::run_real_ffmpeg(args);

    const auto info = media::probe_media(picture, core::CancelFlag());
    ASSERT_TRUE(info) << info.error().message;
    EXPECT_EQ(info->video_codec, "h264");
    EXPECT_EQ(info->pix_fmt, "yuv420p");
    EXPECT_FALSE(info->has_audio);
    EXPECT_EQ(testing::decoded_frame_count(picture), 30u);
    EXPECT_EQ(testing::stream_profile(picture), c.profile);
    std::ifstream in(picture, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find(c.rate_control), std::string::npos);
    const auto boxes = testing::top_level_boxes(picture);
    const auto moov = std::ranges::find(boxes, "moov");
    const auto mdat = std::ranges::find(boxes, "mdat");
    ASSERT_NE(moov, boxes.end());
    // The index at the front for the join to copy; a lossless picture, read once, keeps it at
    // the end.
    EXPECT_EQ(moov < mdat, c.picture == CutPicture::encoded);
    // Compares decoded frames, not files: the cut must give back the very bytes of the generated
    // source, which an encoder with any loss would not.
    if (c.picture == CutPicture::lossless) {
      EXPECT_EQ(raw_pictures({"-i", picture.string()}),
                raw_pictures({"-f", "lavfi", "-i", source, "-frames:v", "30"}));
    }

    const auto heard = media::probe_media(sound, core::CancelFlag());
    ASSERT_TRUE(heard) << heard.error().message;
    EXPECT_FALSE(heard->has_video);
    EXPECT_EQ(heard->audio_codec, "pcm_s16le");
    EXPECT_EQ(heard->audio_sample_rate, 48000u);
    EXPECT_EQ(heard->audio_channels, 2u);
    EXPECT_EQ(wav_samples(sound), 48000u);
  }
}

TEST(SegmentOutputArgs, EncoderThreadsGoWithThePictureOutput) {
  std::vector<std::string> args;
  segment_output_args(args, 1, RenderQuality::final, "/v.mp4", "/s.wav", 3);
  const auto threads = std::ranges::find(args, "-threads");
  ASSERT_NE(threads, args.end());
  EXPECT_EQ(*(threads + 1), "3");
  // ffmpeg applies an option to the next output named after it, so the thread count must stand
  // before the picture's path to reach its encoder.
  EXPECT_LT(threads, std::ranges::find(args, "file:/v.mp4"));
}

// A value must be a JSON string that is a finite number from end to end, apart from surrounding
// spaces. A bare -23.5 is refused for its type, "0.12abc" for its tail, and a value that is not an
// object gives nothing instead of throwing.
TEST(JsonNumberText, OnlyFiniteNumbersWrittenAsText) {
  const auto value = nlohmann::json::parse(
      R"({"input_i": " -23.5 ", "input_tp": -23.5, "input_lra": "inf", "input_thresh": "nan",
          "target_offset": "0.12abc"})");
  EXPECT_EQ(json_number_text(value, "input_i"), "-23.5");
  EXPECT_EQ(json_number_text(value, "input_tp"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "input_lra"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "input_thresh"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "target_offset"), std::nullopt);
  EXPECT_EQ(json_number_text(value, "missing"), std::nullopt);
  EXPECT_EQ(json_number_text(nlohmann::json::array(), "input_i"), std::nullopt);
}

TEST(MatteProgress, SharesTheBarFromOffset) {
  // The sink captures this pointer by copy, so the list lives as long as either the test or the
  // sink holds it.
  auto events = std::make_shared<std::vector<core::ProgressEvent>>();
  auto sink = std::make_shared<const core::JobProgress::Sink>(
      [events](const core::ProgressEvent& event) { events->push_back(event); });
  // A fraction maps to base + span * fraction: 0.5 gives 10 + 20 * 0.5 = 20. 1.7 is held at 1 and
  // gives 30, so the matte never runs past its share. The reported phase and message are replaced
  // by "matte" and the fixed text.
  const auto report = matte_progress(core::JobProgress("job1", sink), {.base = 10, .span = 20},
                                     std::string("ตัดพื้นหลัง"));
  report("frames", 0.5, std::string("ignored"));
  report("frames", 1.7, std::nullopt);
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].phase, "matte");
  EXPECT_EQ((*events)[0].pct, 20);
  EXPECT_EQ((*events)[0].message, "ตัดพื้นหลัง");
  EXPECT_EQ((*events)[1].pct, 30);
}

}  // namespace
}  // namespace zorvik::render
