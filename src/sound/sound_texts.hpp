// Every Thai text of music and sound effects, in one place: the refusals and failures the
// commands answer, the credit line's pieces and the progress lines of a music add.
#pragma once

#include <string_view>

namespace zorvik::sound::texts {

// Folders.
inline constexpr std::string_view kNoDataFolder = "หาโฟลเดอร์ข้อมูลแอปไม่พบ";
inline constexpr std::string_view kNoCacheFolder = "หาโฟลเดอร์แคชไม่พบ";

// The built-in sound pack: the identifier goes between the two parts, in quotation marks.
inline constexpr std::string_view kPackSoundMissingBefore = "ไม่พบเสียงมาตรฐานของแอป \"";
inline constexpr std::string_view kPackSoundMissingAfter =
    "\" (แอปรุ่นนี้ไม่มีเสียงนี้ หรือไฟล์ติดตั้งไม่ครบ — เลือกเสียงใหม่ หรือติดตั้งแอปใหม่)";

// Local sound settings: the limit goes between the two parts.
inline constexpr std::string_view kTooManyFoldersBefore = "เพิ่มโฟลเดอร์เสียงได้สูงสุด ";
inline constexpr std::string_view kTooManyFoldersAfter = " โฟลเดอร์";
inline constexpr std::string_view kTooManyOverrides = "การแก้หมวดเสียงมีมากเกินไป";
inline constexpr std::string_view kFolderNotAbsolute = "ต้องระบุโฟลเดอร์เสียงเป็น path เต็ม";

// Synthetic sounds and prepared local sounds.
inline constexpr std::string_view kUnknownSound = "ไม่รู้จักเสียง ";
inline constexpr std::string_view kCreateSfxFolder = "สร้างโฟลเดอร์เสียงประกอบ";
inline constexpr std::string_view kSaveSfx = "บันทึกไฟล์เสียงประกอบ";
inline constexpr std::string_view kSynthesisTooSlow = "สร้างเสียงประกอบนานเกินไป ลองใหม่อีกครั้ง";
inline constexpr std::string_view kExtractionTooSlow = "แยกเสียงจากไฟล์วิดีโอนานเกินไป";
inline constexpr std::string_view kLocalSoundMissingBefore = "ไม่พบไฟล์เสียง ";
inline constexpr std::string_view kLocalSoundMissingAfter =
    " (ย้ายหรือลบไปแล้ว? กด \"สแกนใหม่\" ที่ ตั้งค่า → คลังเสียงในเครื่อง หรือเลือกเสียงใหม่)";
inline constexpr std::string_view kNotASoundFile =
    "รองรับเฉพาะไฟล์เสียง (wav mp3 m4a ogg …) หรือวิดีโอที่มีเสียง";

// Music search and the Openverse audio service.
inline constexpr std::string_view kEmptyMusicQuery = "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน";
inline constexpr std::string_view kUnreadableReply = "Openverse ตอบกลับในรูปแบบที่อ่านไม่ได้ ลองใหม่อีกครั้ง";
inline constexpr std::string_view kOpenverseRefused = "Openverse ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้นหา";
inline constexpr std::string_view kOpenverseGone =
    "ไม่พบเพลงนี้ใน Openverse แล้ว (อาจถูกลบหรือย้าย) ลองเลือกเพลงอื่น";
inline constexpr std::string_view kOpenverseDown = "Openverse ขัดข้องชั่วคราว ลองใหม่อีกครั้ง";
// The wait text goes between the two parts.
inline constexpr std::string_view kRateLimitedBefore = "ค้นหาใน Openverse ถี่เกินไป ";
inline constexpr std::string_view kRateLimitedAfter = " แล้วลองใหม่";
inline constexpr std::string_view kWaitAbout = "รอประมาณ ";
inline constexpr std::string_view kSeconds = " วินาที";
inline constexpr std::string_view kMinutes = " นาที";
inline constexpr std::string_view kWaitAWhile = "รอสักครู่";
inline constexpr std::string_view kQuotaHint =
    "Openverse ให้ค้นแบบไม่ล็อกอินได้ 20 ครั้ง/นาที และ 200 ครั้ง/วัน · "
    "แอปจะไม่ถามซ้ำจนกว่าจะครบเวลารอ · ผลค้นหาเดิมเก็บไว้ 10 นาที ไม่เสียโควตา";
inline constexpr std::string_view kMusicAttribution = "ค้นเพลงด้วย Openverse";
inline constexpr std::string_view kSfxAttribution = "ค้นเสียงด้วย Openverse";
inline constexpr std::string_view kUntitledMusic = "(ไม่มีชื่อเพลง)";
inline constexpr std::string_view kUntitledSound = "(ไม่มีชื่อเสียง)";

// Track files and their download.
inline constexpr std::string_view kBadTrackId = "รหัสเพลงไม่ถูกต้อง";
inline constexpr std::string_view kTrackLinkNotAllowed = "ลิงก์เพลงไม่ได้มาจากแหล่งที่รองรับ";
inline constexpr std::string_view kCancelled = "ยกเลิกงานแล้ว";
inline constexpr std::string_view kTrackGone = "ไฟล์เพลงนี้ไม่มีที่ต้นทางแล้ว ลองเลือกเพลงอื่น";
inline constexpr std::string_view kTrackDownloadFailed =
    "ดาวน์โหลดเพลงไม่สำเร็จ เซิร์ฟเวอร์ตอบกลับผิดปกติ ลองใหม่อีกครั้ง";
inline constexpr std::string_view kNotAudioType = "ต้นทางไม่ได้ส่งไฟล์เสียงมา ลองเลือกเพลงอื่น";
inline constexpr std::string_view kNotAudioFile = "ไฟล์ที่ได้มาไม่ใช่ไฟล์เสียงที่ใช้ได้ ลองเลือกเพลงอื่น";
inline constexpr std::string_view kTrackIncomplete = "ดาวน์โหลดเพลงยังไม่ครบ ลองใหม่อีกครั้ง";
inline constexpr std::string_view kCreateMusicFolder = "สร้างโฟลเดอร์เพลง";
inline constexpr std::string_view kSaveTrack = "บันทึกไฟล์เพลง";
inline constexpr std::string_view kCopyTrack = "คัดลอกไฟล์เพลง";
// The limit in millions of bytes goes between the two parts.
inline constexpr std::string_view kTrackTooLargeBefore = "ไฟล์เพลงใหญ่เกินกำหนด (สูงสุด ";
inline constexpr std::string_view kTrackTooLargeAfter = " MB) ลองเลือกเพลงอื่น";

// The licence sidecar and the credit line.
inline constexpr std::string_view kCreditNotWritable = "บันทึกข้อมูลสัญญาอนุญาตไม่สำเร็จ";
inline constexpr std::string_view kSaveCredit = "บันทึกข้อมูลสัญญาอนุญาต";
inline constexpr std::string_view kCreditMusic = "เพลง";
inline constexpr std::string_view kCreditSfx = "เสียงประกอบ";
inline constexpr std::string_view kCreditBy = " โดย ";
inline constexpr std::string_view kCreditSource = " · ที่มา: ";

// Music add.
inline constexpr std::string_view kItemMismatch = "ข้อมูลเพลงจาก Openverse ไม่ตรงกับที่เลือก ลองค้นหาใหม่";
inline constexpr std::string_view kSfxShareAlike =
    "เสียงนี้ใช้สัญญาอนุญาต CC BY-SA ซึ่งบังคับให้คลิปที่ใส่เสียงนี้ต้องเผยแพร่ด้วยสัญญาเดียวกัน "
    "แอปจึงไม่ใช้กับเสียงประกอบ ลองเลือกเสียงอื่น";
// The licence's label goes between the two parts.
inline constexpr std::string_view kLicenceNowBefore = "เพลงนี้ตอนนี้ใช้สัญญาอนุญาต ";
inline constexpr std::string_view kLicenceNowAfter =
    " ซึ่งไม่อนุญาตให้ใช้เชิงพาณิชย์หรือดัดแปลง จึงไม่เพิ่มให้ ลองเลือกเพลงอื่น";
inline constexpr std::string_view kUnknownLicence = "ที่ไม่ทราบ";
inline constexpr std::string_view kNotSfx = "รายการนี้ไม่ใช่เสียงประกอบ (เช่น เพลงหรือเสียงพูด) จึงไม่เพิ่มให้";
inline constexpr std::string_view kNotMusic =
    "รายการนี้ไม่ใช่เพลง (เช่น เสียงประกอบหรือเสียงพูด) จึงไม่เพิ่มเป็นเพลงพื้นหลัง";
// The limit in seconds goes between the two parts.
inline constexpr std::string_view kTooLongBefore = "เสียงนี้ยาวเกิน ";
inline constexpr std::string_view kTooLongAfter = " วินาที ไม่เหมาะเป็นเสียงประกอบ";
inline constexpr std::string_view kNoLongerAllowed =
    "เพลงนี้ใช้ไม่ได้แล้ว (ลิงก์ไฟล์หรือข้อมูลไม่ครบ) ลองเลือกเพลงอื่น";
inline constexpr std::string_view kTrackHasNoSound = "ไฟล์ที่ได้มาไม่มีเสียง ลองเลือกเพลงอื่น";
inline constexpr std::string_view kAlreadyAdded = "มีเพลงนี้อยู่แล้ว";
inline constexpr std::string_view kCheckingLicence = "กำลังตรวจสัญญาอนุญาตของเพลง";
inline constexpr std::string_view kDownloadingTrack = "กำลังดาวน์โหลดเพลง";
inline constexpr std::string_view kCheckingFile = "กำลังตรวจไฟล์";
inline constexpr std::string_view kTrackAdded = "เพิ่มเพลงแล้ว";

// Opening a local audio file to the page.
inline constexpr std::string_view kOnlyAudioFiles =
    "รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac";

// Beat detection.
inline constexpr std::string_view kBeatsStep = "อ่านจังหวะเพลง";
inline constexpr std::string_view kBeatsTooSlow = "อ่านจังหวะเพลงนานเกินไป ลองเพลงอื่น";
inline constexpr std::string_view kBeatsTooShort = "เพลงนี้สั้นเกินไป หรือไม่มีเสียง";
inline constexpr std::string_view kAnalyseBeats = "วิเคราะห์จังหวะเพลง";

}  // namespace zorvik::sound::texts
