// Every text the MCP server shows, written once: the Thai messages of the commands and of tool
// failures, and the English words of the HTTP endpoint and of JSON-RPC errors.
#pragma once

#include <string_view>

namespace zorvik::mcp::texts {

// Settings and lifecycle.
inline constexpr std::string_view kSaveFailed = "บันทึกการตั้งค่าไม่สำเร็จ: ";
// The trailing colon and space make this a prefix: a text that ends so is to be followed directly
// by a detail, while one without them, such as the next, stands as a whole message.
inline constexpr std::string_view kTokenFailed = "สร้างรหัสเชื่อมต่อไม่สำเร็จ";
inline constexpr std::string_view kBindFailed = "เปิดพอร์ตในเครื่องไม่ได้: ";

// Tool calls through the front end.
inline constexpr std::string_view kSwitchedOff =
    "การเชื่อมต่อ Claude ปิดอยู่ — เปิดได้ที่ Zorvik › ตั้งค่า › MCP";
inline constexpr std::string_view kStillStarting = "Zorvik ยังเปิดไม่เสร็จ ลองอีกครั้ง";
inline constexpr std::string_view kSendFailed = "ส่งคำสั่งให้ Zorvik ไม่สำเร็จ: ";
inline constexpr std::string_view kNoAnswer = "Zorvik ไม่ตอบ (หน้าต่างแอปอาจถูกรีโหลด) ลองอีกครั้ง";
inline constexpr std::string_view kTooManyCalls =
    "Zorvik มีคำสั่งที่รอทำอยู่มากเกินไป รอให้คำสั่งก่อนหน้าเสร็จแล้วลองอีกครั้ง";

// The standard-input bridge, when the application cannot be reached.
inline constexpr std::string_view kAppUnreachable =
    "ติดต่อแอป Zorvik ไม่ได้ — เปิดแอป Zorvik และเปิด ตั้งค่า › MCP › \"เชื่อมต่อ Claude\" "
    "แล้วลองอีกครั้ง";

// Registration with Claude Desktop and Claude Code.
inline constexpr std::string_view kDesktopUnreadable = "อ่านไฟล์ตั้งค่า Claude ไม่ได้ (";
// Closes the parenthesis that kDesktopUnreadable opens, so that mcp_register_desktop can put the
// parser's error between the two. mcp_unregister_desktop closes it with a bare ")" instead, so a
// change to the bracket in the opening text touches both.
inline constexpr std::string_view kDesktopFixFirst = ") — แก้ไฟล์ก่อน";
// Shown by registration when the file's JSON is not an object at its top, for instance `[]`. A
// blank file does not lead here, since it is taken as an empty object.
inline constexpr std::string_view kDesktopNotObject = "ไฟล์ตั้งค่า Claude ไม่ใช่รูปแบบที่รู้จัก";
// Stands for an `mcpServers` that is neither an object nor null; a missing or null one is replaced
// by an empty object.
inline constexpr std::string_view kDesktopServersNotObject =
    "mcpServers ในไฟล์ตั้งค่า Claude ไม่ใช่รูปแบบที่รู้จัก";
inline constexpr std::string_view kDesktopWriteFailed = "เขียนไฟล์ตั้งค่า Claude ไม่ได้: ";
inline constexpr std::string_view kCodeStartFailed = "เปิด Claude Code ไม่ได้: ";
// Shown when a `claude` run passes its time limit. No detail follows, as the output of such a run
// is not looked at.
inline constexpr std::string_view kCodeNoAnswer = "Claude Code ไม่ตอบ";
inline constexpr std::string_view kCodeAddFailed = "เพิ่ม Zorvik ใน Claude Code ไม่สำเร็จ: ";
inline constexpr std::string_view kCodeRemoveFailed = "ลบ Zorvik ออกจาก Claude Code ไม่สำเร็จ: ";
inline constexpr std::string_view kCodeAddedButMissing =
    "Claude Code ตอบว่าเพิ่มแล้ว แต่ไม่พบ Zorvik ในไฟล์ตั้งค่าของ Claude Code";
// Begins with a space because it is appended to kCodeAddedButMissing, or to the settings path in
// parentheses after it, with no separator in between.
inline constexpr std::string_view kCodeSwitchAgain = " ปิดแล้วเปิดสวิตช์ใหม่อีกครั้ง";

// The HTTP endpoint's plain-text answers.
inline constexpr std::string_view kHttpTimeout = "timeout";
inline constexpr std::string_view kHttpIncomplete = "incomplete request";
inline constexpr std::string_view kHttpHeadersTooLarge = "headers too large";
inline constexpr std::string_view kHttpBadRequest = "bad request";
inline constexpr std::string_view kHttpSendLength = "send Content-Length";
inline constexpr std::string_view kHttpBadLength = "bad Content-Length";
inline constexpr std::string_view kHttpBodyTooLarge = "body too large";
inline constexpr std::string_view kHttpNotFound = "not found";
inline constexpr std::string_view kHttpForbiddenHost = "forbidden host";
inline constexpr std::string_view kHttpForbiddenOrigin = "forbidden origin";
inline constexpr std::string_view kHttpWrongToken = "missing or wrong token";

// JSON-RPC errors.
inline constexpr std::string_view kParseError = "parse error";
inline constexpr std::string_view kNotOneObject =
    "expected one JSON-RPC object (batches are not supported)";
inline constexpr std::string_view kMissingMethod = "missing method";
inline constexpr std::string_view kUnsupportedVersion = "unsupported protocol version";
// Like kUnknownTool, ends ready for a name to be appended.
inline constexpr std::string_view kMethodNotFound = "method not found: ";
inline constexpr std::string_view kCallNeedsName = "tools/call needs a name";
inline constexpr std::string_view kUnknownTool = "unknown tool: ";
inline constexpr std::string_view kArgumentsNotObject = "arguments must be an object";

}  // namespace zorvik::mcp::texts
