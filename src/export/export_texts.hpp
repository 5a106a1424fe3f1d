// The Thai texts of the export, in one place: the checks of a timeline, the warnings and
// failures of gathering its files, and the editor-project (XML) export. Texts with "{}" are fmt
// format strings; their arguments are named where they are used.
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

// Gathering the timeline's files: warnings (the export goes on without the file) and failures.
inline constexpr std::string_view kLeftOut = "{} จึงไม่ได้ใส่";
inline constexpr std::string_view kSoundEffectMissing =
    "หาไฟล์เสียงประกอบ {} ไม่เจอ (ย้ายหรือลบไปแล้ว?) จึงไม่ได้ใส่";
inline constexpr std::string_view kSoundMakeFailed = "สร้างเสียง {} ไม่ได้ จึงไม่ได้ใส่";
inline constexpr std::string_view kFileNotFound = "ไม่พบไฟล์ {}";
inline constexpr std::string_view kAssetsFolderFailed =
    "สร้างโฟลเดอร์ไฟล์ประกอบไม่ได้ ({}) — ไม่ได้ใส่โลโก้/เสียงประกอบ";
inline constexpr std::string_view kLogoPrepareFailed = "เตรียมโลโก้ ({}) ไม่ได้ จึงไม่ได้ใส่โลโก้";
inline constexpr std::string_view kHookPictureMissing =
    "หาไฟล์ภาพ Hook ไม่เจอ — ใส่ Hook เป็นข้อความอย่างเดียว";
inline constexpr std::string_view kSubtitlePicturesMissing =
    "หาภาพซับ {} บรรทัดไม่เจอ — บรรทัดนั้นมีแค่ในไฟล์ .srt";
inline constexpr std::string_view kCoverMissing = "หาไฟล์ปกคลิปไม่เจอ — ใช้เฟรมแรกของคลิปเป็นปก";
inline constexpr std::string_view kCardMissing = "หาไฟล์การ์ด {} ไม่เจอ";

// The editor-project (XML) export: `io` contexts, refusals and the font notice (the fonts' names,
// then their folder).
inline constexpr std::string_view kSaveSubtitles = "บันทึกไฟล์ซับ";
inline constexpr std::string_view kUnknownFormat = "ไม่รู้จักรูปแบบ {}";
inline constexpr std::string_view kNeedsFullPath = "ต้องเป็น path เต็มที่ลงท้ายด้วย .{}";
inline constexpr std::string_view kSaveXml = "บันทึกไฟล์ XML";
inline constexpr std::string_view kInstallFontsFirst =
    "ติดตั้งฟอนต์ของช่อง ({}) ก่อนเปิดไฟล์: ดับเบิลคลิกไฟล์ใน {} แล้วกด Install — "
    "ไม่อย่างนั้นซับ/Hook จะใช้ฟอนต์อื่น";

}  // namespace zorvik::exports::texts
