// The Thai texts of the export, in one place: so far the checks of a timeline before it is
// exported. Texts with "{}" are fmt format strings; their arguments are named where they are used.
#pragma once

#include <string_view>

namespace zorvik::exports::texts {

inline constexpr std::string_view kClipUnknownSource = "ช่วงที่ {}: ไม่รู้จักไฟล์ {}";
inline constexpr std::string_view kClipBadTime = "ช่วงที่ {}: เวลาไม่ถูกต้อง";
inline constexpr std::string_view kClipProblem = "ช่วงที่ {}: {}";
inline constexpr std::string_view kClipBadMotion = "ช่วงที่ {}: การเคลื่อนภาพไม่ถูกต้อง";
inline constexpr std::string_view kBrollBad = "B-roll ที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kBrollBadSpeakerRange = "B-roll ที่ {}: ช่วงคนพูดไม่ถูกต้อง";
inline constexpr std::string_view kBrollBadZoom = "B-roll ที่ {}: zoom ต้องอยู่ระหว่าง 1.0–2.0";
inline constexpr std::string_view kOverlayBad = "{}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kOverlayPictureNeedsLength = "{} เป็นรูปภาพ ต้องระบุความยาว";
inline constexpr std::string_view kNoClips = "ยังไม่มีช่วงวิดีโอให้ส่งออก";
inline constexpr std::string_view kTooManyItems = "ชิ้นงานบนไทม์ไลน์มากเกินไป";
inline constexpr std::string_view kBadSize = "ขนาดภาพไม่ถูกต้อง";
inline constexpr std::string_view kBadFps = "เฟรมเรตไม่ถูกต้อง";
inline constexpr std::string_view kSoundBad = "เสียงที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kSubtitleBadTime = "ซับบรรทัดที่ {}: เวลาไม่ถูกต้อง";
inline constexpr std::string_view kSubtitleStyleBad = "สไตล์ซับ: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kHighlightBad = "คำเด่นที่ {}: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kHookBad = "Hook: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kLogoNotPicture = "โลโก้ต้องเป็นไฟล์รูป";
inline constexpr std::string_view kMusicBad = "เพลง: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kFontBad = "ฟอนต์: ข้อมูลไม่ถูกต้อง";
inline constexpr std::string_view kSoundEffectBad = "เสียงประกอบ: ข้อมูลไม่ถูกต้อง";

}  // namespace zorvik::exports::texts
