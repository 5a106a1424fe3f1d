// Every Thai text of the voice subsystem and the errors built from them, in one place. The voice
// commands reject with the AI layer's `AiError`; the dub track builder, a media job, with
// `AppError`.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/app_error.hpp"

#include <string>
#include <string_view>

namespace zorvik::voice {

// The provider names the errors show.
inline constexpr std::string_view kElevenLabsName = "ElevenLabs";
inline constexpr std::string_view kGeminiName = "Gemini";
inline constexpr std::string_view kRorovName = "Rorov AI";

namespace texts {

// Providers, keys and voices.
inline constexpr std::string_view kUnknownProvider = "ไม่รู้จักผู้ให้บริการเสียงพากย์นี้";
inline constexpr std::string_view kBadVoiceId = "ยังไม่ได้เลือกเสียงพากย์ หรือรหัสเสียงไม่ถูกต้อง";
inline constexpr std::string_view kGeminiNoKey =
    "ยังไม่ได้บันทึก Gemini key ใส่ได้ที่ ตั้งค่า > แหล่ง AI หรือในการ์ดเสียงพากย์ของช่อง";
inline constexpr std::string_view kGeminiRateLimited =
    "Gemini แจ้งว่าใช้งานถี่เกินไป แอปลองใหม่ให้แล้วแต่ยังไม่ผ่าน รอสักครู่แล้วกดสร้างอีกครั้ง";
inline constexpr std::string_view kGeminiOutOfCredit =
    "โควตา Gemini หมดแล้ว (แพ็กเกจฟรีจำกัดจำนวนครั้งต่อวัน) รอรีเซ็ตพรุ่งนี้ "
    "หรือเปิด billing ใน Google AI Studio แล้วลองใหม่";
inline constexpr char kWriteAudio[] = "เขียนไฟล์เสียงไม่ได้ ({})";
// In place of the system's text for a folder of voice files that is a link leading out of the
// folder it should lie in: the folder's name, then that folder.
inline constexpr char kFolderLeadsOut[] = "โฟลเดอร์ {} เป็นลิงก์ที่ชี้ออกไปนอก {}";
// The same for a link that stays inside that folder: voice files are never written through a
// link, wherever it leads.
inline constexpr char kFolderIsLink[] = "โฟลเดอร์ {} เป็นลิงก์ แอปไม่เขียนไฟล์เสียงผ่านลิงก์";
// A file where the folder of voice files should be: its name, then the folder it is in.
inline constexpr char kFolderIsFile[] = "{} ใน {} เป็นไฟล์ ไม่ใช่โฟลเดอร์ ย้ายหรือเปลี่ยนชื่อไฟล์นี้แล้วลองใหม่";
// The folder of voice files cannot be written: its name.
inline constexpr char kFolderNoPermission[] = "ไม่มีสิทธิ์เขียนในโฟลเดอร์ {}";
inline constexpr std::string_view kNoCacheFolder = "ไม่พบโฟลเดอร์แคชของแอป";

// Models and languages.
inline constexpr std::string_view kModelNoThai =
    "โมเดลเสียงนี้ไม่รองรับภาษาไทย เลือก eleven_v4_turbo หรือ eleven_v4";
inline constexpr char kModelNoLanguage[] =
    "โมเดลเสียงนี้ไม่รองรับภาษา {} เลือก eleven_v4_turbo หรือ eleven_v4 หรือใช้เสียง Gemini";
inline constexpr std::string_view kRelayOtherLanguage =
    "พากย์ภาษาอื่นผ่าน Rorov AI ยังไม่รองรับ ใช้เสียง Gemini (ใส่ Gemini key) หรือ ElevenLabs key "
    "ของคุณเอง";
inline constexpr char kGeminiModelNoThai[] = "โมเดลเสียงนี้ของ Gemini ไม่รองรับภาษาไทย ใช้ {}";
inline constexpr char kGeminiBadModel[] = "ชื่อโมเดลเสียงของ Gemini ไม่ถูกต้อง (ต้องเป็นโมเดล TTS เช่น {})";

// Voice-over lines.
inline constexpr std::string_view kNoProjectFolder = "ไม่พบโฟลเดอร์โปรเจกต์";
inline constexpr char kLineCount[] = "จำนวนบรรทัดต้องอยู่ระหว่าง 1 ถึง {}";
inline constexpr std::string_view kBadLineId = "รหัสบรรทัดไม่ถูกต้อง";
inline constexpr std::string_view kBlankText = "ยังไม่มีข้อความให้พากย์";
inline constexpr char kTextTooLong[] =
    "ข้อความยาวเกินไป (ไม่เกิน {} ตัวอักษรต่อบรรทัด) แบ่งเป็นหลายบรรทัดแล้วลองใหม่";
inline constexpr std::string_view kDefaultStyle =
    "พูดภาษาไทยด้วยน้ำเสียงเป็นกันเอง ชัดเจน เหมือนผู้บรรยายวิดีโอ จังหวะเป็นธรรมชาติ";
inline constexpr std::string_view kPreviewSample = "สวัสดีครับ นี่คือตัวอย่างเสียงพากย์จาก Zorvik";

// Gemini speech.
inline constexpr std::string_view kGeminiRegion =
    "Gemini ยังไม่เปิดให้ใช้จากประเทศหรือบัญชีนี้ ใช้ ElevenLabs แทนได้";
inline constexpr std::string_view kGeminiUnknownVoice = "Gemini ไม่รู้จักเสียงนี้ เลือกเสียงอื่นแล้วลองใหม่";
inline constexpr std::string_view kGeminiWavUnreadable = "ไฟล์เสียงจาก Gemini อ่านไม่ได้";
inline constexpr char kGeminiUnsupportedType[] = "Gemini ส่งเสียงรูปแบบที่ยังไม่รองรับ ({})";
inline constexpr char kGeminiUnsupportedWav[] = "Gemini ส่งเสียงรูปแบบที่ยังไม่รองรับ (format {}, {} bit)";

// Relay speech.
inline constexpr std::string_view kRelayBadVoice =
    "รหัสเสียงพากย์นี้ใช้กับ Rorov AI ไม่ได้ เลือกเสียงจากรายการ";
inline constexpr std::string_view kRelayBadModel =
    "โมเดลเสียงนี้ใช้กับ Rorov AI ไม่ได้ เลือก eleven_v4_turbo หรือ eleven_v4";
inline constexpr char kRelaySignedOutCode[] = "rorov_signed_out";
inline constexpr std::string_view kRelaySignedOut =
    "ยังไม่ได้เข้าสู่ระบบ Rorov AI เข้าสู่ระบบด้วย Google ในหน้าตั้งค่า หรือใช้ API Key / บัญชี AI "
    "ในเครื่องแทนได้";

// Cloning.
inline constexpr std::string_view kCloneNoName = "ตั้งชื่อเสียงก่อน";
inline constexpr std::string_view kCloneNameTooLong = "ชื่อเสียงยาวเกินไป";
inline constexpr std::string_view kCloneNoSamples = "ยังไม่มีเสียงที่อัดไว้";
inline constexpr std::string_view kCloneTooLarge = "ไฟล์เสียงที่อัดใหญ่เกินไป อัดให้สั้นลง";
inline constexpr std::string_view kCloneBadExtension = "ไม่รู้จักชนิดไฟล์เสียงที่อัด";
inline constexpr std::string_view kCloneBadBase64 = "ไฟล์เสียงที่อัดเสียหาย อัดใหม่อีกครั้ง";
inline constexpr std::string_view kCloneTooShort = "เสียงที่อัดสั้นเกินไป";
inline constexpr char kCloneConvert[] = "แปลงไฟล์เสียงไม่สำเร็จ ({})";
inline constexpr std::string_view kCloneDescription = "อัดในแอป Zorvik";
inline constexpr char kCloneNotAllowedCode[] = "clone_not_allowed";
inline constexpr std::string_view kCloneNotAllowed =
    "แพ็กเกจ ElevenLabs ของคุณยังโคลนเสียงไม่ได้ อัปเกรดเป็นแพ็กเกจ Starter ขึ้นไปที่ "
    "https://elevenlabs.io/pricing แล้วลองใหม่";
inline constexpr char kCloneSlotsFullCode[] = "clone_slots_full";
inline constexpr std::string_view kCloneSlotsFull =
    "ช่องเก็บเสียงในบัญชี ElevenLabs เต็มแล้ว ลบเสียงโคลนที่ไม่ใช้แล้วลองใหม่";
inline constexpr char kCloneBadAudioCode[] = "clone_bad_audio";
inline constexpr std::string_view kCloneBadAudio = "ElevenLabs อ่านไฟล์เสียงนี้ไม่ได้ อัดใหม่อีกครั้ง";

// Reading voice audio.
inline constexpr std::string_view kCannotOpenAudio = "เปิดไฟล์เสียงนี้ไม่ได้";

// The dub track.
inline constexpr char kDubCount[] = "จำนวนบรรทัดเสียงพากย์ต้องอยู่ระหว่าง 1–{}";
inline constexpr std::string_view kDubBadLength = "ความยาวคลิปไม่ถูกต้อง";
// The longest length in seconds goes in place of {}.
inline constexpr char kDubTooLong[] = "คลิปยาวเกินกว่าที่เสียงพากย์ทำได้ (ไม่เกิน {} วินาที)";
inline constexpr char kDubNoFile[] = "เสียงพากย์บรรทัดที่ {} ไม่มีไฟล์";
inline constexpr char kDubBadStart[] = "เสียงพากย์บรรทัดที่ {} มีเวลาเริ่มไม่ถูกต้อง";
inline constexpr char kDubBadTempo[] = "เสียงพากย์บรรทัดที่ {}: ความเร็วต้องอยู่ระหว่าง 0.5–2 เท่า";
inline constexpr char kDubBadMaxDur[] = "เสียงพากย์บรรทัดที่ {} มีความยาวไม่ถูกต้อง";
inline constexpr std::string_view kDubOutsideProject = "ไฟล์เสียงพากย์ต้องอยู่ในโฟลเดอร์โปรเจกต์";
inline constexpr std::string_view kDubNotWav = "ไฟล์เสียงพากย์ต้องเป็น .wav";
inline constexpr char kDubMissingFile[] = "ไม่พบไฟล์เสียงพากย์บรรทัดที่ {}: {}";
inline constexpr std::string_view kDubFolderContext = "สร้างโฟลเดอร์เสียงพากย์";
inline constexpr std::string_view kDubSaveContext = "บันทึกไฟล์เสียงพากย์";
inline constexpr std::string_view kDubStep = "รวมเสียงพากย์";
inline constexpr char kDubProgress[] = "กำลังรวมเสียงพากย์ {}/{}";
inline constexpr std::string_view kDubDone = "รวมเสียงพากย์เสร็จแล้ว";

}  // namespace texts

// `invalid_request` carrying `message` unchanged.
aicore::AiError invalid_request_error(std::string_view message);

// `internal` for "ElevenLabs" (the name never shows): "เกิดข้อผิดพลาดในแอป: <detail>".
aicore::AiError internal_error(std::string detail);

// `cancelled` "ยกเลิกแล้ว": the call's job was cancelled (no provider name shows).
aicore::AiError cancelled_voice_error();

// A voice file that could not be written or read: `internal` with the detail
// "เขียนไฟล์เสียงไม่ได้ (<the system's text>)".
aicore::AiError audio_write_error(std::string_view os_text);

// A failure met during Gemini speech work as the user reads it: the Gemini texts for a missing
// key, a rate limit that outlasted the retries and a used-up quota, the general texts otherwise.
aicore::AiError gemini_tts_error(aicore::AiErrorKind kind);

// An ElevenLabs reply outside 200..299: a 422 about the language or the model is the Thai-model
// refusal, any other 422 `bad_request`, every other status the providers' shared mapping.
aicore::AiErrorKind elevenlabs_reply_error(int status, std::string_view body);

// A refused voice-add or voice-delete request: the plan, slot and audio refusals of cloning,
// else the ElevenLabs mapping.
aicore::AiError clone_reply_error(int status, std::string_view body);

// The dub builder's argument refusals: `invalid_request` with the message.
core::AppError dub_invalid(std::string message);

}  // namespace zorvik::voice
