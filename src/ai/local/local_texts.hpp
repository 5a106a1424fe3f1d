// The Thai texts of the local agents: the runner's failures, the connection test, the sign-in
// notes, the installer, the setup wizard and the consoles. A text with "{}" takes its values
// through fmt::format. The kinds' own messages stay in ai_error.cpp.
#pragma once

#include <string_view>

namespace zorvik::ai::local::texts {

// Running an agent.
inline constexpr char kScratchFolder[] = "สร้างโฟลเดอร์ชั่วคราวไม่ได้ ({})";
// Throughout this header a text with placeholders is a char array, which fmt can check as a format
// string at compile time, and a text without them is a string_view.
inline constexpr char kTempFileWrite[] = "เขียนไฟล์ชั่วคราวไม่ได้ ({})";

// The connection test.
inline constexpr std::string_view kTestPrompt = "ตอบคำว่า พร้อม";
// Stands in for the model id "default" in the test's verdict.
inline constexpr std::string_view kCodexChosenModel = "รุ่นที่ Codex เลือก";
// Takes agent name, model, reply and seconds, in that order. The last must be a floating-point
// number: ".1f" does not accept an integer, which is why the caller divides by 1000.0.
inline constexpr char kTestAnswered[] = "{} ({}) ตอบว่า \"{}\" ใช้เวลา {:.1f} วินาที";

// Sign-in notes.
inline constexpr std::string_view kClaudeApiKeyNote =
    "Claude Code ในเครื่องนี้ล็อกอินด้วย API key ค่าใช้จ่ายจะคิดกับ API key นั้น ไม่ใช่แพ็กเกจ "
    "Claude Pro/Max ถ้าต้องการใช้แพ็กเกจ ให้รัน claude auth login แล้วเลือกบัญชี Claude";
// Chosen for the method "third_party"; it says that a cloud provider is used and not the Claude
// plan.
inline constexpr std::string_view kClaudeThirdPartyNote =
    "Claude Code ในเครื่องนี้ตั้งค่าให้ใช้ผู้ให้บริการคลาวด์ ไม่ใช่แพ็กเกจ Claude Pro/Max";
// Names the login command in the sentence itself, so it has to change together with the one in
// local_tool_facts.
inline constexpr std::string_view kCodexApiKeyNote =
    "Codex ในเครื่องนี้ล็อกอินด้วย API key ค่าใช้จ่ายจะคิดกับ API key ของ OpenAI ไม่ใช่แพ็กเกจ "
    "ChatGPT ถ้าต้องการใช้แพ็กเกจ ให้รัน codex login แล้วเลือก Sign in with ChatGPT";
// Shown when only the check that reads setting files finds a sign-in; it tells the user why the
// agent still counts as signed out.
inline constexpr std::string_view kSettingFileNote =
    "ล็อกอินไว้ผ่านไฟล์ตั้งค่า (API key หรือผู้ให้บริการอื่น) ซึ่ง Zorvik ไม่ใช้";

// The in-app installation.
inline constexpr char kUnknownMethod[] = "ไม่รู้จักวิธีติดตั้ง {}";
inline constexpr std::string_view kInstallBusy = "กำลังติดตั้งอยู่แล้ว รอให้เสร็จก่อน";
inline constexpr char kAlreadyInstalled[] = "{} ติดตั้งไว้แล้ว";
inline constexpr std::string_view kNoNode =
    "ยังไม่พบ Node.js ในเครื่อง ดาวน์โหลดและติดตั้ง Node.js ก่อน แล้วกดติดตั้งอีกครั้ง";
inline constexpr char kStageNpm[] = "กำลังติดตั้ง {} ผ่าน npm (ปกติ 1–3 นาที)";
// Two values, in this order: the agent, then whose website the download comes from.
inline constexpr char kStageNative[] = "กำลังดาวน์โหลดและติดตั้ง {} จากเว็บไซต์ของ {} (ปกติ 1–3 นาที)";
inline constexpr char kSpawnFailed[] = "เริ่มตัวติดตั้งไม่ได้ ({}) ลองวิธีทำเองด้วยคำสั่งด้านล่าง";
inline constexpr std::string_view kInstallCancelled = "ยกเลิกการติดตั้งแล้ว กดติดตั้งใหม่ได้ทุกเมื่อ";
// The 15 minutes are part of the sentence, so a changed limit needs a changed text.
inline constexpr std::string_view kInstallTimeout =
    "ติดตั้งนานเกินไป (เกิน 15 นาที) จึงหยุดไว้ ตรวจอินเทอร์เน็ตแล้วลองใหม่";
inline constexpr char kStageChecking[] = "กำลังตรวจว่า {} พร้อมใช้";
// The "v" is already in the text. The version has to come without one, as parse_cli_version
// returns it, or "v1.4.2" would read "vv1.4.2".
inline constexpr char kInstalledVersion[] = "ติดตั้ง {} v{} เรียบร้อย";
// Needs no version, which a probe may fail to read.
inline constexpr char kInstalled[] = "ติดตั้ง {} เรียบร้อย";
// An installer that finished and an agent that can be found are separate outcomes; this covers the
// first without the second.
inline constexpr char kNotFoundAfter[] =
    "ตัวติดตั้งทำงานจบแล้ว แต่ Zorvik ยังหา {} ไม่เจอ ลองปิดแล้วเปิด Zorvik ใหม่ แล้วกดตรวจอีกครั้ง";
// Quotes a button's label, so the two must stay the same. The permission texts point at each
// other's method: this one to the way without Node.js, the next to the way through it.
inline constexpr std::string_view kFailNpmPermission =
    "เครื่องไม่อนุญาตให้ npm เขียนไฟล์ (สิทธิ์ไม่พอ) ลองกด \"ติดตั้งให้เลย\" แบบหลัก (ไม่ใช้ Node.js) แทน";
inline constexpr char kFailNativePermission[] =
    "เครื่องไม่อนุญาตให้ติดตั้ง {} ในโฟลเดอร์ของผู้ใช้ (สิทธิ์ไม่พอ) ลองวิธีสำรองผ่าน Node.js "
    "หรือติดต่อผู้ดูแลเครื่อง";
inline constexpr std::string_view kFailNetwork =
    "ดาวน์โหลดไม่สำเร็จ ตรวจอินเทอร์เน็ต (หรือ VPN / firewall ของบริษัท) แล้วลองใหม่อีกครั้ง";
// Concerns Windows script rules, hence the advice to go through Node.js instead.
inline constexpr std::string_view kFailScriptsDisabled =
    "Windows เครื่องนี้ปิดการรันสคริปต์ติดตั้งไว้ ลองวิธีสำรองผ่าน Node.js หรือติดต่อผู้ดูแลเครื่อง";
inline constexpr std::string_view kFailOldNode =
    "Node.js ในเครื่องเก่าเกินไป ดาวน์โหลด Node.js รุ่น LTS ใหม่ แล้วลองอีกครั้ง";
inline constexpr char kFailGeneric[] =
    "ติดตั้ง {} ไม่สำเร็จ อ่านข้อความในหน้าต่างติดตั้ง แล้วลองอีกครั้ง หรือทำเองตามขั้นด้านล่าง";

// The consoles.
inline constexpr char kNotInstalledForLogin[] = "ยังไม่พบโปรแกรม {} ติดตั้งก่อนแล้วค่อยล็อกอิน";
// Refers to the section "ทำเอง" by its title, which must keep that wording on the screen.
inline constexpr char kLoginConsoleFailed[] =
    "เปิดหน้าต่างล็อกอินไม่ได้ ({}) ใช้คำสั่งในหัวข้อ \"ทำเอง\" แทนได้";
inline constexpr char kNoInstallMethod[] = "ไม่มีวิธีติดตั้ง {} แบบนี้ในเครื่องนี้";
inline constexpr char kInstallConsoleFailed[] = "เปิดหน้าต่างติดตั้งไม่ได้ ({}) ทำเองตามขั้นด้านล่างแทนได้";
inline constexpr char kTerminalFailed[] = "เปิด Terminal ไม่ได้ ({}) เปิดเองแล้ววางคำสั่งได้เลย";

}  // namespace zorvik::ai::local::texts
