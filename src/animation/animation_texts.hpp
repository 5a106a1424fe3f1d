// Every Thai text of the animations (reference pictures, documents, renders, style files), in one
// place. Texts with "{}" are fmt format strings; their arguments are named where they are used.
#pragma once

#include <string_view>

namespace zorvik::animation::texts {

// Reference pictures, animation documents, their videos and stills: refusals and `io` contexts.
inline constexpr std::string_view kPictureKinds = "แนบได้เฉพาะรูป .png .jpg .webp";
// The 30 MB is written into the sentence, not filled in, so a changed limit has to be changed here
// too.
inline constexpr std::string_view kPictureTooLarge = "รูปใหญ่เกิน 30 MB";
inline constexpr std::string_view kReadPicture = "อ่านรูป";
inline constexpr std::string_view kMakeRefsFolder = "สร้างโฟลเดอร์ animations/refs";
inline constexpr std::string_view kSaveReference = "บันทึกรูปตัวอย่าง";
// Names the `animations/` folder literally, as do the video refusal and the folder contexts below;
// a renamed folder touches them all.
inline constexpr std::string_view kOnlyAnimationDocuments =
    "อ่านได้เฉพาะไฟล์แอนิเมชันในโฟลเดอร์ animations/";
inline constexpr std::string_view kReadDocument = "อ่านโค้ดแอนิเมชัน";
inline constexpr std::string_view kDocumentTooLarge = "ไฟล์แอนิเมชันใหญ่เกินไป";
inline constexpr std::string_view kOnlyAnimationVideos =
    "อ่านได้เฉพาะวิดีโอแอนิเมชันในโฟลเดอร์ animations/";
inline constexpr std::string_view kReadVideo = "อ่านวิดีโอแอนิเมชัน";
inline constexpr std::string_view kSaveStill = "บันทึกภาพนิ่ง";

// Rendering: `io` contexts, failures and progress lines.
inline constexpr std::string_view kStartFfmpeg = "เปิด ffmpeg";
// Ends in a colon and a space so that the cause can be appended directly.
inline constexpr std::string_view kFramesToFfmpegFailed = "ส่งภาพให้ ffmpeg ไม่ได้: ";
// Arguments fill the braces from left to right: 30 and 120 read "30/120". A literal brace added to
// a format string like this one must be doubled.
inline constexpr std::string_view kFramesProgress = "แอนิเมชัน {}/{} เฟรม";
inline constexpr std::string_view kFfmpegTooSlow = "ffmpeg ใช้เวลานานเกินไป";
inline constexpr std::string_view kMakeAnimationsFolder = "สร้างโฟลเดอร์ animations";
inline constexpr std::string_view kSaveDocument = "บันทึกโค้ดแอนิเมชัน";
inline constexpr std::string_view kOpeningOfflineBrowser = "เปิดเบราว์เซอร์แบบปิดเน็ต";
inline constexpr std::string_view kSaveAnimation = "บันทึกไฟล์แอนิเมชัน";
inline constexpr std::string_view kMakeTempFolder = "สร้างโฟลเดอร์ชั่วคราว";
inline constexpr std::string_view kCancelled = "ยกเลิกงานแล้ว";
// Takes one number, and the word for seconds follows it, so the argument has to be in seconds.
inline constexpr std::string_view kRenderTooLong = "สร้างแอนิเมชันนานเกิน {} วินาที หยุดให้แล้ว";
// The two literals join into one text; the space that ends the first keeps its closing bracket
// apart from the advice to install a browser and try again.
inline constexpr std::string_view kNoBrowser =
    "ไม่พบเบราว์เซอร์ Microsoft Edge หรือ Google Chrome ในเครื่อง (ใช้สร้างแอนิเมชัน) "
    "ติดตั้งอย่างใดอย่างหนึ่งแล้วลองใหม่";

// Cutting out a photo or a mascot picture: refusals, progress lines and `io` contexts.
inline constexpr std::string_view kFindDataFolder = "หาโฟลเดอร์ข้อมูลแอป";
// The same three extensions stand in `kPictureKinds` and `kPhotoKinds`, each text with its own
// wording; a newly accepted kind has to be added to each.
inline constexpr std::string_view kMascotPictureKinds = "ใช้ได้เฉพาะรูป .png .jpg .webp";
inline constexpr std::string_view kPhotoKinds = "ใช้ได้เฉพาะรูปถ่าย .png .jpg .webp";
inline constexpr std::string_view kPictureTooSmall = "รูปเล็กเกินไป";
inline constexpr std::string_view kPictureReadFailed = "อ่านรูปไม่สำเร็จ";
// Gives the way out along with the refusal: a PNG with a transparent background, or a picture on a
// single colour.
inline constexpr std::string_view kBackgroundNotFlat =
    "พื้นหลังไม่ใช่สีเรียบ ตัดอัตโนมัติไม่ได้ — ลองรูป PNG พื้นใส หรือรูปบนพื้นสีเดียว";
inline constexpr std::string_view kSaveMascot = "บันทึกรูปมาสคอต";
inline constexpr std::string_view kDownloadingCutoutModel = "กำลังดาวน์โหลดโมเดลตัดพื้นหลัง";
inline constexpr std::string_view kPreparingPicture = "กำลังเตรียมรูป";
// The download size is a fixed, approximate figure in the text and does not follow the model's
// real size.
inline constexpr std::string_view kPreparingCutoutModel =
    "กำลังเตรียมโมเดลตัดพื้นหลัง (ครั้งแรกดาวน์โหลด ~15 MB)";
inline constexpr std::string_view kCuttingBackground = "กำลังตัดพื้นหลัง (ในเครื่องนี้)";
inline constexpr std::string_view kCutoutFailed = "ตัดพื้นหลังไม่สำเร็จ";
// The longer form of `kNoPerson`: the same finding, plus the advice to use a picture with a clear
// face and shoulders on a plain background.
inline constexpr std::string_view kNoPersonTryAnother =
    "ไม่พบคนในรูป ลองรูปที่เห็นหน้าและไหล่ชัด ๆ พื้นหลังเรียบ";
inline constexpr std::string_view kNoPerson = "ไม่พบคนในรูป";
inline constexpr std::string_view kSaveCutout = "บันทึกรูปตัดพื้นหลัง";
inline constexpr std::string_view kCutoutDone = "ตัดพื้นหลังเสร็จแล้ว";

// The offline page a render draws in: the browser's own error follows these sentences.
inline constexpr std::string_view kPageScriptFailed = "สคริปต์ของแอนิเมชันทำงานผิดพลาด";
// Separate from `kPageScriptFailed`: that one says the script went wrong, this one that it ran too
// long without finishing.
inline constexpr std::string_view kPageScriptHung = "สคริปต์ของแอนิเมชันค้าง (ทำงานนานเกินไป)";
inline constexpr std::string_view kBrowserNotAnswering = "เบราว์เซอร์ไม่ตอบ";
inline constexpr std::string_view kBrowserSetupFailed = "ตั้งค่าเบราว์เซอร์ไม่สำเร็จ";
inline constexpr std::string_view kOpenTabFailed = "เปิดแท็บไม่ได้";
// Says that setting up the tab took too long, whereas `kOpenTabFailed` says the tab could not be
// opened at all.
inline constexpr std::string_view kTabNotReady = "เบราว์เซอร์ไม่พร้อมใช้งาน (ตั้งค่าแท็บไม่ทัน)";
inline constexpr std::string_view kFrameSizeFailed = "ตั้งขนาดภาพไม่ได้";
inline constexpr std::string_view kLoadAnimationFailed = "โหลดแอนิเมชันไม่ได้";
// Reports the timeout and, in brackets, that the time controller `__zorvik` was not found. The
// name is part of the text, so renaming the controller means editing it here as well.
inline constexpr std::string_view kLoadAnimationTimedOut =
    "โหลดแอนิเมชันไม่ทันเวลา (ไม่พบตัวควบคุมเวลา __zorvik)";
inline constexpr std::string_view kCaptureFrameFailed = "จับภาพเฟรมไม่ได้";
inline constexpr std::string_view kFrameImageBroken = "ภาพเฟรมเสีย (ข้อมูล base64 ไม่ถูกต้อง)";
// A page error the model reads back with the page's own errors, so in their language.
inline constexpr std::string_view kPageLeft =
    "navigation / pop-ups are not allowed (the page left its own address)";

// Checking a render request and its document.
inline constexpr std::string_view kBadSize = "ขนาดภาพไม่ถูกต้อง: {}x{}";
// Takes the rejected value itself: 0 gives "fps ไม่ถูกต้อง: 0".
inline constexpr std::string_view kBadFps = "fps ไม่ถูกต้อง: {}";
inline constexpr std::string_view kBadDuration = "ความยาวแอนิเมชันต้องอยู่ระหว่าง {}\u2013{} วินาที";
inline constexpr std::string_view kEmptyDocument = "แอนิเมชันว่างเปล่า";
// Takes the actual size, then the limit, both already in KB: 700 and 512 read "(700 KB, ไม่เกิน
// 512 KB)". Swapped arguments would still format but state the opposite.
inline constexpr std::string_view kDocumentOverLimit = "แอนิเมชันใหญ่เกินไป ({} KB, ไม่เกิน {} KB)";
// The argument lands inside the brackets, which leaves room to show the offending reference;
// `kNoOutsideLoads` is built the same way.
inline constexpr std::string_view kNoOutsideLinks = "ห้ามอ้างถึงลิงก์ภายนอก ({})";
inline constexpr std::string_view kNoOutsideLoads = "ห้ามโหลดไฟล์ภายนอก ({})";
// Only the closing bracket is in the text, so the argument brings the opening one: "<iframe" reads
// "<iframe>", while "iframe" would read "iframe>".
inline constexpr std::string_view kNoSuchTag = "ห้ามใช้แท็ก {}>";
// Refuses the `src` form only and asks for the script to be written inside the one file. The angle
// brackets are plain characters to fmt and to the string.
inline constexpr std::string_view kNoScriptSrc = "ห้ามใช้ <script src> (ต้องเขียนสคริปต์ในไฟล์เดียว)";
// Words the refusal for `http-equiv` as a whole; refresh is just the example.
inline constexpr std::string_view kNoMetaRefresh = "ห้ามใช้ <meta http-equiv> (เช่น refresh)";
inline constexpr std::string_view kBadAnimationId = "รหัสแอนิเมชันไม่ถูกต้อง";
// Unlike `kDocumentOverLimit` it has one placeholder, the size in KB, and names no limit.
inline constexpr std::string_view kSourceTooLong = "แอนิเมชันยาวเกินไป ({} KB)";

// Style files.
inline constexpr std::string_view kStyleNotJson = "ไฟล์สไตล์ต้องเป็น .json";
inline constexpr std::string_view kStyleTooLarge = "สไตล์ใหญ่เกินไป";
inline constexpr std::string_view kOnlySaveDialogPick = "บันทึกได้เฉพาะไฟล์ที่เลือกในหน้าต่างบันทึก";
// Ends in a colon and a space for the cause to follow, unlike `kReadFailed`, which is complete as
// it stands.
inline constexpr std::string_view kSaveFailed = "บันทึกไฟล์ไม่ได้: ";
inline constexpr std::string_view kFileMissing = "ไม่พบไฟล์";
// Carries its 2 MB limit as fixed text, while `kStyleTooLarge` names no figure.
inline constexpr std::string_view kStyleFileTooLarge = "ไฟล์ใหญ่เกินไป (ไม่เกิน 2 MB)";
inline constexpr std::string_view kReadFailed = "อ่านไฟล์ไม่ได้";

}  // namespace zorvik::animation::texts
