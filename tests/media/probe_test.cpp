/*
 * Checks the media description along two routes. The ProbeMediaTest cases put generated clips, or
 * a scripted ffprobe, through probe_media and look at the resulting fields, the process arguments
 * and the error codes and messages. The plain tests after them hand JSON text or single values
 * straight to the parser and its small readers, which reaches fallbacks and malformed values that
 * ordinary clips would not show. The last two tests write a MediaInfo as a record and read it
 * back. Fixture tests share a folder and the fake() runner, so a behaviour set on it stays in
 * force for later probes in the same test.
 */
#include "media/probe.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/ffprobe_json.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <limits>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FakeBehaviour;
using testing::MediaTest;

// cancel_ is never set by these tests, so probe() always runs uncancelled. The cancellation case
// calls probe_media itself with a flag of its own.
class ProbeMediaTest : public MediaTest {
 protected:
  core::Result<MediaInfo> probe(const fs::path& path) { return probe_media(path, cancel_); }
  core::CancelFlag cancel_;
};

TEST_F(ProbeMediaTest, DescribesAnOrdinaryClip) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1.0});
  const auto info = probe(clip);
  ASSERT_TRUE(info) << info.error().message;
  EXPECT_EQ(info->path, clip.string());
  // The length gets a tolerance because encoded audio comes in whole frames and need not end
  // exactly at 1 s.
  EXPECT_NEAR(info->duration, 1.0, 0.1);
  EXPECT_EQ(info->width, 160u);
  EXPECT_EQ(info->height, 90u);
  EXPECT_EQ(info->coded_width, 160u);
  EXPECT_EQ(info->coded_height, 90u);
  // The extra parentheses keep the commas of the array type and its braces from splitting the
  // macro's arguments.
  EXPECT_EQ(info->sar, (std::array<std::uint32_t, 2>{1, 1}));
  EXPECT_EQ(info->rotation, 0u);
  EXPECT_EQ(info->orientation, Orientation::landscape);
  EXPECT_EQ(info->fps, 25.0);
  EXPECT_TRUE(info->has_video);
  EXPECT_TRUE(info->has_audio);
  EXPECT_EQ(info->video_codec, "h264");
  EXPECT_EQ(info->audio_codec, "aac");
  EXPECT_EQ(info->pix_fmt, "yuv420p");
  EXPECT_FALSE(info->hdr);
  EXPECT_EQ(info->audio_sample_rate, 48000u);
  EXPECT_EQ(info->audio_channels, 1u);
  EXPECT_EQ(info->format_name, "mov,mp4,m4a,3gp,3g2,mj2");
  EXPECT_EQ(info->size, fs::file_size(clip));
  EXPECT_TRUE(info->bit_rate);

  // ffprobe got the file through the door ("file:" and its absolute path, the file protocol and
  // the media demuxers only), and asked only for format and streams.
  const auto runs = fake().runs_of("ffprobe");
  // This must stop the test on failure, since runs[0] is read below. A count of one also shows
  // that format and streams come from a single ffprobe run.
  ASSERT_EQ(runs.size(), 1u);
  // The whole vector is compared, so order counts as well: the input arguments sit between the
  // output format and the two show options.
  auto expected = std::vector<std::string>{"-v", "error", "-print_format", "json"};
  const auto door = media_input(clip);
  expected.insert(expected.end(), door.begin(), door.end());
  expected.insert(expected.end(), {"-show_format", "-show_streams"});
  EXPECT_EQ(runs[0].args, expected);
  EXPECT_EQ(door.back(), "file:" + clip.string());
}

// Separates the displayed size from the stored one. A quarter turn swaps the sides, so 192x108 at
// 270 degrees is shown as 108x192, while 180 degrees leaves them alone. A 4:3 sample aspect ratio
// stretches the width: 1440 * 4 / 3 = 1920, with the height still 1080. The coded size stays as
// stored in each case.
TEST_F(ProbeMediaTest, ReportsDisplayGeometryOfRealMedia) {
  const struct {
    fs::path file;
    std::uint32_t width, height, coded_width, coded_height, rotation;
    Orientation orientation;
    std::array<std::uint32_t, 2> sar;
  } cases[] = {
      // An upright phone video: stored landscape, displayed portrait.
      {testing::make_rotated_clip(dir() / "phone.mp4", 192, 108, 270),
       108,
       192,
       192,
       108,
       270,
       Orientation::portrait,
       {1, 1}},
      {testing::make_rotated_clip(dir() / "upside.mp4", 192, 108, 180),
       192,
       108,
       192,
       108,
       180,
       Orientation::landscape,
       {1, 1}},
      {testing::make_anamorphic_clip(dir() / "hdv.mp4"),
       1920,
       1080,
       1440,
       1080,
       0,
       Orientation::landscape,
       {4, 3}},
  };
  for (const auto& item : cases) {
    const auto info = probe(item.file);
    ASSERT_TRUE(info) << item.file << ": " << info.error().message;
    EXPECT_EQ(info->width, item.width) << item.file;
    EXPECT_EQ(info->height, item.height) << item.file;
    EXPECT_EQ(info->coded_width, item.coded_width) << item.file;
    EXPECT_EQ(info->coded_height, item.coded_height) << item.file;
    EXPECT_EQ(info->rotation, item.rotation) << item.file;
    EXPECT_EQ(info->orientation, item.orientation) << item.file;
    EXPECT_EQ(info->sar, item.sar) << item.file;
  }
}

TEST_F(ProbeMediaTest, TellsAudioFilesCoverArtAndHdr) {
  const auto mp3 = probe(testing::make_mp3_with_cover(dir() / "song.mp3"));
  ASSERT_TRUE(mp3) << mp3.error().message;
  EXPECT_FALSE(mp3->has_video);  // the cover is an attached picture, not video
  EXPECT_TRUE(mp3->has_audio);
  EXPECT_EQ(mp3->width, 0u);
  EXPECT_EQ(mp3->height, 0u);
  // Without video the size stays 0x0, and the orientation reported for it is square.
  EXPECT_EQ(mp3->orientation, Orientation::square);
  EXPECT_FALSE(mp3->video_codec);
  EXPECT_EQ(mp3->audio_codec, "mp3");
  EXPECT_EQ(mp3->fps, 0.0);

  const auto wav = probe(testing::make_wav(dir() / "voice.wav", 0.5, 16000, 1));
  ASSERT_TRUE(wav) << wav.error().message;
  EXPECT_EQ(wav->audio_codec, "pcm_s16le");
  EXPECT_EQ(wav->audio_sample_rate, 16000u);
  // Uncompressed samples have no codec frames to fill up, so the tolerance is ten times tighter
  // than for the MP4 clip.
  EXPECT_NEAR(wav->duration, 0.5, 0.01);

  const auto hdr = probe(testing::make_hdr_clip(dir() / "hdr.mp4"));
  ASSERT_TRUE(hdr) << hdr.error().message;
  // The PQ transfer curve comes out together with the hdr mark; the ordinary clip above reports
  // hdr as false.
  EXPECT_EQ(hdr->color_transfer, "smpte2084");
  EXPECT_TRUE(hdr->hdr);
}

// Restores the working folder at the end of the test.
class ScopedWorkingFolder {
 public:
  // The member initialiser runs before the body, so the old folder is saved before the switch. The
  // working folder belongs to the whole process; restoring it in the destructor also covers a test
  // that leaves early through an ASSERT.
  explicit ScopedWorkingFolder(const fs::path& folder) : previous_(fs::current_path()) {
    fs::current_path(folder);
  }
  ~ScopedWorkingFolder() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

TEST_F(ProbeMediaTest, NamesThatLookLikeProtocolsOrHoldBackslashesAreFiles) {
  testing::make_clip(dir() / "concat:a.mp4", {.audio = false});
  testing::make_clip(dir() / "back\\slash 'q'.mp4", {.audio = false});
  // The names have to be probed as relative ones. With the folder in front, "concat:" would no
  // longer stand at the start, where ffmpeg reads it as its concat protocol. The object must live
  // until the loop ends.
  const ScopedWorkingFolder inside(dir());
  for (const std::string name : {"concat:a.mp4", "back\\slash 'q'.mp4"}) {
    const auto info = probe(name);
    ASSERT_TRUE(info) << name << ": " << info.error().message;
    // The description keeps the name as the caller gave it, although ffprobe was handed the
    // absolute path.
    EXPECT_EQ(info->path, name);
    EXPECT_EQ(info->width, 160u);
  }
}

TEST_F(ProbeMediaTest, AFolderOrAMissingFileIsNotFoundWithoutRunningFfprobe) {
  // The folder is named like a video, so its name alone cannot give it away.
  fs::create_directories(dir() / "folder.mp4");
  for (const auto& path : {dir() / "folder.mp4", dir() / "absent.mp4"}) {
    const auto info = probe(path);
    ASSERT_FALSE(info);
    EXPECT_STREQ(info.error().code, "not_found");
    EXPECT_EQ(info.error().message, "ไม่พบไฟล์ " + path.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
    EXPECT_FALSE(info.error().detail);
  }
  // No clip is made in this test, so any entry in the log would come from the probes themselves.
  EXPECT_TRUE(fake().runs().empty());
}

TEST_F(ProbeMediaTest, AFileFfprobeRejectsIsProbeFailedWithTheCause) {
  // Both files hold the same text and differ only in extension. That is enough to change the
  // reason and the Thai cause, while the detail has to contain ffprobe's "Invalid data found" for
  // both.
  const struct {
    const char* name;
    const char* reason;
    const char* cause;
  } cases[] = {
      {"notes.txt", "invalid_data", "ไฟล์นี้ไม่ใช่วิดีโอ/เสียง หรือเสียจนอ่านไม่ได้"},
      // The MP4 reader complains first that the index is missing.
      {"notes.mp4", "truncated", "ไฟล์วิดีโอไม่สมบูรณ์ (อัดไม่จบ หรือคัดลอกมาไม่ครบ)"},
  };
  for (const auto& item : cases) {
    const auto text = dir() / item.name;
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the probe opens it.
    std::ofstream(text) << "these are notes, not video\n";
    const auto info = probe(text);
    ASSERT_FALSE(info);
    EXPECT_STREQ(info.error().code, "probe_failed");
    EXPECT_EQ(info.error().message, "อ่านไฟล์ " + text.string() + " ไม่ได้: " + item.cause);
    EXPECT_STREQ(info.error().reason, item.reason);
    EXPECT_NE(info.error().detail.value_or("").find("Invalid data found"), std::string::npos);
  }
}

TEST_F(ProbeMediaTest, UnusableFfprobeOutputIsProbeFailed) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.audio = false});
  // One general message serves all the cases below, since ffprobe itself reported no cause. What
  // went wrong in particular is told only by the detail.
  const std::string plain = "อ่านข้อมูลไฟล์ " + clip.string() + " ไม่ได้ ไฟล์อาจเสียหรือไม่ใช่วิดีโอ/เสียง";
  // Output past 8 MiB is cut; a cut description is never read.
  const std::string huge =
      R"({"streams":[],"format":{"filename":")" + std::string(9 * 1024 * 1024, 'x') + "\"}}";
  // huge is well-formed JSON, so it is its 9 MiB that gets it refused and not its syntax. The case
  // with a "data" stream parses too, but has nothing to play or show.
  const struct {
    std::string output;
    std::string detail_prefix;
  } cases[] = {
      {"", "ffprobe json: "},
      {"{\"streams\":", "ffprobe json: "},
      {R"({"streams":[{"codec_type":"data"}],"format":{}})", "no audio or video stream"},
      {huge, "ffprobe json: the output is larger than 8 MiB"},
  };
  for (const auto& item : cases) {
    // Each round replaces the previous behaviour. The clip is a real file, so the probe gets past
    // the not_found check and reaches the printed output.
    fake().behave("ffprobe", FakeBehaviour::printing(item.output));
    const auto info = probe(clip);
    ASSERT_FALSE(info);
    EXPECT_STREQ(info.error().code, "probe_failed");
    EXPECT_EQ(info.error().message, plain);
    EXPECT_TRUE(info.error().detail.value_or("").starts_with(item.detail_prefix))
        << info.error().detail.value_or("");
  }
}

TEST_F(ProbeMediaTest, AFailingFfprobeIsProbeFailedAndACancelledOneCancelled) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.audio = false});
  // The words "Permission denied" lead to the reason "permission", and the detail carries the text
  // without its final newline.
  fake().behave("ffprobe", FakeBehaviour::failing(1, "clip.mp4: Permission denied\n"));
  const auto denied = probe(clip);
  ASSERT_FALSE(denied);
  EXPECT_STREQ(denied.error().code, "probe_failed");
  EXPECT_STREQ(denied.error().reason, "permission");
  EXPECT_EQ(denied.error().detail, "clip.mp4: Permission denied");

  core::CancelSource source;
  // The flag is set before the call, while ffprobe is still scripted to fail. Getting "cancelled"
  // shows that cancellation takes precedence over probe_failed.
  source.set();
  const auto cancelled = probe_media(clip, source.flag());
  ASSERT_FALSE(cancelled);
  EXPECT_STREQ(cancelled.error().code, "cancelled");
}

// ffprobe's JSON as ffprobe writes it, reduced to the parts under test.
json video_stream(json extra = json::object()) {
  json stream = {{"codec_type", "video"},
                 {"codec_name", "h264"},
                 {"width", 1920},
                 {"height", 1080},
                 {"avg_frame_rate", "25/1"}};
  // update() overwrites keys that exist and adds the others: {"width", 1440} replaces 1920 and
  // leaves the height. A nested object is replaced whole, not merged.
  stream.update(extra);
  return stream;
}

// Parses a description that is expected to be readable. ASSERT cannot be used in a function that
// returns a value, so a failure is recorded here and an empty MediaInfo goes back, which lets the
// caller's checks run without touching a missing value. file_size stands for the size on disk,
// which matters when the format object names none.
MediaInfo parsed(const json& root, std::uint64_t file_size = 1234) {
  auto info = parse_ffprobe_json("/v/x.mp4", root.dump(), file_size);
  EXPECT_TRUE(info) << info.error();
  return info.value_or(MediaInfo{});
}

TEST(ParseFfprobeJson, SnapsRotationsFromSideDataOrTheOldTag) {
  // The two sources turn in opposite directions: side data of -90 becomes 270, and so does an old
  // tag of "90". Angles snap to quarter turns, so 44 falls to 0 and 45 goes up to 90. The width
  // shows whether the sides were swapped: 1080 after a quarter turn, 1920 otherwise.
  const struct {
    json stream;
    std::uint32_t rotation;
    std::uint32_t width;
  } cases[] = {
      {video_stream(
           {{"side_data_list", {{{"side_data_type", "Display Matrix"}, {"rotation", -90}}}}}),
       270, 1080},
      {video_stream({{"tags", {{"rotate", "90"}}}}), 270, 1080},
      {video_stream({{"tags", {{"rotate", "180"}}}}), 180, 1920},
      {video_stream({{"side_data_list", {{{"rotation", 44}}}}}), 0, 1920},
      {video_stream({{"side_data_list", {{{"rotation", 45}}}}}), 90, 1080},
      // The first entry with a readable rotation counts; the tag only without one.
      {video_stream({{"side_data_list", {{{"other", 1}}, {{"rotation", "-90"}}}},
                     {"tags", {{"rotate", "180"}}}}),
       270, 1080},
  };
  for (const auto& item : cases) {
    const auto info = parsed({{"streams", {item.stream}}, {"format", json::object()}});
    EXPECT_EQ(info.rotation, item.rotation) << item.stream;
    EXPECT_EQ(info.width, item.width) << item.stream;
  }
}

TEST(ParseFfprobeJson, AppliesOnlyPlausibleSampleAspectRatios) {
  // An accepted ratio is reduced and scales the stored width of 1440: 4:3 gives 1920 and 3:4 gives
  // 1080. Both ':' and '/' separate the terms, and spaces are ignored. A ratio that is unreadable,
  // zero, very near to square (101:100) or extreme (200:1) counts as 1:1 and leaves 1440.
  const struct {
    json sar;
    std::array<std::uint32_t, 2> reduced;
    std::uint32_t width;
  } cases[] = {
      {"4:3", {4, 3}, 1920},   {"8/6", {4, 3}, 1920}, {" 4 : 3 ", {4, 3}, 1920},
      {"0:1", {1, 1}, 1440},   {"N/A", {1, 1}, 1440}, {"101:100", {1, 1}, 1440},
      {"200:1", {1, 1}, 1440}, {"1:1", {1, 1}, 1440}, {nullptr, {1, 1}, 1440},
      {"3:4", {3, 4}, 1080},
  };
  for (const auto& item : cases) {
    json stream = video_stream({{"width", 1440}});
    // The null case leaves the key out altogether, instead of storing a JSON null under it.
    if (!item.sar.is_null()) {
      stream["sample_aspect_ratio"] = item.sar;
    }
    // The root has no format object here, so streams alone must be enough for the parser.
    const auto info = parsed({{"streams", {stream}}});
    EXPECT_EQ(info.sar, item.reduced) << item.sar;
    EXPECT_EQ(info.width, item.width) << item.sar;
    EXPECT_EQ(info.coded_width, 1440u) << item.sar;
  }
}

TEST(ParseFfprobeJson, ReadsFrameRateDurationAndSizeFromTheirFallbacks) {
  auto info = parsed(
      {{"streams",
        {video_stream(
             {{"avg_frame_rate", "0/0"}, {"r_frame_rate", "30000/1001"}, {"duration", "12.48"}}),
         {{"codec_type", "audio"},
          {"duration", 12.5},
          {"sample_rate", " 48000 "},
          {"channels", 2}}}},
       {"format", {{"duration", "0.000000"}, {"bit_rate", "N/A"}}}},
      777);
  // The average rate 0/0 is unusable, so 30000/1001 = 29.97003 is taken and rounded to two
  // decimals. The format's duration of zero does not count either; the result is the audio's 12.5,
  // the longer of the two streams. The size falls back to the 777 passed in, and "N/A" leaves the
  // bit rate empty.
  EXPECT_EQ(info.fps, 29.97);
  EXPECT_EQ(info.duration, 12.5);
  EXPECT_EQ(info.size, 777u);
  EXPECT_FALSE(info.bit_rate);
  EXPECT_EQ(info.audio_sample_rate, 48000u);
  EXPECT_EQ(info.audio_channels, 2u);

  info = parsed({{"streams", {video_stream({{"avg_frame_rate", "25"}})}},
                 {"format", {{"duration", "3.5"}, {"size", "99"}, {"bit_rate", 800}}}});
  // Usable format values win over the fallbacks: size is the "99" from the text and not the 1234
  // that parsed() passes by default. Numbers may come as strings or as JSON numbers, and a rate
  // may lack its denominator.
  EXPECT_EQ(info.fps, 25.0);
  EXPECT_EQ(info.duration, 3.5);
  EXPECT_EQ(info.size, 99u);
  EXPECT_EQ(info.bit_rate, 800u);
}

TEST(ParseFfprobeJson, SkipsAttachedPicturesOnlyWhenMarkedWithTheInteger1) {
  const json cover = {{"codec_type", "video"},
                      {"codec_name", "png"},
                      {"width", 64},
                      {"height", 64},
                      {"disposition", {{"attached_pic", 1}}}};
  const json audio = {{"codec_type", "audio"}, {"codec_name", "mp3"}};
  auto info = parsed({{"streams", {cover, audio}}});
  EXPECT_FALSE(info.has_video);
  EXPECT_FALSE(info.video_codec);

  // These values resemble a set mark but are not the integer 1, so the picture is described as an
  // ordinary video stream.
  for (const json& marker : {json(1.5), json("1"), json(0)}) {
    json stream = cover;
    stream["disposition"]["attached_pic"] = marker;
    info = parsed({{"streams", {stream, audio}}});
    EXPECT_TRUE(info.has_video) << marker;
    EXPECT_EQ(info.video_codec, "png") << marker;
  }
}

TEST(ParseFfprobeJson, RefusesTextThatIsNotJsonOrHasNoStreams) {
  const auto broken = parse_ffprobe_json("/v/x.mp4", "", 0);
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("ffprobe json: ")) << broken.error();
  EXPECT_EQ(parse_ffprobe_json("/v/x.mp4", R"({"format":{}})", 0).error(),
            "no audio or video stream");
  // Entries of the wrong type are passed over. The JSON library throws when a value is read as a
  // type it does not have, so the parser has to check before it reads.
  EXPECT_EQ(parse_ffprobe_json("/v/x.mp4", R"({"streams":[7,{"codec_type":1}]})", 0).error(),
            "no audio or video stream");
}

TEST(FfprobeReaders, ReadStringsAndNumbersStrictly) {
  // Text may have spaces around it and a leading plus sign. A JSON number must be stored as an
  // integer, so 25.0 is refused although its value is whole.
  EXPECT_EQ(json_u32(json("48000")), 48000u);
  EXPECT_EQ(json_u32(json(" +7 ")), 7u);
  EXPECT_EQ(json_u32(json(25)), 25u);
  EXPECT_FALSE(json_u32(json(25.5)));
  EXPECT_FALSE(json_u32(json(25.0)));
  EXPECT_FALSE(json_u32(json(-1)));
  EXPECT_FALSE(json_u32(json("-1")));
  // 2^32 is one more than 32 bits can hold. It is refused instead of wrapping to 0, and the 64-bit
  // reader accepts it.
  EXPECT_FALSE(json_u32(json("4294967296")));
  EXPECT_FALSE(json_u32(json(true)));
  EXPECT_EQ(json_u64(json("4294967296")), 4294967296u);
  EXPECT_EQ(json_f64(json(" -3.5e1 ")), -35.0);
  EXPECT_EQ(json_f64(json(7)), 7.0);
  EXPECT_FALSE(json_f64(json("N/A")));
  // Common number parsers read "inf" as infinity, so this reader has to refuse it explicitly.
  EXPECT_FALSE(json_f64(json("inf")));
  EXPECT_FALSE(json_f64(json(nullptr)));

  // parse_ratio does not round; the two decimals seen in info.fps are applied later. value_or(0)
  // turns a missing result into a plain mismatch.
  EXPECT_NEAR(parse_ratio("30000/1001").value_or(0), 29.97003, 1e-5);
  EXPECT_EQ(parse_ratio(" 24 / 1 "), 24.0);
  EXPECT_EQ(parse_ratio("25"), 25.0);
  // A rate has to be above zero, so "0/1" and "-1/2" are refused along with the divisions by zero
  // and the unreadable texts.
  for (const char* bad : {"0/0", "0/1", "-1/2", "1/-2", "1/0", "abc", "", "1/x"}) {
    EXPECT_FALSE(parse_ratio(bad)) << bad;
  }
  EXPECT_FALSE(parse_ratio(std::nullopt));

  // Negative angles wrap around, so -90 is 270. Halves go up: 135 becomes 180, and -45, which is
  // 315, goes up to 360 and so to 0. An angle is first rounded to whole degrees: 44.5 becomes 45
  // and then 90, although 0 is nearer.
  const struct {
    double degrees;
    std::uint32_t snapped;
  } rotations[] = {{0, 0},   {-90, 270}, {90, 90},   {270, 270},       {-270, 90},
                   {44, 0},  {45, 90},   {44.5, 90}, {134, 90},        {135, 180},
                   {-45, 0}, {359, 0},   {720, 0},   {std::nan(""), 0}};
  for (const auto& item : rotations) {
    EXPECT_EQ(normalize_rotation(item.degrees), item.snapped) << item.degrees;
  }
  // Converting a double that does not fit an integer type is undefined in C++, so such values must
  // be reduced or caught first. Which quarter turn comes out is left open.
  for (const double huge : {1e300, -1e300, std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(normalize_rotation(huge) % 90, 0u) << huge;
  }
}

TEST(MediaInfoJson, WritesEveryMemberInOrderAndReadsItBack) {
  MediaInfo info;
  info.path = "/v/ก.mp4";
  info.duration = 12.5;
  info.width = 1080;
  info.height = 1920;
  info.coded_width = 1920;
  info.coded_height = 1080;
  info.rotation = 270;
  info.orientation = Orientation::portrait;
  info.fps = 29.97;
  info.has_video = true;
  info.video_codec = "h264";
  info.size = 1000;
  const auto written = core::record::write(info);
  // Keys are collected in the order they were written, so the comparison below fails on a moved
  // key as well as on a missing or extra one.
  std::vector<std::string> keys;
  for (const auto& item : written.items()) {
    keys.push_back(item.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "path",          "duration",   "width",      "height",      "codedWidth",
                      "codedHeight",   "sar",        "rotation",   "orientation", "fps",
                      "hasVideo",      "hasAudio",   "videoCodec", "audioCodec",  "pixFmt",
                      "colorTransfer", "colorSpace", "colorRange", "hdr",         "audioSampleRate",
                      "audioChannels", "formatName", "size",       "bitRate"}));
  // An optional member without a value is written as null, not left out.
  EXPECT_EQ(written["audioCodec"], nullptr);
  EXPECT_EQ(written["sar"].dump(), "[1,1]");
  EXPECT_EQ(read_media_info_text(written.dump()), info);
}

TEST(MediaInfoJson, ReadingBackDefaultsSarAndRejectsMalformedRecords) {
  // Going through text turns the writer's value into the plain json used below. The ratio is
  // written as 4:3, so the 1:1 read later can only be the reader's default.
  json stored = json::parse(core::record::write(MediaInfo{.path = "/a", .sar = {4, 3}}).dump());
  stored["unknownKey"] = 1;
  stored.erase("sar");
  stored.erase("bitRate");
  const auto read = read_media_info(stored);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->sar, (std::array<std::uint32_t, 2>{1, 1}));
  EXPECT_FALSE(read->bit_rate);

  const struct {
    const char* key;
    json value;  // null: the key is removed
  } faults[] = {
      {"hdr", nullptr},  {"path", nullptr},        {"width", 25.0},
      {"width", -1},     {"orientation", "round"}, {"sar", json::array({4})},
      {"videoCodec", 5}, {"audioChannels", "2"},   {"size", nullptr},
  };
  // Each fault is applied to a fresh copy of a record that has just been read successfully, so a
  // refusal can only come from that one change.
  for (const auto& fault : faults) {
    json copy = stored;
    if (fault.value.is_null()) {
      copy.erase(fault.key);
    } else {
      copy[fault.key] = fault.value;
    }
    EXPECT_FALSE(read_media_info(copy)) << fault.key << " " << fault.value;
  }
  const auto text = stored.dump();
  // Cuts the closing brace and appends a second "hdr". This has to be done on text, because a json
  // object cannot hold a key twice and a default parse would quietly keep the last one.
  EXPECT_FALSE(read_media_info_text(text.substr(0, text.size() - 1) + R"(,"hdr":true})"));
}

}  // namespace
}  // namespace zorvik::media
