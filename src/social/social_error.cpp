/*
 * Builds the error value for each way a sign-in, a post or an upload can fail, pairing a
 * machine-readable code with a finished Thai message and a retry flag. The builders end in
 * social_failure, which leaves retry off unless it is passed. Several failures share one code and
 * differ in message or retry, so the code alone does not identify the cause. No state is kept
 * between calls. The most branching is in tiktok_publish_failed_error, which turns TikTok's reason
 * text into a code and wording.
 */
#include "social/social_error.hpp"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace zorvik::social {
namespace {

// Copies the code and takes over the message, so the result owns its text and does not depend on
// the caller's buffers. Retry must be passed explicitly; a new error left at the default tells the
// page that repeating the action will not help.
SocialError social_failure(std::string_view code, std::string message, bool retry = false) {
  return SocialError{std::string(code), std::move(message), retry};
}

}  // namespace

const core::record::Table& SocialError::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SocialError::code>("code"),
      record::written<&SocialError::message>("message"),
      record::written<&SocialError::retry>("retry"),
  };
  // Static, since a reference to it is returned and must stay valid after the call.
  static constexpr record::Table kTable{"SocialError", kFields};
  return kTable;
}

SocialError social_off_error() {
  return social_failure("social_off", "การโพสต์ตรงจากแอปยังไม่เปิดให้บริการ");
}

SocialError not_configured_error(SocialPlatform platform) {
  const auto name = platform_display_name(platform);
  return social_failure(
      "social_not_configured",
      fmt::format("ยังไม่ได้ตั้งค่าแอป {} ของ Zorvik (client ID) — โพสต์ไป {} ยังใช้ไม่ได้", name, name));
}

// The detail is inserted as a format argument, so braces inside it stay plain text and are not
// read as placeholders.
SocialError internal_error(std::string_view detail) {
  return social_failure("social_internal", fmt::format("เกิดข้อผิดพลาดในแอป: {}", detail));
}

SocialError bad_connection_error() {
  return social_failure("social_bad_request", "บัญชีที่เลือกไม่ถูกต้อง");
}

// Shares its code with bad_connection_error; here the message asks the user to pick an account,
// there it says the chosen one is not valid.
SocialError no_account_error() {
  return social_failure("social_bad_request", "เลือกบัญชีก่อนโพสต์");
}

// Also returned by tiktok_publish_failed_error for auth_removed, so a new wording here changes
// that outcome too.
SocialError reconnect_error(SocialPlatform platform) {
  return social_failure("social_reconnect",
                        fmt::format("การเชื่อมบัญชี {} หมดอายุหรือถูกยกเลิก · กด \"เชื่อมบัญชีใหม่\" ในหน้าช่อง",
                                    platform_display_name(platform)));
}

// Takes only the cause; the surrounding text already says the clip cannot be read and suggests
// editing it again, so the reason should be a short phrase such as kFileEmpty.
SocialError file_error(std::string_view reason) {
  return social_failure("social_file",
                        fmt::format("อ่านไฟล์คลิปไม่ได้: {} · ลองตัดต่อใหม่แล้วโพสต์อีกครั้ง", reason));
}

SocialError privacy_missing_error() {
  return social_failure("social_privacy", "เลือก \"ใครดูได้\" ก่อนโพสต์");
}

SocialError branded_self_only_error() {
  return social_failure("social_privacy",
                        "คอนเทนต์ที่มีผู้สนับสนุน (Branded content) ตั้งเป็น \"เฉพาะฉัน\" ไม่ได้");
}

SocialError youtube_title_missing_error() {
  return social_failure("social_bad_request", "ใส่ชื่อคลิปก่อนโพสต์ไป YouTube");
}

SocialError connect_cancelled_error() {
  return social_failure("social_cancelled", "ยกเลิกการเชื่อมบัญชีแล้ว");
}

// Uses social_timeout like request_timeout_error, but with retry off. The 5 minutes are fixed text
// in the message, so a changed wait limit must be changed here as well.
SocialError browser_wait_timeout_error() {
  return social_failure("social_timeout", "รอยืนยันในเบราว์เซอร์นานเกินไป (เกิน 5 นาที) · ลองเชื่อมบัญชีใหม่");
}

SocialError state_mismatch_error() {
  return social_failure("social_state", "หน้ายืนยันในเบราว์เซอร์ไม่ตรงกับที่แอปเปิด · ลองเชื่อมบัญชีใหม่");
}

SocialError sign_in_refused_error() {
  return social_failure("social_denied", "ยกเลิกในเบราว์เซอร์ · ยังไม่ได้เชื่อมบัญชี");
}

SocialError sign_in_without_code_error() {
  return social_failure("social_denied", "เบราว์เซอร์ไม่ได้ส่งรหัสยืนยันกลับมา · ลองใหม่");
}

SocialError sign_in_failed_error(std::string_view detail) {
  return social_failure("social_denied", fmt::format("เชื่อมบัญชีไม่สำเร็จ: {}", detail));
}

SocialError browser_error() {
  return social_failure("social_browser", "เปิดเบราว์เซอร์ไม่ได้ · ลองอีกครั้ง");
}

SocialError broker_not_ready_error() {
  return social_failure("social_broker", "เซิร์ฟเวอร์ของ Zorvik ยังไม่พร้อมเชื่อม TikTok · ลองใหม่ภายหลัง");
}

SocialError tiktok_token_server_error() {
  return social_failure("social_server", "เชื่อม TikTok ไม่สำเร็จ (เซิร์ฟเวอร์ขัดข้องชั่วคราว) · ลองอีกครั้ง",
                        true);
}

SocialError tiktok_token_refused_error(std::string_view error) {
  return social_failure("social_http", fmt::format("TikTok ไม่ให้ token ({})", error));
}

SocialError tiktok_no_token_error() {
  return social_failure("social_http", "TikTok ไม่ได้ส่ง token กลับมา");
}

SocialError google_no_token_error() {
  return social_failure("social_http", "Google ไม่ได้ส่ง token กลับมา");
}

// The account was connected without the posting permission, so the message asks the user to
// connect again and allow everything. Repeating the same request cannot add the permission, hence
// no retry.
SocialError tiktok_connect_scope_error() {
  return social_failure("social_scope",
                        "ตอนเชื่อมบัญชี TikTok ไม่ได้อนุญาตให้โพสต์วิดีโอ · เชื่อมใหม่แล้วอนุญาตทุกข้อ");
}

SocialError youtube_connect_scope_error() {
  return social_failure("social_scope",
                        "ตอนเชื่อมบัญชีไม่ได้ติ๊ก \"จัดการวิดีโอ YouTube\" · เชื่อมใหม่แล้วอนุญาตทุกข้อ");
}

SocialError request_timeout_error() {
  return social_failure("social_timeout", "เชื่อมต่อนานเกินไป · ตรวจอินเทอร์เน็ตแล้วลองอีกครั้ง", true);
}

SocialError network_error() {
  return social_failure("social_network", "เชื่อมต่ออินเทอร์เน็ตไม่ได้ · ตรวจการเชื่อมต่อแล้วลองอีกครั้ง", true);
}

// General cancel text; youtube_post_cancelled_error and tiktok_post_cancelled_error use the same
// code but also say what the platform received.
SocialError request_cancelled_error() {
  return social_failure("social_cancelled", "ยกเลิกการโพสต์แล้ว");
}

SocialError rate_error() {
  return social_failure("social_rate", "ส่งคำขอถี่เกินไป · รอสักครู่แล้วลองอีกครั้ง", true);
}

SocialError tiktok_post_scope_error() {
  return social_failure("social_scope",
                        "ตอนเชื่อมบัญชี TikTok ไม่ได้อนุญาตให้โพสต์ · เชื่อมบัญชีใหม่แล้วกดอนุญาตทุกข้อ");
}

SocialError youtube_upload_scope_error() {
  return social_failure("social_scope",
                        "ตอนเชื่อมบัญชีไม่ได้อนุญาตให้อัปโหลดวิดีโอ · เชื่อมบัญชีใหม่แล้วติ๊กอนุญาตทุกข้อ");
}

// This limit belongs to the whole app, counted over its users, not to one account. It has retry
// on, while the per-account tiktok_daily_cap_error has retry off.
SocialError app_cap_error() {
  return social_failure(
      "social_app_cap",
      "วันนี้มีคนโพสต์ผ่าน Zorvik ครบจำนวนที่ TikTok ให้แล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง", true);
}

SocialError tiktok_daily_cap_error() {
  return social_failure("social_daily_cap",
                        "วันนี้บัญชีนี้โพสต์ครบจำนวนที่ TikTok ให้แล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง");
}

SocialError youtube_daily_cap_error() {
  return social_failure("social_daily_cap", "วันนี้ช่องนี้อัปโหลดครบจำนวนที่ YouTube ให้แล้ว · ลองใหม่พรุ่งนี้");
}

SocialError tiktok_privacy_mismatch_error() {
  return social_failure("social_privacy",
                        "ตัวเลือก \"ใครดูได้\" ไม่ตรงกับที่บัญชีนี้ใช้ได้ · เลือกใหม่แล้วโพสต์อีกครั้ง");
}

SocialError banned_error() {
  return social_failure("social_banned", "TikTok ไม่ให้บัญชีนี้โพสต์ตอนนี้ · ตรวจสถานะบัญชีในแอป TikTok");
}

SocialError private_only_error() {
  return social_failure("social_private_only",
                        "แอป Zorvik ยังไม่ผ่านการตรวจของ TikTok — ตอนนี้โพสต์ได้เฉพาะบัญชีที่ตั้งเป็นส่วนตัว "
                        "(และโพสต์จะเห็นแค่คุณ) · บันทึก MP4 ไปโพสต์เองได้");
}

SocialError tiktok_invalid_param_error(std::string_view detail) {
  return social_failure("social_bad_request", fmt::format("TikTok ไม่รับข้อมูลโพสต์: {}", detail));
}

// The app's shared YouTube upload quota, distinct from the per-channel cap in
// youtube_daily_cap_error: the code differs and retry is on.
SocialError youtube_quota_error() {
  return social_failure(
      "social_quota",
      "วันนี้ Zorvik ใช้โควต้าอัปโหลดของ YouTube ครบแล้ว · ลองใหม่พรุ่งนี้ หรือบันทึก MP4 ไปโพสต์เอง", true);
}

SocialError no_channel_error() {
  return social_failure(
      "social_no_channel",
      "บัญชี Google นี้ยังไม่มีช่อง YouTube · สร้างช่องที่ https://www.youtube.com ก่อนแล้วเชื่อมใหม่");
}

SocialError youtube_invalid_title_error() {
  return social_failure("social_bad_request", "YouTube ไม่รับชื่อคลิปนี้ (ห้ามว่าง ไม่เกิน 100 ตัว ห้ามมี < >)");
}

SocialError youtube_invalid_tags_error() {
  return social_failure("social_bad_request", "YouTube ไม่รับแท็กเหล่านี้ (รวมไม่เกิน 500 ตัว)");
}

// The limit is given in bytes, not characters: a Thai letter takes 3 bytes in UTF-8, so 5,000
// bytes hold about 1,666 of them.
SocialError youtube_invalid_description_error() {
  return social_failure("social_bad_request", "YouTube ไม่รับคำอธิบายนี้ (ไม่เกิน 5,000 ไบต์ ห้ามมี < >)");
}

SocialError tiktok_server_error() {
  return social_failure("social_server", "TikTok ขัดข้องชั่วคราว · ลองอีกครั้งในอีกสักครู่", true);
}

SocialError youtube_server_error() {
  return social_failure("social_server", "YouTube ขัดข้องชั่วคราว · ลองอีกครั้งในอีกสักครู่", true);
}

SocialError tiktok_http_error(int status, std::string_view code) {
  return social_failure(
      "social_http", code.empty() ? fmt::format("TikTok ตอบกลับผิดปกติ (รหัส {})", status)
                                  : fmt::format("TikTok ตอบกลับผิดปกติ (รหัส {} · {})", status, code));
}

// For status 403, the reason "forbidden" gives the ending "(รหัส 403 · forbidden)", and an empty
// reason gives "(รหัส 403)" with no dangling separator.
SocialError youtube_http_error(int status, std::string_view reason) {
  return social_failure("social_http",
                        reason.empty()
                            ? fmt::format("YouTube ตอบกลับผิดปกติ (รหัส {})", status)
                            : fmt::format("YouTube ตอบกลับผิดปกติ (รหัส {} · {})", status, reason));
}

SocialError youtube_no_location_error() {
  return social_failure("social_http", "YouTube ไม่ได้ส่งที่อยู่สำหรับอัปโหลด");
}

SocialError youtube_bad_location_error() {
  return social_failure("social_http", "ที่อยู่อัปโหลดของ YouTube ไม่ถูกต้อง");
}

SocialError youtube_no_video_id_error() {
  return social_failure("social_http", "YouTube ไม่ได้ส่งรหัสวิดีโอกลับมา");
}

SocialError youtube_upload_expired_error() {
  return social_failure("social_upload_expired",
                        "การอัปโหลดค้างนานเกินไปจน YouTube ยกเลิก · กดลองอีกครั้งเพื่อเริ่มใหม่", true);
}

SocialError youtube_post_cancelled_error() {
  return social_failure("social_cancelled", "ยกเลิกการโพสต์แล้ว (YouTube ไม่ได้รับคลิป)");
}

SocialError tiktok_no_publish_id_error() {
  return social_failure("social_http", "TikTok ไม่ได้ส่งรหัสโพสต์กลับมา");
}

SocialError tiktok_no_upload_url_error() {
  return social_failure("social_http", "TikTok ไม่ได้ส่งที่อยู่สำหรับอัปโหลด");
}

SocialError tiktok_bad_upload_url_error() {
  return social_failure("social_http", "ที่อยู่อัปโหลดของ TikTok ไม่ถูกต้อง");
}

SocialError tiktok_upload_expired_error() {
  return social_failure("social_upload_expired",
                        "ที่อยู่อัปโหลดของ TikTok หมดอายุ (เกิน 1 ชั่วโมง) · กดลองอีกครั้งเพื่อเริ่มใหม่", true);
}

SocialError tiktok_upload_server_error() {
  return social_failure("social_server", "TikTok ขัดข้องระหว่างอัปโหลด", true);
}

SocialError tiktok_file_refused_error(int status) {
  return social_failure("social_http", fmt::format("TikTok ไม่รับไฟล์ (รหัส {})", status));
}

// States that the clip was not received in full and that no post will appear, so it fits only a
// cancel that came before the upload finished.
SocialError tiktok_post_cancelled_error() {
  return social_failure("social_cancelled", "ยกเลิกการโพสต์แล้ว (TikTok ยังไม่ได้รับคลิปครบ จะไม่ขึ้นโพสต์)");
}

// Order matters: internal and auth_removed leave early with codes of their own, an empty reason
// has nothing to quote, and the rest become social_failed with retry off.
SocialError tiktok_publish_failed_error(std::string_view reason) {
  if (reason == "internal") {
    return social_failure("social_server", "TikTok ประมวลผลไม่สำเร็จ · ลองอีกครั้ง", true);
  }
  if (reason == "auth_removed") {
    return reconnect_error(SocialPlatform::tiktok);
  }
  constexpr std::string_view kGeneric = "TikTok ประมวลผลคลิปไม่สำเร็จ";
  // Returns before the format at the end, which would otherwise close the message with an empty
  // "()".
  if (reason.empty()) {
    return social_failure("social_failed", std::string(kGeneric));
  }
  // The lookup compares whole strings, so spam_risk does not cover spam_risk_text and each needs
  // its own row. The array size is part of the type: adding a row means raising the 9.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kReasons = {{
      {"spam_risk", "TikTok ไม่รับโพสต์นี้ (ข้อความหรือเนื้อหาเข้าข่ายสแปม) · ลองแก้แคปชัน"},
      {"spam_risk_text", "TikTok ไม่รับโพสต์นี้ (ข้อความหรือเนื้อหาเข้าข่ายสแปม) · ลองแก้แคปชัน"},
      {"spam_risk_too_many_posts", "วันนี้บัญชีนี้โพสต์ครบจำนวนที่ TikTok ให้แล้ว"},
      {"spam_risk_user_banned_from_posting", "TikTok ไม่ให้บัญชีนี้โพสต์ตอนนี้"},
      {"publish_cancelled", "การโพสต์ถูกยกเลิก"},
      {"duration_check_failed", "คลิปยาวเกินที่บัญชีนี้โพสต์ได้"},
      {"frame_rate_check_failed", "เฟรมเรตไม่อยู่ในช่วงที่ TikTok รับ (23–60 fps)"},
      {"picture_size_check_failed", "ขนาดภาพไม่อยู่ในช่วงที่ TikTok รับ (360–4096 px)"},
      {"file_format_check_failed", "TikTok ไม่รับรูปแบบไฟล์นี้ (ใช้ MP4 H.264)"},
  }};
  // Stays in place for a reason that is not in the table, so the user still gets a general
  // sentence.
  std::string_view text = kGeneric;
  for (const auto& [known, message] : kReasons) {
    if (known == reason) {
      text = message;
      break;
    }
  }
  // The raw reason is kept in brackets: an unlisted "abc" gives the generic text followed by
  // "(abc)", so TikTok's own value stays visible.
  return social_failure("social_failed", fmt::format("{} ({})", text, reason));
}

}  // namespace zorvik::social
