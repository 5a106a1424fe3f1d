/*
 * Checks how the EXIF orientation is read from raw JPEG bytes, and how make_still turns a rotated
 * JPEG or a HEIC picture into an upright still.jpg in the source folder. The first tests call the
 * parsing, filter and argument helpers directly, mostly on bytes built in memory. The later ones
 * run whole conversions, with fake() recording which programs ran. An orientation picks a filter,
 * the filter goes into the ffmpeg arguments, and a HEIC goes on to heif-convert when ffmpeg leaves
 * no picture. A photo that needs no still is a success holding an empty optional, not an error.
 */
#include "media/still.hpp"
#include "media/ffmpeg_text.hpp"

#include "media/media_fixtures.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(StillExifTest, OrientationIsReadFromEitherByteOrder) {
  const std::string soi = "\xFF\xD8";
  // The same value must come out of little-endian and big-endian TIFF data; a reader that ignored
  // the byte order would see 6 stored as 00 06 as 1536.
  for (const bool big_endian : {false, true}) {
    for (std::uint16_t orientation = 1; orientation <= 8; ++orientation) {
      const std::string jpeg = soi + testing::exif_segment(orientation, big_endian) + "\xFF\xD9";
      EXPECT_EQ(jpeg_exif_orientation(jpeg), orientation) << big_endian;
    }
  }
}

TEST(StillExifTest, UnusableDataCountsAsUpright) {
  const std::string soi = "\xFF\xD8";
  // The length 00 04 counts its own two bytes, so two payload bytes follow. The s suffix is needed
  // because a plain literal would end at the first zero byte.
  const std::string app0 = "\xFF\xE0\x00\x04\x00\x00"s;
  const auto six = testing::exif_segment(6, false);
  // Each row is a whole byte string and the orientation expected from it. Anything unreadable or
  // outside 1 to 8 gives 1, so callers never have to handle an error. In the row with the overlong
  // segment, three bytes are cut off and the two end marker bytes are added, which leaves the data
  // one byte short of the full segment. The row with the scan marker shows that the search stops
  // there, even though a readable EXIF block follows.
  const struct {
    const char* name;
    std::string data;
    std::uint16_t orientation;
  } cases[] = {
      {"too short", soi + "\xFF", 1},
      {"not a jpeg", "\x89PNG\r\n\x1A\n" + six, 1},
      {"orientation 9", soi + testing::exif_segment(9, false) + "\xFF\xD9", 1},
      {"orientation 0", soi + testing::exif_segment(0, true) + "\xFF\xD9", 1},
      {"after another segment", soi + app0 + six + "\xFF\xD9", 6},
      {"after fill bytes", soi + "\xFF\xFF" + six + "\xFF\xD9", 6},
      {"after the scan starts", soi + "\xFF\xDA\x00\x04\x00\x00"s + six, 1},
      {"segment longer than the data", soi + six.substr(0, six.size() - 3) + "\xFF\xD9", 1},
      {"no EXIF", soi + app0 + "\xFF\xD9", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(jpeg_exif_orientation(c.data), c.orientation) << c.name;
  }
  // Unlike jpeg_exif_orientation, which answers 1, the TIFF reader reports unusable data as
  // nullopt: first a header cut off after its byte order mark, then eight bytes whose mark is
  // neither II nor MM.
  EXPECT_EQ(tiff_orientation("MM"), std::nullopt);
  EXPECT_EQ(tiff_orientation("XX\0\x2A\0\0\0\x08"s), std::nullopt);
}

TEST(StillExifTest, FiltersAndArguments) {
  // Upright (1) and out of range (9) both give no filter, so nullopt means there is nothing to
  // turn.
  EXPECT_EQ(orientation_filter(1), std::nullopt);
  EXPECT_EQ(orientation_filter(6), "transpose=clock");
  EXPECT_EQ(orientation_filter(5), "transpose=cclock_flip");
  EXPECT_EQ(orientation_filter(9), std::nullopt);
  // The whole list is compared because order matters to ffmpeg: -noautorotate must stand before -i
  // to apply to the input. Without it ffmpeg could turn the picture itself and the filter would
  // turn it a second time. The output path gains the file: prefix here, while the input arguments
  // are passed through as given.
  EXPECT_EQ(image_convert_args({"-f", "jpeg_pipe", "-i", "file:/a/in.jpg"}, "hflip", "/a/out.jpg"),
            (std::vector<std::string>{"-hide_banner",
                                      "-nostdin",
                                      "-y",
                                      "-loglevel",
                                      "error",
                                      "-noautorotate",
                                      "-f",
                                      "jpeg_pipe",
                                      "-i",
                                      "file:/a/in.jpg",
                                      "-frames:v",
                                      "1",
                                      "-an",
                                      "-sn",
                                      "-dn",
                                      "-vf",
                                      jpeg_frame_filter("hflip"),
                                      "-q:v",
                                      "2",
                                      "-update",
                                      "1",
                                      "-f",
                                      "image2",
                                      "-c:v",
                                      "mjpeg",
                                      "file:/a/out.jpg"}));
  EXPECT_TRUE(is_heic_path("/p/IMG_0001.HEIC"));
  EXPECT_TRUE(is_heic_path("/p/x.heif"));
  // Only the extension counts: a file merely named heic has none.
  EXPECT_FALSE(is_heic_path("/p/heic"));
}

TEST(StillExifTest, OrientationBeyondTheHeadIsNotSeen) {
  const zorvik::testing::ScopedTempFolder temp;
  // A comment segment filling the first 256 KiB pushes the EXIF block out of reach.
  std::string filler(65'000, 'c');
  // A segment length field has 16 bits, so one comment cannot fill the head and five are chained.
  // Each takes 65,004 bytes with its marker and length, so the EXIF block starts at 325,022, past
  // 262,144. Four would end at 260,018 and leave its start within reach.
  std::string data = "\xFF\xD8";
  for (int i = 0; i < 5; ++i) {
    // The length is written high byte first and includes its own two bytes: 65,002 becomes FD EA.
    data += "\xFF\xFE"s + static_cast<char>((filler.size() + 2) >> 8) +
            static_cast<char>((filler.size() + 2) & 0xFF) + filler;
  }
  data += testing::exif_segment(6, false) + "\xFF\xD9";
  // The temporary stream closes at the end of this statement, so the data is on disk before the
  // reads below.
  std::ofstream(temp.path() / "far.jpg", std::ios::binary) << data;
  EXPECT_EQ(read_file_head(temp.path() / "far.jpg").size(), kFileHeadBytes);
  EXPECT_EQ(jpeg_exif_orientation(read_file_head(temp.path() / "far.jpg")), 1);
  // Given all the bytes, the parser walks past the five comments and finds 6, so the answer 1
  // above comes from the limited read alone.
  EXPECT_EQ(jpeg_exif_orientation(data), 6);
  EXPECT_EQ(read_file_head(temp.path() / "absent.jpg"), "");
}

class StillTest : public testing::MediaTest {};

TEST_F(StillTest, TurnedJpegGetsAnUprightStill) {
  // Orientation 6 asks for a quarter turn clockwise, so 160x90 must come out as 90x160. The
  // upper-case extension must be accepted as well.
  const auto photo = testing::make_jpeg(dir() / "photo.JPG", 160, 90, 6);
  const auto folder = dir() / "source";
  fs::create_directories(folder);
  const core::CancelFlag flag;
  const auto still = make_still(photo, folder, flag);
  ASSERT_TRUE(still) << still.error().message;
  EXPECT_EQ(*still, "still.jpg");
  EXPECT_EQ(testing::picture_size(folder / "still.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{90, 160}));
  const auto runs = fake().runs_of("ffmpeg");
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_NE(std::find(runs[0].args.begin(), runs[0].args.end(), "-noautorotate"),
            runs[0].args.end());
  EXPECT_NE(
      std::find(runs[0].args.begin(), runs[0].args.end(), jpeg_frame_filter("transpose=clock")),
      runs[0].args.end());
  // Only the still is left: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // The original is the input until the manifest names a still; that name is relative and is
  // joined to the source folder.
  Manifest manifest;
  manifest.original_path = photo.string();
  EXPECT_EQ(source_input_path(folder, manifest), photo);
  manifest.still = *still;
  EXPECT_EQ(source_input_path(folder, manifest), folder / "still.jpg");
}

TEST_F(StillTest, UprightPhotosAndOtherFilesGetNoStill) {
  const core::CancelFlag flag;
  // The .jfif photo does carry orientation 6, yet it gets no still, so the file extension decides
  // as well as the EXIF data.
  for (const auto& photo : {testing::make_jpeg(dir() / "upright.jpeg", 64, 36, 1),
                            testing::make_jpeg(dir() / "plain.jpg", 64, 36),
                            testing::make_jpeg(dir() / "turned.jfif", 64, 36, 6)}) {
    const auto still = make_still(photo, dir(), flag);
    ASSERT_TRUE(still);
    EXPECT_EQ(*still, std::nullopt) << photo;
  }
  EXPECT_TRUE(fake().runs().empty());
  EXPECT_FALSE(fs::exists(dir() / "still.jpg"));
}

TEST_F(StillTest, HeicIsConvertedByHeifConvertWhenFfmpegCannot) {
  const auto photo = testing::make_heic(dir() / "IMG_0001.HEIC", 160, 90);
  const auto folder = dir() / "source";
  fs::create_directories(folder);
  const core::CancelFlag flag;
  const auto still = make_still(photo, folder, flag);
  ASSERT_TRUE(still) << still.error().message << " " << still.error().detail.value_or("");
  EXPECT_EQ(*still, "still.jpg");
  // The size stays 160x90: this conversion changes the format and must not swap the sides.
  EXPECT_EQ(testing::picture_size(folder / "still.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{160, 90}));
  // ffmpeg was tried first (and failed on it: Debian's ffmpeg reads no HEIF).
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(StillTest, HeicThatNoMethodConvertsListsBothFailures) {
  const auto photo = dir() / "broken.heic";
  std::ofstream(photo) << "this is not a picture";
  const auto folder = dir() / "source";
  fs::create_directories(folder);
  const core::CancelFlag flag;
  const auto still = make_still(photo, folder, flag);
  ASSERT_FALSE(still);
  EXPECT_STREQ(still.error().code, "heic_convert_failed");
  EXPECT_EQ(still.error().message, "แปลง HEIC ไม่สำเร็จในเครื่องนี้");
  EXPECT_EQ(still.error().hint,
            "ติดตั้งโปรแกรม heif-convert (แพ็กเกจ libheif-examples) แล้วลองใหม่ หรือตั้ง iPhone "
            "ให้ถ่ายเป็น JPG: การตั้งค่า › กล้อง › รูปแบบ › ใช้ร่วมกันได้มากที่สุด");
  const std::string detail = still.error().detail.value_or("");
  EXPECT_TRUE(detail.starts_with("Ffmpeg: ")) << detail;
  EXPECT_NE(detail.find("\nHeifConvert: "), std::string::npos) << detail;
  // A failed conversion must leave nothing behind, neither a still nor a temporary file.
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(StillTest, FfmpegSuccessWithoutOutputFallsThroughToHeifConvert) {
  const auto photo = testing::make_heic(dir() / "x.heif");
  const auto folder = dir() / "source";
  fs::create_directories(folder);
  // This ffmpeg exits with 0 but writes no picture. The exit code alone must not count as success,
  // or the still would name a file that does not exist.
  testing::FakeBehaviour silent;
  silent.mode = testing::FakeBehaviour::Mode::scripted;
  silent.exit_code = 0;
  fake().behave("ffmpeg", silent);
  const core::CancelFlag flag;
  const auto still = make_still(photo, folder, flag);
  ASSERT_TRUE(still) << still.error().message;
  EXPECT_TRUE(fs::exists(folder / "still.jpg"));
}

TEST_F(StillTest, CancelledConversionTriesNoOtherMethod) {
  const auto photo = testing::make_heic(dir() / "x.heic");
  core::CancelSource source;
  // Cancelled before the call, so not even the first converter may start, and the error is the
  // cancellation rather than heic_convert_failed.
  source.set();
  const auto still = make_still(photo, dir(), source.flag());
  ASSERT_FALSE(still);
  EXPECT_STREQ(still.error().code, "cancelled");
  EXPECT_TRUE(fake().runs().empty());
}

}  // namespace
}  // namespace zorvik::media
