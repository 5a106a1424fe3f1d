/*
 * Maps the downloader's English error output to an AppError by searching for known phrases in a
 * fixed table. classify_downloader_failure cleans the text, picks the line most likely to name the
 * cause and passes it in lower case to match_downloader_failure; only if that finds nothing does
 * it try the longer tail. The first matching row wins, so the order of the rows is part of the
 * logic. The tail goes along as detail whatever the outcome.
 */
#include "linkimport/downloader_failure.hpp"

#include "core/ascii_text.hpp"
#include "core/unicode_case.hpp"
#include "core/utf8.hpp"

#include <array>
#include <string>
#include <vector>

namespace zorvik::linkimport {
namespace {

constexpr std::size_t kTailCharacters = 4000;

// A row matches when one phrase of `any` occurs, or else when both phrases of `both` do.
struct Row {
  const char* code;
  std::vector<std::string_view> any;
  std::array<std::string_view, 2> both;  // both must be contained; unused when empty
  const char* message;
};

const std::vector<Row>& failure_table() {
  // Phrases must be lower case, as the text is lowered before the search. Specific rows stand
  // before general ones: "sign in to confirm you're not a bot" and "sign in to confirm your age"
  // both contain "sign in", so the bot and age rows must precede the general login row. Likewise
  // "ffmpeg not found" must reach the ffmpeg row before the "not found" of the last one.
  static const std::vector<Row> rows = {
      {"private",
       {"private video", "video is private", "this account is private"},
       {"is private", "error:"},
       "คลิปนี้เป็นแบบส่วนตัว (Private) ดาวน์โหลดไม่ได้ ขอไฟล์จากเจ้าของคลิปแทน"},
      {"geo_blocked",
       {"available in your country", "geo restrict", "geo-restrict", "not available in your region",
        "blocked it in your country", "from your location"},
       {},
       "คลิปนี้ถูกจำกัดให้ดูได้บางประเทศ ดาวน์โหลดจากประเทศไทยไม่ได้"},
      {"bot_check",
       {},
       {"confirm you", "not a bot"},
       "YouTube ขอให้ยืนยันว่าไม่ใช่บอท จึงดาวน์โหลดไม่ได้ตอนนี้ รอสักพักแล้วลองใหม่ "
       "หรือลองเปลี่ยนเครือข่ายอินเทอร์เน็ต"},
      {"login_required",
       {"confirm your age", "age-restricted", "age restricted", "inappropriate for some users"},
       {},
       "คลิปนี้จำกัดอายุผู้ชม ต้องเข้าสู่ระบบก่อนจึงดาวน์โหลดไม่ได้ ดาวน์โหลดไฟล์เองแล้วลากมาวางแทน"},
      {"login_required",
       {"members-only", "members only", "join this channel", "sign in", "log in", "login required",
        "login_required", "requires authentication", "registered users", "--cookies"},
       {},
       "คลิปนี้ต้องเข้าสู่ระบบหรือเป็นสมาชิกก่อนจึงจะดู ดาวน์โหลดไม่ได้ ดาวน์โหลดไฟล์เองแล้วลากมาวางแทน"},
      {"unsupported_url",
       {"unsupported url"},
       {},
       "ยังไม่รองรับลิงก์จากเว็บนี้ ลองลิงก์ YouTube, TikTok, Facebook หรือ Instagram "
       "หรือดาวน์โหลดไฟล์เองแล้วลากมาวาง"},
      {"invalid_url",
       {"is not a valid url"},
       {},
       "ลิงก์ไม่ถูกต้อง วางลิงก์คลิปที่ขึ้นต้นด้วย https:// เช่นลิงก์ YouTube หรือ TikTok"},
      {"rate_limited",
       {"http error 429", "too many requests"},
       {},
       "เว็บต้นทางจำกัดการดาวน์โหลดชั่วคราว รอสักพักแล้วลองใหม่"},
      {"disk_full",
       {"no space left", "errno 28", "disk full"},
       {},
       "พื้นที่ว่างในเครื่องไม่พอ ลบไฟล์ที่ไม่ใช้แล้วลองใหม่"},
      {"network",
       {"getaddrinfo", "errno 11001", "name or service not known", "nodename nor servname",
        "failed to resolve", "network is unreachable", "connection refused", "connection reset",
        "timed out", "unable to connect", "remote end closed", "ssl:", "connectionerror",
        "transporterror"},
       {},
       "เชื่อมต่ออินเทอร์เน็ตหรือเว็บต้นทางไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {"live",
       {"live event will begin", "premieres in", "is_upcoming", "this live event"},
       {},
       "ยังนำเข้าไลฟ์สดหรือคลิปที่ยังไม่เริ่มฉายไม่ได้ รอให้ไลฟ์จบแล้วลองใหม่"},
      {"ffmpeg_failed",
       {"ffmpeg", "postprocessing", "merging formats"},
       {},
       "รวมภาพและเสียงของคลิปไม่สำเร็จ ลองใหม่อีกครั้ง"},
      {"no_formats",
       {"requested format is not available", "no video formats found", "no formats"},
       {},
       "เว็บต้นทางไม่ให้ดาวน์โหลดคลิปนี้ ลองใหม่ภายหลัง หรือดาวน์โหลดไฟล์เองแล้วลากมาวาง"},
      {"unavailable",
       {"video unavailable", "video is unavailable", "has been removed", "no longer available",
        "http error 404", "does not exist", "not found"},
       {},
       "ไม่พบคลิปนี้ อาจถูกลบหรือปิดการมองเห็นแล้ว ตรวจลิงก์อีกครั้ง"},
  };
  return rows;
}

// The last `count` characters (code points) of valid UTF-8 text.
std::string_view last_characters(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  std::size_t i = text.size();
  while (i > 0 && seen < count) {
    --i;
    // Bytes of the form 10xxxxxx continue a character, so only lead bytes are counted and the cut
    // never falls inside one. The last 2 characters of "aกb" are 4 bytes, 3 of them for the Thai
    // letter. Shorter text comes back whole.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      ++seen;
    }
  }
  return text.substr(i);
}

}  // namespace

std::optional<core::AppError> match_downloader_failure(std::string_view lower_text) {
  for (const auto& row : failure_table()) {
    bool matched = false;
    for (const auto pattern : row.any) {
      matched = matched || lower_text.find(pattern) != std::string_view::npos;
    }
    // An empty phrase is found in every text, so without this guard a row with no pair would match
    // everything.
    if (!matched && !row.both[0].empty()) {
      matched = lower_text.find(row.both[0]) != std::string_view::npos &&
                lower_text.find(row.both[1]) != std::string_view::npos;
    }
    if (matched) {
      return core::app_error_new(row.code, row.message);
    }
  }
  return std::nullopt;
}

core::AppError classify_downloader_failure(std::string_view error_text) {
  // Invalid bytes are replaced first because last_characters relies on valid UTF-8. The line views
  // below point into this string, so it must outlive them.
  const std::string text = core::utf8_lossy(error_text);
  const std::string tail(last_characters(text, kTailCharacters));

  std::string_view key;
  std::string_view last;
  std::string_view rest = text;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const auto line = core::trim_ascii_space(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.empty()) {
      continue;
    }
    last = line;
    // Tested before lowering, so only the upper-case prefix counts; a later "ERROR:" line replaces
    // an earlier one.
    if (line.starts_with("ERROR:")) {
      key = line;
    }
  }
  if (key.empty()) {
    key = last;
  }
  // The single line goes first so that earlier noise does not decide. With a "timed out" warning
  // followed by "ERROR: Video unavailable", the line alone gives "unavailable", whereas the whole
  // tail would stop at the network row.
  auto found = match_downloader_failure(core::unicode_lower(key));
  if (!found) {
    found = match_downloader_failure(core::unicode_lower(tail));
  }
  // Empty output matches no row and ends here too.
  core::AppError error = found ? std::move(*found)
                               : core::app_error_new("download_failed",
                                                     "ดาวน์โหลดคลิปจากลิงก์ไม่สำเร็จ ลองใหม่อีกครั้ง "
                                                     "ถ้ายังไม่ได้ให้ดาวน์โหลดไฟล์เองแล้วลากมาวาง");
  return core::error_with_detail(std::move(error), tail);
}

}  // namespace zorvik::linkimport
