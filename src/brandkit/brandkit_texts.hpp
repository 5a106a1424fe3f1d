// Every Thai text of the brand kit (adding files, reading documents, reading a brand's site), in
// one place; the refusals of the web address guard and the guarded fetch are the web library's
// (web/web_texts.hpp). Texts with "{}" are fmt format strings; their arguments are named where
// they are used.
#pragma once

#include <string_view>

namespace zorvik::brandkit::texts {

// Adding a file to the brand kit: the kinds it refuses and why, and the copy into the kit. The
// system's text fills "{}" after ": ".
inline constexpr std::string_view kNoExtension = "ไฟล์นี้ไม่มีนามสกุล จึงไม่รู้ว่าเป็นไฟล์ชนิดไหน";
inline constexpr std::string_view kArchiveRefused =
    "ไฟล์บีบอัดไม่รองรับ — แตกไฟล์ก่อน แล้วเลือกไฟล์ข้างในทีละหลายไฟล์ได้";
inline constexpr std::string_view kEpsRefused =
    "ไฟล์ EPS เปิดในแอปไม่ได้ — Export จาก Illustrator เป็น PDF, SVG หรือ PNG แล้วเพิ่มใหม่";
inline constexpr std::string_view kOldOfficeRefused =
    "ไฟล์ Office รุ่นเก่าไม่รองรับ — เปิดแล้วบันทึกเป็น .pptx / .docx หรือ PDF";
inline constexpr std::string_view kMacroRefused =
    "ไฟล์ที่มีมาโครไม่รองรับ (เพื่อความปลอดภัย) — บันทึกเป็น .pptx / .docx หรือ PDF แล้วเพิ่มใหม่";
inline constexpr std::string_view kDesignFileRefused =
    "ไฟล์งานออกแบบชนิดนี้เปิดในแอปไม่ได้ — Export เป็น PDF หรือ PNG แล้วเพิ่มใหม่";
inline constexpr std::string_view kPagesNumbersRefused =
    "ไฟล์ Pages / Numbers ไม่รองรับ — Export เป็น PDF แล้วเพิ่มใหม่";
inline constexpr std::string_view kKindRefused =
    "ไม่รองรับไฟล์ .{} — รองรับ PDF, PowerPoint, Word, Keynote, OpenDocument, รูปภาพ, ข้อความ และฟอนต์";
inline constexpr std::string_view kCopyFailed = "คัดลอกไฟล์ไม่ได้: {}";
inline constexpr std::string_view kFileGoneKeynoteHint =
    "ไม่พบไฟล์ อาจถูกย้ายหรือลบไปแล้ว (Keynote แบบโฟลเดอร์ ให้ Export เป็น PDF)";
inline constexpr std::string_view kTextFileTooLarge =
    "ไฟล์ข้อความใหญ่เกิน 2 MB — ใส่เฉพาะส่วนที่เป็นกฎของแบรนด์";
inline constexpr std::string_view kAiNotPdfCompatible =
    "ไฟล์ .ai นี้ไม่ได้บันทึกแบบ PDF Compatible — ใน Illustrator ให้ Save As PDF หรือ Export เป็น SVG / PNG";
inline constexpr std::string_view kMakeFolderFailed = "สร้างโฟลเดอร์ไม่ได้: {}";
inline constexpr std::string_view kNotFontOrPicture = "ไฟล์นี้ไม่ใช่ฟอนต์หรือรูปภาพที่รองรับ";
inline constexpr std::string_view kFontPictureKinds =
    "รองรับเฉพาะฟอนต์ .ttf .otf .woff .woff2 และรูป .png .jpg .webp .svg";
inline constexpr std::string_view kFileTooLarge20 = "ไฟล์ใหญ่เกิน 20 MB";
inline constexpr std::string_view kRemoveFailed = "ลบไฟล์ไม่ได้: {}";
inline constexpr std::string_view kConvertToPngFailed =
    "แปลงรูปนี้เป็น PNG ไม่ได้ (ไฟล์อาจเสีย หรือเป็นรูปแบบที่อ่านไม่ได้) — ลองบันทึกเป็น PNG หรือ JPG แล้วเพิ่มใหม่";
inline constexpr std::string_view kSaveFileFailed = "บันทึกไฟล์ไม่ได้: {}";
inline constexpr std::string_view kBadChannelId = "รหัสช่องไม่ถูกต้อง: {}";
inline constexpr std::string_view kConvertToPngStep = "แปลงรูปเป็น PNG";
inline constexpr std::string_view kConvertToPngTooSlow = "แปลงรูปเป็น PNG นานเกินไป";
inline constexpr std::string_view kNotSupportedPicture = "ไม่ใช่ไฟล์รูปที่รองรับ";

// Reading slides and documents (the zip inside them): the entry's name fills "{}".
inline constexpr std::string_view kNotPictureInFile = "ไม่ใช่รูปในไฟล์นี้";
inline constexpr std::string_view kBrokenDocx = "ไฟล์นี้ไม่ใช่ Word (.docx) ที่สมบูรณ์";
inline constexpr std::string_view kBrokenPptx = "ไฟล์นี้ไม่ใช่ PowerPoint (.pptx) ที่สมบูรณ์";
inline constexpr std::string_view kBrokenOpenDocument = "ไฟล์นี้ไม่ใช่ OpenDocument ที่สมบูรณ์";
inline constexpr std::string_view kOldKeynote =
    "ไฟล์ Keynote นี้เป็นรุ่นเก่าหรือไม่สมบูรณ์ — เปิดใน Keynote แล้ว Export เป็น PDF";
inline constexpr std::string_view kKindNotSupported = "ไม่รองรับไฟล์ชนิดนี้";
inline constexpr std::string_view kNotSlidesOrDocument = "ไฟล์นี้ไม่ใช่สไลด์หรือเอกสาร";
inline constexpr std::string_view kEntryTooLarge = "ส่วนประกอบในไฟล์ใหญ่เกินกำหนด";
inline constexpr std::string_view kOpenFileFailed = "เปิดไฟล์ไม่ได้";
inline constexpr std::string_view kDamagedFile =
    "ไฟล์เสียหาย หรือไม่ใช่ไฟล์ Office / Keynote ที่บันทึกตามปกติ";
inline constexpr std::string_view kTooManyEntries =
    "ไฟล์นี้มีส่วนประกอบมากผิดปกติ จึงไม่เปิดอ่าน (ป้องกันไฟล์อันตราย)";
inline constexpr std::string_view kZipBomb = "ไฟล์ถูกบีบอัดผิดปกติ (อาจเป็น zip bomb) จึงไม่เปิดอ่าน";
inline constexpr std::string_view kReadEntryFailed = "อ่านส่วนประกอบในไฟล์ไม่ได้";
inline constexpr std::string_view kTotalTooLarge = "ไฟล์นี้มีข้อมูลรวมใหญ่เกินกำหนด จึงหยุดอ่าน";
inline constexpr std::string_view kEntryMissing = "ไม่พบ {} ในไฟล์";
inline constexpr std::string_view kEntryNotAFile = "{} ไม่ใช่ไฟล์";

// Refusals of links to files the brand kit cannot fetch itself.
inline constexpr std::string_view kCloudRefusal =
    "ลิงก์ไฟล์บนคลาวด์ดึงตรง ๆ ไม่ได้ — ดาวน์โหลดไฟล์มาก่อน แล้วเพิ่มเป็นไฟล์ CI";
inline constexpr std::string_view kFigmaRefusal =
    "ลิงก์ Figma ต้องล็อกอิน ดึงตรง ๆ ไม่ได้ — ใน Figma กด Export เป็น PDF / PNG / SVG แล้วเพิ่มไฟล์แทน";
inline constexpr std::string_view kCanvaRefusal =
    "ลิงก์ Canva ต้องล็อกอิน ดึงตรง ๆ ไม่ได้ — ใน Canva กด แชร์ → ดาวน์โหลด เป็น PDF แล้วเพิ่มไฟล์แทน";
inline constexpr std::string_view kBrandSiteFirst = "ใส่ลิงก์เว็บไซต์ของแบรนด์ก่อน";
inline constexpr std::string_view kWebFileNotPicture = "ไฟล์จากเว็บไม่ใช่รูปที่รองรับ";

// The link refusals (web/web_texts.hpp) are worded for the screen recorder ("อัด", record); the
// brand kit, which only fetches, swaps these words for its own.
inline constexpr std::string_view kRecordSiteWords = "อัดเว็บ";
inline constexpr std::string_view kFetchSiteWords = "ดึงข้อมูลจากเว็บ";
inline constexpr std::string_view kLetRecordWords = "ให้อัด";
inline constexpr std::string_view kLetFetchWords = "ให้ดึงข้อมูล";

}  // namespace zorvik::brandkit::texts
