/*
 * Turns the standard error of ffmpeg and ffprobe into errors for the user. The text is lower-cased
 * and searched for the patterns of a fixed table, and the matching row supplies message, reason
 * and hint. Separately, the original text is trimmed to its tail and attached as the detail. The
 * builders for failed passes and failed probes join both halves and fall back to a general message
 * when no row matches; those for a missing program and a stall skip the table.
 */
#include "media/ffmpeg_error.hpp"

#include "core/app_error.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

// One row of the table. A pattern is compared with text already lower-cased, so a capital letter
// in it would keep it from ever matching. `reason` and `hint` are handed on as bare pointers,
// which is why they must point to string literals or other storage that lasts as long as the
// program.
struct FailureCause {
  const char* reason;
  std::initializer_list<std::string_view> patterns;  // lower-case ASCII
  std::string_view message;                          // may hold "{codec}"
  const char* hint;
};

// Searched in this order; the first row with any pattern in the text wins, so the more
// specific causes (a full disk, missing memory) come before the generic decoding errors.
const std::array<FailureCause, 14>& failure_causes() {
  // Built once, at the first call. The array size must follow the rows: one row too many does not
  // compile, while one too few leaves an empty row at the end that matches nothing. Position
  // matters as much as content: "Error while decoding: Cannot allocate memory" has patterns of
  // both out_of_memory and corrupt, and is reported as out_of_memory because that row stands
  // higher.
  static const std::array<FailureCause, 14> causes = {{
      // clang-format off
    {"disk_full",
     {"no space left on device", "not enough space on the disk", "disk quota exceeded", "enospc"},
     "พื้นที่ดิสก์เต็ม บันทึกไฟล์วิดีโอต่อไม่ได้",
     "ลบไฟล์ที่ไม่ใช้แล้ว หรือย้ายโปรเจกต์ไปไว้ในไดรฟ์ที่มีที่ว่างมากกว่า แล้วลองใหม่"},
    {"out_of_memory",
     {"cannot allocate memory", "out of memory", "enomem", "failed to allocate", "malloc of size"},
     "หน่วยความจำ (RAM) ของเครื่องไม่พอสำหรับวิดีโอนี้",
     "ปิดโปรแกรมอื่นที่เปิดค้างไว้ (เช่น เกม เบราว์เซอร์หลายแท็บ) แล้วลองใหม่ หรือเลือกคุณภาพ \"ร่าง\" ก่อน"},
    {"file_locked",
     {"being used by another process", "resource busy", "ebusy", "sharing violation"},
     "ไฟล์ถูกโปรแกรมอื่นเปิดค้างอยู่",
     "ปิดโปรแกรมที่เปิดไฟล์นี้อยู่ (เช่น โปรแกรมเล่นวิดีโอ หรือโปรแกรมตัดต่ออื่น) แล้วลองใหม่"},
    {"permission",
     {"permission denied", "access is denied", "operation not permitted", "eacces"},
     "แอปไม่มีสิทธิ์อ่านหรือเขียนไฟล์/โฟลเดอร์นี้",
     "ตรวจว่าไฟล์หรือโฟลเดอร์ไม่ได้ตั้งเป็น \"อ่านอย่างเดียว\" หรือย้ายไฟล์ไปไว้ในโฟลเดอร์ของคุณ (เช่น Documents) แล้วลองใหม่"},
    {"file_missing",
     {"no such file or directory", "cannot find the file", "cannot find the path", "enoent"},
     "หาไฟล์ไม่พบ ไฟล์อาจถูกย้าย ลบ หรืออยู่ในไดรฟ์ที่ถอดออกไปแล้ว",
     "เสียบไดรฟ์/การ์ดกลับเข้าเครื่อง หรือกด \"หาไฟล์\" ในหน้าฟุตเทจเพื่อเชื่อมไฟล์ใหม่"},
    {"truncated",
     {"moov atom not found", "partial file", "truncated", "file ended prematurely", "unexpected end of file"},
     "ไฟล์วิดีโอไม่สมบูรณ์ (อัดไม่จบ หรือคัดลอกมาไม่ครบ)",
     "คัดลอกไฟล์จากกล้อง/โทรศัพท์มาใหม่อีกครั้ง ถ้ากล้องดับระหว่างอัด ให้ใช้โปรแกรมซ่อมไฟล์ของกล้องก่อน"},
    {"hwaccel",
     {"hwaccel", "failed setup for format", "d3d11va", "dxva2", "cuvid", "nvenc", "cannot load nvcuda", "cannot load libcuda", "no capable devices found", "openencodesessionex failed", "device creation failed", "vaapi", "_qsv", "videotoolbox"},
     "การ์ดจอช่วยถอดรหัส/เข้ารหัสวิดีโอไม่ได้",
     "อัปเดตไดรเวอร์การ์ดจอแล้วลองใหม่ ถ้ายังไม่ได้ ให้ปิดโปรแกรมที่ใช้การ์ดจอหนัก ๆ (เกม/โปรแกรมอัดจอ) ก่อน"},
    {"missing_decoder",
     {"decoder (codec", "unknown decoder", "no decoder found", "decoding requested, but no decoder", "codec not currently supported", "unsupported codec", "could not find codec parameters", "no decoder for"},
     "ไฟล์นี้บีบอัดด้วยรูปแบบ{codec}ที่ตัวตัดต่อในแอปเปิดไม่ได้",
     "แปลงไฟล์เป็น MP4 (H.264) ด้วยโปรแกรมอื่น เช่น HandBrake หรือ CapCut แล้วนำเข้าใหม่"},
    {"missing_encoder",
     {"unknown encoder", "encoder not found", "automatic encoder selection failed", "encoder (codec"},
     "ตัวตัดต่อในเครื่องไม่มีตัวเข้ารหัสวิดีโอที่ต้องใช้",
     "ติดตั้งแอป Zorvik เวอร์ชันเต็มใหม่ (ตัวตัดต่อที่แนบมามีตัวเข้ารหัสครบ)"},
    {"pixel_format",
     {"unsupported pixel format", "incompatible pixel format", "impossible to convert between the formats", "invalid pixel format", "pixel format not supported", "unknown pixel format"},
     "รูปแบบสีของวิดีโอนี้ (pixel format) แปลงเป็นคลิปปกติไม่ได้",
     "แปลงไฟล์เป็น MP4 (H.264 8-bit) ด้วยโปรแกรมอื่นแล้วนำเข้าใหม่ หรือส่งรายละเอียดด้านล่างให้ทีมงาน"},
    {"no_stream",
     {"matches no streams", "cannot map stream", "does not contain any stream", "output file is empty"},
     "ไฟล์นี้ไม่มีภาพหรือเสียงในส่วนที่ต้องใช้",
     "ตรวจว่าไฟล์มีทั้งภาพและเสียง ถ้าเป็นไฟล์เสียงล้วนหรือภาพนิ่ง ให้ใช้เป็น B-roll หรือเพลงแทน"},
    {"filter",
     {"error initializing filter", "error reinitializing filters", "failed to configure", "no such filter", "error while filtering"},
     "ตั้งค่าการตัดต่อบางอย่างใช้กับไฟล์นี้ไม่ได้",
     "ลองปิดการปรับสีหรือเปลี่ยนวิธีจัดภาพ (ครอป/พื้นหลังเบลอ) แล้วลองใหม่ ถ้ายังไม่ได้ ส่งรายละเอียดด้านล่างให้ทีมงาน"},
    {"invalid_data",
     {"invalid data found when processing input", "could not find corresponding trex", "invalid atom size", "ebml header parsing failed"},
     "ไฟล์นี้ไม่ใช่วิดีโอ/เสียง หรือเสียจนอ่านไม่ได้",
     "ลองเปิดไฟล์ในโปรแกรมเล่นวิดีโอ ถ้าเปิดไม่ได้ให้คัดลอกไฟล์มาใหม่ ถ้าเปิดได้ให้แปลงเป็น MP4 แล้วนำเข้าใหม่"},
    {"corrupt",
     {"invalid nal unit", "error while decoding", "corrupt", "header missing", "non-existing pps", "concealing", "invalid frame dimensions"},
     "ไฟล์วิดีโอเสียบางช่วง อ่านภาพบางเฟรมไม่ได้",
     "คัดลอกไฟล์จากต้นทางมาใหม่ หรือเลือกช่วงอื่นของคลิปที่ไม่เสีย"},
      // clang-format on
  }};
  return causes;
}

constexpr std::string_view kCodecMarker = "{codec}";
// The line limit is applied first and the character limit to what remains, so a few very long
// lines can still be shortened.
constexpr std::size_t kDetailMaxLines = 25;
constexpr std::size_t kDetailMaxChars = 4000;

// Full Unicode lower-casing (root locale): a few non-ASCII letters lower-case into ASCII ones.
std::string lower_case(std::string_view text) {
  // Invalid bytes are dealt with before lower-casing. The result can differ in byte length from
  // the input, so an offset found in it must not be used on the original text.
  return core::unicode_lower(core::utf8_lossy(text));
}

// " (name) " for the codec ffmpeg named as "(codec name", else a single space.
std::string codec_marker(std::string_view lowered) {
  // "decoder (codec hevc) not found" gives " (hevc) ". The message template has no spaces around
  // its marker, so the ones returned here are what separates the name from the Thai words. Only
  // the first "(codec " in the text is looked at.
  constexpr std::string_view kOpening = "(codec ";
  const auto at = lowered.find(kOpening);
  if (at == std::string_view::npos) {
    return " ";
  }
  std::size_t end = at + kOpening.size();
  while (end < lowered.size()) {
    const char c = lowered[end];
    // Underscores count as part of the name, so "pcm_s16le" is kept whole; a closing bracket or a
    // space ends it.
    const bool word =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!word) {
      break;
    }
    ++end;
  }
  const std::string_view name = lowered.substr(at + kOpening.size(), end - at - kOpening.size());
  // "(codec none)" names no codec, so the message is left without brackets.
  if (name.empty() || name == "none") {
    return " ";
  }
  return fmt::format(" ({}) ", name);
}

// Decodes valid UTF-8 into code points with their byte offsets.
std::vector<std::pair<std::size_t, char32_t>> code_points(std::string_view text) {
  // The input must already be valid UTF-8: a stray continuation byte would be taken for the start
  // of a four-byte character. Callers pass text that went through `core::utf8_lossy`.
  std::vector<std::pair<std::size_t, char32_t>> points;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0x80          ? 1
                               : (lead >> 5) == 0x6 ? 2
                               : (lead >> 4) == 0xE ? 3
                                                    : 4;
    // The mask keeps the payload bits of the first byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four. For E0 B8 81 this starts at 0, then 0x38, then 0xE01.
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    // The second condition stops a sequence cut off at the end from being read past the text.
    for (std::size_t i = 1; i < length && pos + i < text.size(); ++i) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    }
    points.emplace_back(pos, cp);
    pos += length;
  }
  return points;
}

// Decodes forwards, then walks back over the spaces, moving `end` to the first byte of each, so a
// space of several bytes is removed whole. A line of nothing but spaces becomes empty. The result
// is a view into `line`.
std::string_view trim_end(std::string_view line) {
  const auto points = code_points(line);
  std::size_t end = line.size();
  for (auto it = points.rbegin(); it != points.rend() && core::is_unicode_space(it->second); ++it) {
    end = it->first;
  }
  return line.substr(0, end);
}

// ffmpeg names the object that logs a line with its address in the child's memory
// ("[atrim @ 0x55d0c3a1e2c0] ..."): different at every run and of no use to anyone reading the
// detail, so "[atrim]" is kept.
std::string without_log_addresses(std::string_view line) {
  constexpr std::string_view kAt = " @ 0x";
  std::string out;
  out.reserve(line.size());
  while (true) {
    const auto at = line.find(kAt);
    if (at == std::string_view::npos) {
      break;
    }
    std::size_t end = at + kAt.size();
    while (end < line.size() && std::isxdigit(static_cast<unsigned char>(line[end])) != 0) {
      ++end;
    }
    // Only hexadecimal digits followed directly by "]" count as an address. "[atrim @ 0x55d0] x"
    // is copied up to "[atrim", and the scan resumes at the bracket, giving "[atrim] x". Text such
    // as "read @ 0x10 bytes" is copied unchanged.
    const bool address = end > at + kAt.size() && end < line.size() && line[end] == ']';
    out.append(line.substr(0, address ? at : end));
    // Each round consumes at least the marker itself, so the loop ends.
    line.remove_prefix(end);
  }
  out.append(line);
  return out;
}

}  // namespace

// Compares the texts behind the pointers, not the addresses, since equal literals may be stored
// apart. A null equals only another null, and `strcmp` is reached only when both are set.
bool ClassifiedFailure::operator==(const ClassifiedFailure& other) const {
  const auto same = [](const char* a, const char* b) {
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
  };
  return message == other.message && same(reason, other.reason) && same(hint, other.hint);
}

// Searches the whole text once per pattern, so table order decides, not which message ffmpeg
// printed first. Empty text matches nothing.
std::optional<ClassifiedFailure> classify_ffmpeg_stderr(std::string_view stderr_text) {
  const std::string lowered = lower_case(stderr_text);
  for (const auto& cause : failure_causes()) {
    bool matched = false;
    for (const auto pattern : cause.patterns) {
      if (lowered.find(pattern) != std::string::npos) {
        matched = true;
        break;
      }
    }
    if (!matched) {
      continue;
    }
    std::string message(cause.message);
    // A message without the marker is used as it stands. The name comes from the lowered text, so
    // it appears in lower case.
    if (const auto marker = message.find(kCodecMarker); marker != std::string::npos) {
      message.replace(marker, kCodecMarker.size(), codec_marker(lowered));
    }
    return ClassifiedFailure{std::move(message), cause.reason, cause.hint};
  }
  return std::nullopt;
}

std::string stderr_detail(std::string_view stderr_text) {
  // `rest` and `line` are views into this string, so it must outlive the loop; `lines` holds
  // copies.
  const std::string text = core::utf8_lossy(stderr_text);
  std::vector<std::string> lines;
  std::string_view rest = text;
  while (true) {
    // When no line feed is left, `feed` is `npos` and `substr` takes all that remains, so a last
    // line without a line end is still kept before the loop breaks.
    const auto feed = rest.find('\n');
    const auto line = trim_end(rest.substr(0, feed));
    if (!line.empty()) {
      lines.push_back(without_log_addresses(line));
    }
    if (feed == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(feed + 1);
  }
  const std::size_t first = lines.size() > kDetailMaxLines ? lines.size() - kDetailMaxLines : 0;
  std::string detail;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) {
      detail += '\n';
    }
    detail += lines[i];
  }
  const auto points = code_points(detail);
  // Counts code points, line feeds included, and cuts at the byte offset of one, so no character
  // is split. With 4100 points, everything before point 100 goes, which may leave the first line
  // without its beginning.
  if (points.size() > kDetailMaxChars) {
    detail.erase(0, points[points.size() - kDetailMaxChars].first);
  }
  return detail;
}

core::AppError apply_cause(core::AppError error, const ClassifiedFailure& cause) {
  // A cause without a hint clears any hint the error already had.
  error.hint = cause.hint != nullptr ? std::optional<std::string>(cause.hint) : std::nullopt;
  error.reason = cause.reason;
  return error;
}

// The cause is searched in the whole text but the detail holds only its tail, so the line that
// decided the message may be absent from the detail. The step name follows the message in brackets
// in both cases.
core::AppError ffmpeg_failed_error(std::string_view step, std::string_view stderr_text) {
  core::AppError error;
  if (auto cause = classify_ffmpeg_stderr(stderr_text)) {
    error = apply_cause(
        core::app_error_new("ffmpeg_failed", fmt::format("{} ({})", cause->message, step)), *cause);
  } else {
    error = core::app_error_new("ffmpeg_failed", fmt::format("ประมวลผลวิดีโอไม่สำเร็จ ({})", step));
  }
  return core::error_with_detail(std::move(error), stderr_detail(stderr_text));
}

// Works like `ffmpeg_failed_error` but names the file instead of a step. Without a match, the
// error gets no reason or hint here.
core::AppError probe_failed_error(std::string_view path_text, std::string_view stderr_text) {
  core::AppError error;
  if (auto cause = classify_ffmpeg_stderr(stderr_text)) {
    error = apply_cause(core::app_error_new("probe_failed", fmt::format("อ่านไฟล์ {} ไม่ได้: {}",
                                                                        path_text, cause->message)),
                        *cause);
  } else {
    error = core::app_error_new(
        "probe_failed", fmt::format("อ่านข้อมูลไฟล์ {} ไม่ได้ ไฟล์อาจเสียหรือไม่ใช่วิดีโอ/เสียง", path_text));
  }
  return core::error_with_detail(std::move(error), stderr_detail(stderr_text));
}

core::AppError ffmpeg_missing_error(std::string_view program, std::string_view os_error_text) {
  // There is no ffmpeg output to classify when the program did not start, so the operating
  // system's text serves as the detail.
  auto error = core::app_error_new(
      "ffmpeg_missing",
      fmt::format("ไม่พบโปรแกรม {} ในเครื่อง ติดตั้งแอปใหม่อีกครั้ง หรือติดตั้ง ffmpeg แล้วเปิดแอปใหม่", program));
  return core::error_with_detail(std::move(error), std::string(os_error_text));
}

core::AppError ffmpeg_stalled_error(std::uint64_t limit_secs, std::string_view step) {
  auto error = core::app_error_new(
      "ffmpeg_failed", fmt::format("ffmpeg ค้างไม่ทำงานต่อเกิน {} วินาที ({}) หยุดงานแล้ว ลองตัดต่อใหม่อีกครั้ง",
                                   limit_secs, step));
  // The code is the same as for a failed pass, so this reason, which no table row uses, is what
  // tells a stall apart.
  error.reason = "stalled";
  return error;
}

}  // namespace zorvik::media
