// Every Thai text of the screen recorder's scripts, page sessions, recording, exploring and login,
// in one place (the browser's launch and connection texts are the web library's,
// web/web_texts.hpp). Texts with "{}" are fmt format strings; their arguments are named where
// they are used.
#pragma once

#include <string_view>

namespace zorvik::screenrec::texts {

// Checking a script's steps: the step's name ("ขั้นที่ 2") comes first.
inline constexpr std::string_view kStepNeedsTarget = "{}: ต้องระบุบทบาท+ชื่อ หรือข้อความของสิ่งที่จะกด";
inline constexpr std::string_view kStepUnknownRole = "{}: ไม่รู้จักบทบาท \"{}\"";
inline constexpr std::string_view kStepRoleNeedsName = "{}: ระบุบทบาทแล้ว ต้องมีชื่อด้วย";
inline constexpr std::string_view kStepNameTooLong = "{}: ชื่อยาวเกิน {} ตัวอักษร";
inline constexpr std::string_view kStepNthTooLarge = "{}: ลำดับ (nth) มากเกินไป";
inline constexpr std::string_view kStepSayTooLong = "{}: คำพูดยาวเกิน {} ตัวอักษร";
inline constexpr std::string_view kStepTooLong = "{}: ความยาวของขั้นนี้มากเกินไป";
inline constexpr std::string_view kStepTypeTooLong = "{}: ข้อความที่จะพิมพ์ยาวเกิน {} ตัวอักษร";
inline constexpr std::string_view kStepUnknownKey = "{}: กดปุ่ม \"{}\" ไม่ได้ (ใช้ได้: {})";
inline constexpr std::string_view kStepScrollTooFar = "{}: เลื่อนหน้าไกลเกินไป";
inline constexpr std::string_view kStepBadLink = "{}: ลิงก์ไม่ถูกต้อง";
inline constexpr std::string_view kStepLinkNotHttp = "{}: เปิดได้เฉพาะลิงก์ http/https";
inline constexpr std::string_view kStepWaitTooLong = "{}: รอนานเกิน {} วินาที";
inline constexpr std::string_view kStepWaitNeedsWhat = "{}: รอต้องระบุเวลา (ms) หรือสิ่งที่รอให้ขึ้น";
inline constexpr std::string_view kNoSteps = "ยังไม่มีขั้นตอน";
inline constexpr std::string_view kTooManySteps = "ขั้นตอนมากเกินไป (สูงสุด {} ขั้น)";
inline constexpr std::string_view kStepNumber = "ขั้นที่ {}";

// Running a step.
inline constexpr std::string_view kKeyFailed = "กดปุ่ม {} ไม่ได้";
inline constexpr std::string_view kNoSuchOption = "ไม่มีตัวเลือก \"{}\" ในรายการ";
inline constexpr std::string_view kTargetHidden = "สิ่งที่จะกดถูกซ่อนอยู่หรือมองไม่เห็น";
inline constexpr std::string_view kStepTookTooLong = "ขั้นนี้ใช้เวลานานเกินไป";
inline constexpr std::string_view kStepOpenedWindow =
    "ขั้นนี้เปิดหน้าต่างใหม่ ซึ่งการอัดตามไปไม่ได้ ให้เปิดลิงก์นั้นด้วยขั้น \"เปิดหน้า\" แทน";
// A target as the failure names it, and the failure: the target's description comes first.
inline constexpr std::string_view kTargetByText = "ข้อความ \"{}\"";
inline constexpr std::string_view kTargetNotFound = "หา {} บนหน้าเว็บไม่เจอ";
// Closes a page's snapshot cut at its size limit.
inline constexpr std::string_view kSnapshotCutNotice = "… (หน้านี้ยาว ตัดส่วนที่เหลือ)\n";
// The caption of step `n` of `count`: n, count and the step's own words.
inline constexpr std::string_view kStepCaption = "ขั้นที่ {}/{}: {}";

// Recording: failures, `io` contexts and progress lines.
inline constexpr std::string_view kStepFailed = "ขั้นที่ {}: {}";
inline constexpr std::string_view kPageOpened = "เปิดหน้าเว็บแล้ว เตรียมกรอบภาพ";
inline constexpr std::string_view kCardDrawFailed = "วาดกรอบภาพไม่สำเร็จ ({})";
inline constexpr std::string_view kSaveCard = "บันทึกกรอบภาพ";
inline constexpr std::string_view kStartFfmpeg = "เปิด ffmpeg";
inline constexpr std::string_view kScreencastStartFailed = "เริ่มจับภาพหน้าจอไม่ได้ ({})";
inline constexpr std::string_view kNoScreencastFrames = "เบราว์เซอร์ไม่ส่งภาพหน้าจอมา ลองใหม่อีกครั้ง";
inline constexpr std::string_view kScreencastFailed = "จับภาพหน้าจอไม่สำเร็จ ({})";
inline constexpr std::string_view kEncoding = "กำลังบันทึกวิดีโอ";
inline constexpr std::string_view kSaveTimeline = "บันทึก timeline";
inline constexpr std::string_view kSaveSteps = "บันทึก steps";
inline constexpr std::string_view kMakingPoster = "กำลังทำภาพปก";
inline constexpr std::string_view kRecorded = "อัดเสร็จแล้ว";
inline constexpr std::string_view kMakeRecordFolder = "สร้างโฟลเดอร์งานอัดหน้าจอ";
inline constexpr std::string_view kConfirmHostFirst =
    "โหมดบันทึกจริงต้องยืนยันก่อนทุกครั้ง: พิมพ์ชื่อเว็บ {} ในช่องยืนยัน";
inline constexpr std::string_view kOpeningBrowser = "กำลังเปิดเบราว์เซอร์";

// The page session: setting up the tab and opening links. The browser's own text fills "{}".
inline constexpr std::string_view kBrowserSetupFailed = "ตั้งค่าเบราว์เซอร์ไม่สำเร็จ ({})";
inline constexpr std::string_view kNewTabFailed = "เปิดแท็บใหม่ไม่ได้ ({})";
inline constexpr std::string_view kTabNotReady = "เบราว์เซอร์ไม่พร้อมใช้งาน (ตั้งค่าแท็บไม่ทัน)";
inline constexpr std::string_view kScreenSizeFailed = "ตั้งขนาดหน้าจอไม่สำเร็จ ({})";
inline constexpr std::string_view kLinkNotHttp = "เปิดได้เฉพาะลิงก์ http/https";
inline constexpr std::string_view kBadLink = "ลิงก์ \"{}\" ไม่ถูกต้อง";
inline constexpr std::string_view kLocalSiteRefused = "ไม่อนุญาตให้เปิดเว็บในเครือข่ายภายใน";
inline constexpr std::string_view kOpenPageFailed = "เปิดหน้าเว็บไม่สำเร็จ ({})";
inline constexpr std::string_view kOpenPageFailedCheckLink =
    "เปิดหน้าเว็บไม่สำเร็จ ({}) ตรวจลิงก์และอินเทอร์เน็ต";
// The page tried to leave the allowed sites; the origin it went for fills "{}".
inline constexpr std::string_view kLeftAllowedSites =
    "หน้าเว็บพยายามพาไปที่ {} ซึ่งอยู่นอกเว็บที่ตั้งไว้ จึงหยุดไว้ก่อน ถ้าเว็บนี้ใช้ได้ ให้เพิ่มในช่อง "
    "\"เว็บอื่นที่อนุญาต\" แล้วลองใหม่";

// Exploring and logging in.
inline constexpr std::string_view kNoBrowser =
    "ไม่พบเบราว์เซอร์ Microsoft Edge หรือ Google Chrome ในเครื่อง ติดตั้งอย่างใดอย่างหนึ่งแล้วลองใหม่";
inline constexpr std::string_view kExploreClosed = "หน้าต่างสำรวจเว็บถูกปิดไปแล้ว";
inline constexpr std::string_view kExploreClosedStartAgain = "หน้าต่างสำรวจเว็บถูกปิดไปแล้ว เริ่มใหม่อีกครั้ง";
inline constexpr std::string_view kLoginWindowOpen = "หน้าต่างล็อกอินยังเปิดอยู่ กด \"ล็อกอินเสร็จแล้ว\" ก่อน";
inline constexpr std::string_view kLoginClearFailed =
    "ลบข้อมูลล็อกอินไม่สำเร็จ ปิดหน้าต่างเบราว์เซอร์ของช่องนี้แล้วลองใหม่";

}  // namespace zorvik::screenrec::texts
