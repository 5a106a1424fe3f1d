// The Thai texts of the web library: the browser's launch and connection, the web address
// guard's refusals and the guarded fetch's failures. Texts with "{}" are fmt format strings;
// their arguments are named where they are used.
#pragma once

#include <string_view>

namespace zorvik::web::texts {

// The browser: launch, connection and the channel's profile. The system's text follows the
// texts that end in ": ".
inline constexpr std::string_view kProfileFolderFailed = "สร้างโฟลเดอร์โปรไฟล์เบราว์เซอร์ไม่ได้: ";
inline constexpr std::string_view kBrowserAlreadyOpen =
    "เบราว์เซอร์ของช่องนี้เปิดอยู่แล้ว (กำลังล็อกอิน สำรวจ หรืออัดอยู่) ปิดอันเดิมก่อน";
inline constexpr std::string_view kBrowserStartFailed = "เปิดเบราว์เซอร์ไม่ได้: ";
inline constexpr std::string_view kBrowserExitedAtOnce =
    "เบราว์เซอร์ปิดตัวทันทีหลังเปิด (exit code: {}) อาจมีหน้าต่างของโปรไฟล์นี้ค้างอยู่";
inline constexpr std::string_view kBrowserNotAnswering =
    "เบราว์เซอร์ไม่ตอบสนอง ลองปิดหน้าต่างเบราว์เซอร์ที่ค้างอยู่แล้วลองใหม่";
inline constexpr std::string_view kBrowserConnectTimeout = "เชื่อมต่อเบราว์เซอร์ไม่ทันเวลา";
inline constexpr std::string_view kBrowserConnectFailed = "เชื่อมต่อเบราว์เซอร์ไม่ได้: ";
inline constexpr std::string_view kNoDataFolder =
    "หาโฟลเดอร์ข้อมูลแอป ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์";
inline constexpr std::string_view kBadChannelId = "รหัสช่องไม่ถูกต้อง";

// Links: refusals of a link or its host, before anything is fetched.
inline constexpr std::string_view kInvalidLink = "ลิงก์ไม่ถูกต้อง ใส่ลิงก์เต็มที่ขึ้นต้นด้วย https://";
inline constexpr std::string_view kSchemeOnly = "เปิดได้เฉพาะเว็บที่ขึ้นต้นด้วย https:// หรือ http:// เท่านั้น";
inline constexpr std::string_view kNoHost = "ลิงก์ไม่มีชื่อเว็บ";
inline constexpr std::string_view kNoCredentialsInLink =
    "ห้ามใส่ชื่อผู้ใช้หรือรหัสผ่านไว้ในลิงก์ ให้กด \"เข้าสู่ระบบ\" แล้วล็อกอินในหน้าต่างเบราว์เซอร์เอง";
inline constexpr std::string_view kLocalSitesRefused =
    "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น";
inline constexpr std::string_view kBadLink = "ลิงก์ไม่ถูกต้อง";
inline constexpr std::string_view kSiteNotFound = "หาเว็บนี้ไม่เจอ ตรวจชื่อเว็บและการเชื่อมต่ออินเทอร์เน็ต";
inline constexpr std::string_view kHostPointsInside = "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้อัด";

// Fetching the brand's site and its files: the web's answer or the cap in MB fills "{}".
inline constexpr std::string_view kNotHtmlPage = "ลิงก์นี้ไม่ใช่หน้าเว็บ (HTML)";
inline constexpr std::string_view kNotCss = "ไม่ใช่ไฟล์ CSS";
inline constexpr std::string_view kNotPicture = "ไม่ใช่ไฟล์รูป";
inline constexpr std::string_view kWebFileTooLarge = "ไฟล์จากเว็บใหญ่เกิน {} MB";
inline constexpr std::string_view kConnectionSetupFailed = "เตรียมการเชื่อมต่อไม่สำเร็จ: {}";
inline constexpr std::string_view kRedirectWithoutPlace = "เว็บส่งต่อไปที่อื่นแต่ไม่บอกที่อยู่";
inline constexpr std::string_view kRedirectToBadLink = "เว็บส่งต่อไปที่ลิงก์ที่ไม่ถูกต้อง";
inline constexpr std::string_view kTooManyRedirects = "เว็บส่งต่อหลายทอดเกินไป";
inline constexpr std::string_view kWebAnswered = "เว็บตอบกลับ {} — เปิดหน้านี้ไม่ได้";
inline constexpr std::string_view kWebTooSlow = "เว็บตอบช้าเกินไป ลองใหม่อีกครั้ง";
inline constexpr std::string_view kWebUnreachable = "เชื่อมต่อเว็บนี้ไม่ได้ ตรวจลิงก์และอินเทอร์เน็ตแล้วลองใหม่";
inline constexpr std::string_view kWebReadIncomplete = "อ่านข้อมูลจากเว็บไม่ครบ ลองใหม่อีกครั้ง";

// The link refusals are worded for the screen recorder ("อัด", record); the brand kit, which only
// fetches, swaps these words for its own.
inline constexpr std::string_view kRecordWord = "อัด";
inline constexpr std::string_view kFetchWord = "ดึงข้อมูล";

}  // namespace zorvik::web::texts
