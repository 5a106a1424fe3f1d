// Every Thai text of the reference analysis, written once.
#pragma once

#include <string_view>

namespace zorvik::reference::texts {

inline constexpr std::string_view kNotLocalPath = "ต้องเป็นไฟล์ในเครื่อง (path เต็ม)";
inline constexpr std::string_view kNoVideo = "ไฟล์นี้ไม่มีภาพ เลือกไฟล์วิดีโอแทน";
// The limit of one second is spelled out inside the sentence, so a change to the shortest accepted
// clip has to be made in this text as well.
inline constexpr std::string_view kTooShort = "คลิปสั้นเกินไป (ต้องยาวอย่างน้อย 1 วินาที)";
inline constexpr std::string_view kNoDataFolder = "หาโฟลเดอร์ข้อมูลของแอปไม่พบ";

// Contexts of `io` errors.
inline constexpr std::string_view kMakeTempFolder = "สร้างโฟลเดอร์ชั่วคราว";
// A context names the step that failed and not the cause. The scratch folder of a speech rate run
// shows the pattern: `core::app_error_io(texts::kMakeTempFolder, made)` hands the cause over as an
// error code beside the text.
inline constexpr std::string_view kReadTempFrames = "อ่านภาพชั่วคราว";
inline constexpr std::string_view kAnalyseClip = "วิเคราะห์คลิป";
inline constexpr std::string_view kMakeClipsFolder = "สร้างโฟลเดอร์คลิปตัวอย่าง";

// ffmpeg steps.
inline constexpr std::string_view kFramesStep = "อ่านภาพจากคลิปตัวอย่าง";
inline constexpr std::string_view kAudioStep = "อ่านเสียงจากคลิปตัวอย่าง";

// Progress messages.
inline constexpr std::string_view kProbing = "กำลังอ่านไฟล์";
inline constexpr std::string_view kDecodingFrames = "กำลังดูภาพในคลิป";
inline constexpr std::string_view kListening = "กำลังฟังเสียง";
inline constexpr std::string_view kSummarising = "กำลังสรุปสไตล์";

}  // namespace zorvik::reference::texts
