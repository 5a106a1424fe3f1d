// The Thai texts of the render command and its job in one place: error messages, the step
// names ffmpeg failures name, the contexts of I/O failures and the progress messages.
#pragma once

#include <string_view>

namespace zorvik::render::texts {

// Refusals of the command.
inline constexpr std::string_view kInvalidEdlPrefix = "แผนการตัดต่อไม่ถูกต้อง: ";
inline constexpr std::string_view kItemTimeBeyondBody = "เวลาของ {} เกินความยาววิดีโอ";

// Output path checks.
inline constexpr std::string_view kOutNotAbsolute = "ต้องระบุที่บันทึกไฟล์เป็น path เต็ม";
inline constexpr std::string_view kOutNotMp4 = "ไฟล์ผลลัพธ์ต้องเป็น .mp4";
inline constexpr std::string_view kOutNotChosen =
    "บันทึกวิดีโอได้เฉพาะในโฟลเดอร์โปรเจกต์ หรือที่ที่เลือกในหน้าต่างบันทึก";
inline constexpr std::string_view kOutMissingFolder = "ไม่พบไฟล์ {} ไฟล์อาจถูกย้ายหรือลบไปแล้ว";
inline constexpr std::string_view kOutIsSource = "ห้ามบันทึกทับไฟล์ต้นฉบับ";

// Planning.
inline constexpr std::string_view kSourceNotListed = "ช่วงที่ {} อ้างถึงไฟล์ {} ที่ไม่มีในรายการ";
inline constexpr std::string_view kSourceHasNoPicture = "ไฟล์ {} ไม่มีภาพ";
inline constexpr std::string_view kRangeAfterEnd = "ช่วงที่ {} เริ่มหลังจากคลิปจบแล้ว";
inline constexpr std::string_view kFrameImageMissing = "ไม่พบภาพกรอบของช่วงที่ {}: {} (กดตัดต่อใหม่)";
inline constexpr std::string_view kNoRoomForCuts =
    "พื้นที่ว่างในเครื่องไม่พอสำหรับไฟล์ชั่วคราวของการตัดต่อ ต้องใช้ประมาณ {:.1f} GiB แต่เหลือ {:.1f} GiB "
    "(ลบไฟล์ที่ไม่ใช้แล้วลองใหม่)";

// I/O contexts.
inline constexpr std::string_view kWorkFolderContext = "สร้างโฟลเดอร์ชั่วคราว";
inline constexpr std::string_view kPictureListContext = "เขียนรายการคลิป";
inline constexpr std::string_view kSoundListContext = "เขียนรายการเสียง";
inline constexpr std::string_view kStabFileContext = "เขียนไฟล์กันสั่น";
inline constexpr std::string_view kTempOutputContext = "สร้างไฟล์ชั่วคราว";
inline constexpr std::string_view kSaveVideoContext = "บันทึกไฟล์วิดีโอ";

// Step names of the passes.
inline constexpr std::string_view kCutStep = "ตัดช่วงที่ {}";
// A cut whose files do not hold what it was asked for: {0} the range's number, {1} and {2} the
// frames written and asked for, {3} and {4} the sound samples.
inline constexpr std::string_view kCutIncomplete =
    "ตัดช่วงที่ {0} ได้ไม่ครบ: ภาพ {1} จาก {2} เฟรม เสียง {3} จาก {4} ตัวอย่าง "
    "(ไฟล์ต้นฉบับอาจเสียหายหรืออ่านช่วงนี้ไม่ได้)";
inline constexpr std::string_view kJoinStep = "ต่อคลิป";
inline constexpr std::string_view kMeasureStep = "วัดระดับเสียง";
inline constexpr std::string_view kComposeStep = "ประกอบวิดีโอ";
inline constexpr std::string_view kPictureSoundStep = "รวมภาพกับเสียง";

// Progress.
inline constexpr std::string_view kQueueWait = "รอคิวตัดต่อ (ทำทีละไฟล์)";
inline constexpr std::string_view kProbing = "กำลังตรวจไฟล์ต้นฉบับ";
inline constexpr std::string_view kCutting = "กำลังตัดช่วงที่ {}/{}";
inline constexpr std::string_view kJoining = "กำลังต่อคลิป";
inline constexpr std::string_view kMeasuring = "กำลังวัดระดับเสียง";
inline constexpr std::string_view kComposing = "กำลังประกอบวิดีโอ";
inline constexpr std::string_view kDone = "เสร็จแล้ว";

// Items named in `kItemTimeBeyondBody`.
inline constexpr std::string_view kItemOverlay = "overlay ที่ {}";
inline constexpr std::string_view kItemSfx = "เสียงประกอบที่ {}";
inline constexpr std::string_view kItemVoice = "เสียงพากย์บรรทัดที่ {}";
inline constexpr std::string_view kItemTransition = "ทรานสิชันที่ {}";
inline constexpr std::string_view kItemFreeze = "จุดหยุดภาพที่ {}";
inline constexpr std::string_view kItemVoiceFx = "เอฟเฟกต์เสียงพูดช่วงที่ {}";

}  // namespace zorvik::render::texts
