// Every Thai text of the background matting, written once: error messages, progress messages
// and the step names that ffmpeg failures carry.
#pragma once

#include <string_view>

namespace zorvik::matte::texts {

// Model files.
inline constexpr std::string_view kNoModelFolder = "ยังไม่ได้กำหนดโฟลเดอร์โมเดลตัดพื้นหลัง";
// The slot takes the model size in whole megabytes, rounded up: 15 for the full-precision file, 8
// for the half-precision one. fetch_matte_model fills it through fmt::runtime, so a wrong number
// of slots shows up only when the message is built, not at compile time.
inline constexpr std::string_view kModelDownloadNetwork =
    "ดาวน์โหลดโมเดลตัดพื้นหลังไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่ (ใช้ครั้งแรกครั้งเดียว ~{} MB)";
// Sent with each "download" progress report of matte_download_model.
inline constexpr std::string_view kDownloadingModel = "กำลังดาวน์โหลดโมเดลตัดพื้นหลัง";
inline constexpr std::string_view kPreparingModel = "กำลังเตรียมโมเดลตัดพื้นหลัง";

// The matting task.
inline constexpr std::string_view kGpuUnusable = "ใช้การ์ดจอตัดพื้นหลังไม่ได้";
inline constexpr std::string_view kModelUnloadable =
    "โหลดโมเดลตัดพื้นหลังไม่สำเร็จ ลองลบแล้วดาวน์โหลดโมเดลใหม่";
inline constexpr std::string_view kMatteFailed = "ตัดพื้นหลังไม่สำเร็จ";
// Concerns the chosen time range; kNoVideo below is for a file that has no picture at all.
inline constexpr std::string_view kNoFrames = "ช่วงเวลาที่เลือกไม่มีภาพ";
// A step name is a bare phrase for the action, without a word for failure, because the error text
// is put together around it.
inline constexpr std::string_view kStepReadFrames = "อ่านภาพสำหรับตัดพื้นหลัง";
inline constexpr std::string_view kStepWriteMatte = "บันทึกวิดีโอตัดพื้นหลัง";

// The matting job.
inline constexpr std::string_view kMissingFile = "ไม่พบไฟล์ {} ไฟล์อาจถูกย้ายหรือลบไปแล้ว";
inline constexpr std::string_view kBadRange = "ช่วงเวลาที่จะตัดพื้นหลังไม่ถูกต้อง";
// The slot is the limit in seconds, so this wording does not change when the limit does.
inline constexpr std::string_view kRangeTooLong = "ตัดพื้นหลังได้ครั้งละไม่เกิน {} วินาที";
inline constexpr std::string_view kUnknownProvider = "ไม่รู้จักตัวประมวลผล {} (ใช้ auto หรือ cpu)";
// Unlike kRangeTooLong, the bounds are written into the text itself; a change of the accepted
// range has to be repeated here.
inline constexpr std::string_view kBadRatio = "downsampleRatio ต้องอยู่ระหว่าง 0.05–1.0";
inline constexpr std::string_view kNoVideo = "ไฟล์นี้ไม่มีภาพ";
inline constexpr std::string_view kRangeAfterEnd = "ช่วงเวลาที่จะตัดพื้นหลังอยู่หลังจากคลิปจบแล้ว";
inline constexpr std::string_view kReadSource = "อ่านไฟล์ต้นฉบับ";
inline constexpr std::string_view kMakeMatteFolder = "สร้างโฟลเดอร์ matte";
inline constexpr std::string_view kMatteTask = "ตัดพื้นหลัง";
inline constexpr std::string_view kSaveMatte = "บันทึกไฟล์ตัดพื้นหลัง";
inline constexpr std::string_view kMatting = "กำลังตัดพื้นหลัง";
// Two slots filled by position: the frame count reached comes before the total, as in 120/300.
inline constexpr std::string_view kMattingFrames = "กำลังตัดพื้นหลัง {}/{} เฟรม";
inline constexpr std::string_view kMatteDone = "ตัดพื้นหลังเสร็จแล้ว";
inline constexpr std::string_view kMatteReused = "ใช้ไฟล์ตัดพื้นหลังที่ทำไว้แล้ว";

// The preview.
inline constexpr std::string_view kBadVideoSize = "ขนาดวิดีโอไม่ถูกต้อง";
inline constexpr std::string_view kMakePreviewFolder = "สร้างโฟลเดอร์ตัวอย่าง";
inline constexpr std::string_view kSavePreview = "บันทึกตัวอย่าง";
inline constexpr std::string_view kComposingPreview = "กำลังประกอบตัวอย่าง";
inline constexpr std::string_view kPreviewReady = "ตัวอย่าง Matte พร้อมแล้ว";
inline constexpr std::string_view kStepComposePreview = "ประกอบตัวอย่าง Matte";

}  // namespace zorvik::matte::texts
