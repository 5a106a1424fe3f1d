/*
 * Pins how the raw stderr of ffmpeg becomes an error a user can read. The classifier looks for one
 * known cause and gives its reason, message and hint; `stderr_detail` separately cuts the same
 * text down to a bounded, tidy tail. The error builders join the two: with a cause its sentence
 * becomes part of the message, without one a plain sentence is used, and the tail goes along as
 * detail either way. The Thai texts are compared in full, so a change of wording has to be made
 * here as well.
 */
#include "media/ffmpeg_error.hpp"

#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::media {
namespace {

struct CauseCase {
  std::string stderr_text;
  const char* reason;  // null: no cause matches
};

// The order of the causes decides, not the place in the text: "Error while decoding stream" stands
// before "Invalid data found" in one row, yet the answer is `invalid_data`. Matching ignores case.
// The Kelvin sign takes three bytes in UTF-8 and its lower case "k" one, so lowering only ASCII
// letters would miss that row.
TEST(ClassifyFfmpegStderr, PicksTheFirstMatchingCauseInTableOrder) {
  const std::vector<CauseCase> cases = {
      {"av_interleaved_write_frame(): No space left on device", "disk_full"},
      {"Disk quota exceeded", "disk_full"},
      {"malloc of size 4096 failed", "out_of_memory"},
      {"Cannot allocate memory", "out_of_memory"},
      {"Device or resource busy", "file_locked"},
      {"/x/out.mp4: Permission denied", "permission"},
      {"/x/in.mp4: No such file or directory", "file_missing"},
      {"NO SUCH FILE OR DIRECTORY", "file_missing"},
      {"[mov,mp4] moov atom not found", "truncated"},
      {"Failed setup for format vaapi: hwaccel initialisation returned error", "hwaccel"},
      {"Decoder (codec hevc) not found for input stream #0:0", "missing_decoder"},
      {"Unknown encoder 'libfdk_aac'", "missing_encoder"},
      {"Impossible to convert between the formats supported by the filter", "pixel_format"},
      {"Stream map '0:v:3' matches no streams.", "no_stream"},
      {"No such filter: 'zscale'", "filter"},
      {"in.mkv: Invalid data found when processing input", "invalid_data"},
      {"[h264] Invalid NAL unit size (1234 > 99).", "corrupt"},
      // Earlier rows win over later ones in the same text.
      {"No space left on device\nInvalid data found when processing input", "disk_full"},
      {"Error while decoding stream #0:0: Invalid data found when processing input",
       "invalid_data"},
      {"Using hwaccel for decoding\nError while decoding stream #0:0", "hwaccel"},
      // Full Unicode lower-casing: the Kelvin sign lower-cases to "k".
      {"UN\u212ANOWN DECODER 'x'", "missing_decoder"},
      {"Conversion failed!", nullptr},
      {"", nullptr},
  };
  for (const auto& item : cases) {
    const auto cause = classify_ffmpeg_stderr(item.stderr_text);
    if (item.reason == nullptr) {
      EXPECT_FALSE(cause) << item.stderr_text;
      continue;
    }
    // An ASSERT, since the lines below dereference the cause; a row without one ends the test and
    // leaves the later rows unchecked.
    ASSERT_TRUE(cause) << item.stderr_text;
    EXPECT_STREQ(cause->reason, item.reason) << item.stderr_text;
    EXPECT_NE(cause->hint, nullptr);
  }
}

// The codec is taken from the "(codec …)" part, lower-cased and ended at the hyphen, so
// "ProRes_4444-xq" becomes "prores_4444". With "none", an empty name or a name only in quotes, the
// message drops the parentheses together with their space.
TEST(ClassifyFfmpegStderr, NamesTheCodecOfAMissingDecoder) {
  const struct {
    std::string stderr_text;
    std::string message;
  } cases[] = {
      {"Decoder (codec hevc) not found for input stream #0:0",
       "ไฟล์นี้บีบอัดด้วยรูปแบบ (hevc) ที่ตัวตัดต่อในแอปเปิดไม่ได้"},
      {"Decoder (codec none) not found", "ไฟล์นี้บีบอัดด้วยรูปแบบ ที่ตัวตัดต่อในแอปเปิดไม่ได้"},
      {"Unknown decoder 'xyz'", "ไฟล์นี้บีบอัดด้วยรูปแบบ ที่ตัวตัดต่อในแอปเปิดไม่ได้"},
      {"Decoder (codec ) not found", "ไฟล์นี้บีบอัดด้วยรูปแบบ ที่ตัวตัดต่อในแอปเปิดไม่ได้"},
      {"Decoder (codec ProRes_4444-xq) not found",
       "ไฟล์นี้บีบอัดด้วยรูปแบบ (prores_4444) ที่ตัวตัดต่อในแอปเปิดไม่ได้"},
  };
  for (const auto& item : cases) {
    const auto cause = classify_ffmpeg_stderr(item.stderr_text);
    ASSERT_TRUE(cause) << item.stderr_text;
    EXPECT_EQ(cause->message, item.message) << item.stderr_text;
    EXPECT_STREQ(cause->hint,
                 "แปลงไฟล์เป็น MP4 (H.264) ด้วยโปรแกรมอื่น เช่น HandBrake หรือ CapCut แล้วนำเข้าใหม่");
  }
}

// Each number yields three lines: the text with trailing spaces and a CRLF, an empty one, and one
// of spaces only. A count of 40 thus gives 120 lines, 80 of them blank.
std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    text += "line " + std::to_string(i) + "  \r\n\n   \n";
  }
  return text;
}

TEST(StderrDetail, KeepsTheLastTwentyFiveNonBlankLinesTrimmedAtTheEnd) {
  std::string expected;
  for (int i = 16; i <= 40; ++i) {
    expected += (i > 16 ? "\n" : "") + ("line " + std::to_string(i));
  }
  EXPECT_EQ(stderr_detail(numbered_lines(40)), expected);
  // Only the end of a line is trimmed; its indentation stays.
  EXPECT_EQ(stderr_detail("  indented stays\t \n"), "  indented stays");
  EXPECT_EQ(stderr_detail(" \n\t\r\n"), "");
}

TEST(StderrDetail, CutsToTheLastFourThousandCharactersNotBytes) {
  // Builds 25 lines of 300 characters, 7524 with the newlines between them. The line limit keeps
  // them all, so only the character limit cuts. The text has 22474 bytes, and a cut to the last
  // 4000 bytes would keep far fewer characters and begin inside a "ก".
  std::string text;
  for (int i = 0; i < 25; ++i) {
    text += std::string(i == 0 ? "" : "\n") + "x";
    for (int j = 0; j < 299; ++j) {
      text += "ก";  // three bytes, one character
    }
  }
  const std::string detail = stderr_detail(text);
  EXPECT_EQ(core::utf8_length(detail), 4000u);
  // The cut drops the front and adds no mark of its own, as the error that ended the run tends to
  // stand last.
  EXPECT_TRUE(text.ends_with(detail));
}

// The address differs from run to run, so the same failure would otherwise read differently each
// time. The space and "@" before it go too, in each prefix on the line and with hex digits of
// either case. Without the brackets, or without a hex digit after "0x", the text stays.
TEST(StderrDetail, LeavesOutTheMemoryAddressOfTheLoggingObject) {
  struct Case {
    std::string line;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"[atrim @ 0x55d0c3a1e2c0] Value -1.000000 for parameter 'duration' out of range",
       "[atrim] Value -1.000000 for parameter 'duration' out of range"},
      {"[in#0/mov,mp4,m4a @ 0x7f00aa] [h264 @ 0xABCDEF01] error",
       "[in#0/mov,mp4,m4a] [h264] error"},
      // Not an address in a logging prefix: kept as it is.
      {"seek to 0x10 @ 0x12 done", "seek to 0x10 @ 0x12 done"},
      {"[x @ 0x] [y @ 0xzz]", "[x @ 0x] [y @ 0xzz]"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(stderr_detail(item.line), item.detail) << item.line;
  }
  // The builder's detail passes through the same cleaning, here with a second line that has no
  // prefix.
  const auto error = ffmpeg_failed_error(
      "รวมเสียงพากย์", "[Parsed_atrim_3 @ 0x55d0c3a1e2c0] Invalid duration\nError while filtering");
  EXPECT_EQ(error.detail, "[Parsed_atrim_3] Invalid duration\nError while filtering");
}

// The step given by the caller ends up in parentheses after the cause's sentence. The detail keeps
// lines that have nothing to do with the cause, such as "frame=1", and loses only the final
// newline.
TEST(FfmpegFailedError, WordsAMatchedCauseWithStepHintReasonAndDetail) {
  const auto error = ffmpeg_failed_error("ทำไฟล์ตัวอย่าง", "frame=1\nNo space left on device\n");
  EXPECT_STREQ(error.code, "ffmpeg_failed");
  EXPECT_EQ(error.message, "พื้นที่ดิสก์เต็ม บันทึกไฟล์วิดีโอต่อไม่ได้ (ทำไฟล์ตัวอย่าง)");
  EXPECT_EQ(error.hint, "ลบไฟล์ที่ไม่ใช้แล้ว หรือย้ายโปรเจกต์ไปไว้ในไดรฟ์ที่มีที่ว่างมากกว่า แล้วลองใหม่");
  EXPECT_STREQ(error.reason, "disk_full");
  EXPECT_EQ(error.detail, "frame=1\nNo space left on device");
}

TEST(FfmpegFailedError, UsesThePlainMessageWithoutAMatchAndNoDetailForBlankStderr) {
  const auto plain = ffmpeg_failed_error("ffprobe", "Conversion failed!");
  EXPECT_EQ(plain.message, "ประมวลผลวิดีโอไม่สำเร็จ (ffprobe)");
  EXPECT_EQ(plain.detail, "Conversion failed!");
  EXPECT_FALSE(plain.hint);
  EXPECT_EQ(plain.reason, nullptr);

  // Blank stderr trims down to an empty string, which the error turns into an absent detail rather
  // than an empty one.
  const auto blank = ffmpeg_failed_error("version", " \n ");
  EXPECT_EQ(blank.message, "ประมวลผลวิดีโอไม่สำเร็จ (version)");
  EXPECT_FALSE(blank.detail);
}

// A matched cause follows the path after a colon, while the plain sentence has the path inside it.
// The detail is kept in both cases, so the given text is not lost when no cause matches.
TEST(ProbeFailedError, NamesTheFileWithTheCauseOrThePlainSentence) {
  const auto matched = probe_failed_error("/v/a.mp4", "moov atom not found");
  EXPECT_STREQ(matched.code, "probe_failed");
  EXPECT_EQ(matched.message, "อ่านไฟล์ /v/a.mp4 ไม่ได้: ไฟล์วิดีโอไม่สมบูรณ์ (อัดไม่จบ หรือคัดลอกมาไม่ครบ)");
  EXPECT_STREQ(matched.reason, "truncated");
  EXPECT_EQ(matched.hint,
            "คัดลอกไฟล์จากกล้อง/โทรศัพท์มาใหม่อีกครั้ง "
            "ถ้ากล้องดับระหว่างอัด ให้ใช้โปรแกรมซ่อมไฟล์ของกล้องก่อน");
  EXPECT_EQ(matched.detail, "moov atom not found");

  const auto plain = probe_failed_error("/v/b.mp4", "no audio or video stream");
  EXPECT_EQ(plain.message, "อ่านข้อมูลไฟล์ /v/b.mp4 ไม่ได้ ไฟล์อาจเสียหรือไม่ใช่วิดีโอ/เสียง");
  EXPECT_EQ(plain.reason, nullptr);
  EXPECT_EQ(plain.detail, "no audio or video stream");
}

TEST(FfmpegMissingAndStalledErrors, CarryTheirFixedTexts) {
  // Without a second argument there is no detail; a given one, such as the system's reason for not
  // starting the program, is passed on as the detail.
  const auto missing = ffmpeg_missing_error("ffprobe");
  EXPECT_STREQ(missing.code, "ffmpeg_missing");
  EXPECT_EQ(missing.message,
            "ไม่พบโปรแกรม ffprobe ในเครื่อง ติดตั้งแอปใหม่อีกครั้ง หรือติดตั้ง ffmpeg แล้วเปิดแอปใหม่");
  EXPECT_FALSE(missing.detail);
  EXPECT_EQ(ffmpeg_missing_error("/opt/ff/ffmpeg", "Permission denied").detail,
            "Permission denied");

  // A stall shares its code with other ffmpeg failures, so only the reason "stalled" tells it
  // apart. The seconds given, 120 here, appear in the message.
  const auto stalled = ffmpeg_stalled_error(120, "ทำไฟล์ตัวอย่าง");
  EXPECT_STREQ(stalled.code, "ffmpeg_failed");
  EXPECT_EQ(stalled.message,
            "ffmpeg ค้างไม่ทำงานต่อเกิน 120 วินาที (ทำไฟล์ตัวอย่าง) หยุดงานแล้ว ลองตัดต่อใหม่อีกครั้ง");
  EXPECT_STREQ(stalled.reason, "stalled");
  EXPECT_FALSE(stalled.hint);
  EXPECT_FALSE(stalled.detail);
}

}  // namespace
}  // namespace zorvik::media
