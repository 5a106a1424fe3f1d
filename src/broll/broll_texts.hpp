// Every Thai text of stock footage, in one place: the refusals and failures the commands answer
// and the progress lines of a download. The catalogue clients' own texts (each names its
// catalogue) live beside their clients.
#pragma once

#include <string_view>

namespace zorvik::broll::texts {

// Hits sent back by the front end.
inline constexpr std::string_view kUnknownProvider = "ไม่รู้จักแหล่งวิดีโอ ";
inline constexpr std::string_view kBadId = "รหัสวิดีโอไม่ถูกต้อง";
inline constexpr std::string_view kLinkNotAllowed = "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ";
inline constexpr std::string_view kPreviewLinkNotAllowed = "ลิงก์ตัวอย่างไม่ได้มาจากแหล่งที่รองรับ";

// The search.
inline constexpr std::string_view kKeychainUnreadable = "อ่าน key จากเครื่องไม่ได้";
inline constexpr std::string_view kNoPexelsKey = "ยังไม่มี key ของ Pexels — ใส่ได้ที่ ตั้งค่า → แหล่ง AI (ฟรี)";
inline constexpr std::string_view kNoPixabayKey =
    "ยังไม่มี key ของ Pixabay — ใส่ได้ที่ ตั้งค่า → แหล่ง AI → B-roll (ฟรี)";
inline constexpr std::string_view kUnknownSource = "ไม่รู้จักแหล่งภาพ ";
inline constexpr std::string_view kEmptyQuery = "พิมพ์คำค้นหาก่อน";
inline constexpr std::string_view kQueryTooLong = "คำค้นหายาวเกินไป (สูงสุด 100 ตัวอักษร)";

// Previews.
inline constexpr std::string_view kBadPreviewKind = "kind ต้องเป็น thumb หรือ video";
inline constexpr std::string_view kStillHasNoPreview = "ภาพนิ่งไม่มีตัวอย่างวิดีโอ";
inline constexpr std::string_view kPreviewNotMedia = "ไฟล์ตัวอย่างที่ได้มาไม่ใช่รูป/วิดีโอ";
inline constexpr std::string_view kNoCacheFolder = "หาโฟลเดอร์แคชไม่พบ";

// Downloads.
inline constexpr std::string_view kBadOutputSize = "ขนาดวิดีโอไม่ถูกต้อง";
inline constexpr std::string_view kNoClipRendition = "คลิปนี้ไม่มีไฟล์ mp4 ที่ใช้ได้ ลองเลือกคลิปอื่น";
inline constexpr std::string_view kNoPhotoRendition = "ภาพนี้ไม่มีไฟล์ JPG / PNG ที่ใช้ได้ ลองเลือกภาพอื่น";
inline constexpr std::string_view kClipNotVideo = "ไฟล์ที่ดาวน์โหลดมาไม่ใช่วิดีโอที่ใช้ได้ ลองเลือกคลิปอื่น";
inline constexpr std::string_view kPhotoNotImage = "ไฟล์ที่ดาวน์โหลดมาไม่ใช่รูปภาพที่ใช้ได้ ลองเลือกภาพอื่น";
inline constexpr std::string_view kMotionTooSlow = "ทำภาพเคลื่อนไหวนานเกินไป ลองเลือกภาพอื่น";
inline constexpr std::string_view kMotionNotVideo = "ทำภาพเคลื่อนไหวไม่สำเร็จ ลองเลือกภาพอื่น";
inline constexpr std::string_view kSaveMotion = "บันทึกภาพเคลื่อนไหว";
inline constexpr std::string_view kSaveClipCredit = "บันทึกเครดิตวิดีโอ";
inline constexpr std::string_view kSavePhotoCredit = "บันทึกเครดิตภาพ";

inline constexpr std::string_view kDownloadingClip = "กำลังดาวน์โหลด B-roll";
inline constexpr std::string_view kDownloadingPhoto = "กำลังดาวน์โหลดภาพ";
inline constexpr std::string_view kCheckingFile = "กำลังตรวจไฟล์";
inline constexpr std::string_view kMakingMotion = "กำลังทำภาพให้ขยับช้า ๆ";
inline constexpr std::string_view kDone = "ดาวน์โหลดเสร็จแล้ว";

// AI frames: the limit's text is built around the count.
inline constexpr std::string_view kTooManyFramesBefore = "ส่งภาพให้ AI ตรวจได้ครั้งละไม่เกิน ";
inline constexpr std::string_view kTooManyFramesAfter = " ภาพ";

}  // namespace zorvik::broll::texts
