// The Thai texts of the render's sound: the checks of its sound sources, the mix pass's step and
// progress, and the voice-effect preview's failures.
#pragma once

#include <string_view>

namespace zorvik::render::texts {

// Sound sources ({0}: the resolved path unless said otherwise).
inline constexpr std::string_view kBumperImageMissing = "ไม่พบไฟล์ {}: {}";  // "Intro"/"Outro"
inline constexpr std::string_view kBumperMissing =
    "ไม่พบไฟล์คลิป {}: {} (ย้ายหรือลบไปแล้ว? เลือกใหม่ในสไตล์ของช่อง)";
inline constexpr std::string_view kBumperNoPicture = "คลิป {} ไม่มีภาพ: {}";
inline constexpr std::string_view kMusicMissing =
    "ไม่พบไฟล์เพลง: {} (ย้ายหรือลบไปแล้ว? เพิ่มเพลงใหม่ในหน้าเพลง & เสียงประกอบ)";
inline constexpr std::string_view kMusicSilentOrShort = "ไฟล์เพลงไม่มีเสียงหรือสั้นเกินไป: {}";
inline constexpr std::string_view kSfxMissing =
    "ไม่พบไฟล์เสียงประกอบ: {} (ย้ายหรือลบไปแล้ว? เปลี่ยนเสียงในขั้นตกแต่ง หรือกด \"สแกนใหม่\" ที่ "
    "ตั้งค่า → คลังเสียงในเครื่อง)";
inline constexpr std::string_view kSfxSilent = "ไฟล์เสียงประกอบไม่มีเสียง: {}";
inline constexpr std::string_view kDubMissing = "ไม่พบไฟล์เสียงพากย์: {} (สร้างเสียงพากย์ใหม่)";
inline constexpr std::string_view kDubSilent = "ไฟล์เสียงพากย์ไม่มีเสียง: {}";
inline constexpr std::string_view kVoiceLineMissing =
    "ไม่พบไฟล์เสียงพากย์บรรทัดที่ {}: {} (สร้างเสียงพากย์ใหม่ในหน้า Storyboard)";

// The mix pass.
inline constexpr std::string_view kMixStep = "ผสมเสียง";
inline constexpr std::string_view kMixing = "กำลังผสมเสียง";

// The voice-effect preview.
inline constexpr std::string_view kPreviewFileMissing = "ไม่พบไฟล์: {}";
inline constexpr std::string_view kPreviewBadStart = "เวลาเริ่มไม่ถูกต้อง";
inline constexpr std::string_view kPreviewStep = "ลองฟังเอฟเฟกต์เสียง";
inline constexpr std::string_view kPreviewTooLong = "ทำเสียงตัวอย่างนานเกินไป ลองใหม่อีกครั้ง";
inline constexpr std::string_view kPreviewReadContext = "อ่านเสียงตัวอย่าง";

// The timeline words.
inline constexpr std::string_view kTimelineWordsContext = "อ่านคำบรรยาย";

}  // namespace zorvik::render::texts
