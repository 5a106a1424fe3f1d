// The error record of the AI, Rorov and voice commands, and the kinds a failure takes inside the
// AI layer. A kind says what went wrong but not to whom; only the caller that knows which
// provider or local agent it talked to turns it into an `AiError` through `ai_error`.
#pragma once

#include "core/http.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace zorvik::aicore {

// What a failing AI, Rorov or voice command rejects with. `code` is always a string literal of
// the program (the codes below, or the Rorov client's and the voice features' own codes).
struct AiError {
  const char* code = "internal";
  std::string message;

  bool operator==(const AiError& other) const;
};

template <typename T>
using AiResult = std::expected<T, AiError>;

// A failure inside the AI layer. Only `invalid_request`, `cli_error_detail` and `internal`
// carry `text`; only `provider_error` and `http_error` carry `status`.
struct AiErrorKind {
  enum class Type : std::uint8_t {
    no_key = 1,  // no accidental zero value
    unauthorized,
    missing_permission,
    forbidden,
    rate_limited,
    out_of_credit,
    not_found,
    bad_request,
    provider_error,
    http_error,
    timeout,
    network,
    refused,
    decode,
    invalid_request,
    rorov_not_connected,
    not_installed,
    not_logged_in,
    login_expired,
    cli_outdated,
    usage_limit,
    cli_error,         // nothing worth showing
    cli_error_detail,  // code "cli_error" too; shows `text` after the display name
    cancelled,
    stream_cut,
    no_vision,
    internal,
  };

  Type type = Type::internal;
  std::string text{};
  std::uint16_t status = 0;

  bool operator==(const AiErrorKind&) const = default;

  // A kind that carries nothing.
  static AiErrorKind of(Type type) { return AiErrorKind{type, {}, 0}; }
  static AiErrorKind provider_error(std::uint16_t status) {
    return AiErrorKind{Type::provider_error, {}, status};
  }
  static AiErrorKind http_error(std::uint16_t status) {
    return AiErrorKind{Type::http_error, {}, status};
  }
  static AiErrorKind invalid_request(std::string text) {
    return AiErrorKind{Type::invalid_request, std::move(text), 0};
  }
  static AiErrorKind cli_error(std::string detail) {
    return AiErrorKind{Type::cli_error_detail, std::move(detail), 0};
  }
  static AiErrorKind internal(std::string text) {
    return AiErrorKind{Type::internal, std::move(text), 0};
  }
};

template <typename T>
using AiKindResult = std::expected<T, AiErrorKind>;

// `invalid_request` carrying "มีข้อความว่างในคำขอ".
AiErrorKind empty_message_kind();
// `invalid_request` carrying a copy of `text`.
AiErrorKind invalid_request_kind(std::string_view text);

// The kind's snake_case code, a string literal.
const char* ai_error_code(const AiErrorKind& kind);
// The kind's Thai message with `display_name` filled in where the message names the provider.
std::string ai_error_message(const AiErrorKind& kind, std::string_view display_name);
// {code, message} of the kind; the carried text moves into the message.
AiError ai_error(AiErrorKind kind, std::string_view display_name);

// The rejection value of the AI, Rorov and voice commands: exactly `code` then `message`.
nlohmann::ordered_json ai_error_json(AiError error);

// Where a failed exchange was when its transport failed: before the reply's head arrived, or
// while its body was being read (a reply cut off mid-body is a decode failure, not a network
// one).
enum class HttpStage : std::uint8_t { sending = 1, reading_body };

// The kind of an exchange whose transport failed: time-outs at any stage are `timeout`; a
// cancelled request is `cancelled`; a body that broke off or was refused by its reader is
// `decode`; every other failure is `network`.
AiErrorKind classify_http_error(const core::http::TransportError& error,
                                HttpStage stage = HttpStage::sending);

// The kind of a failed call through core's service wrapper: a transport failure as above (at
// the stage it reached), a body past its cap `decode`, a request that could not be written
// `internal` with its text.
AiErrorKind classify_service_error(const core::http::ServiceError& error);

// The kind of a provider's reply with a status outside 200..299 (`provider_error` and
// `http_error` carry the status). `provider` is the key-store name ("anthropic", "openai",
// "gemini", "elevenlabs", "pexels", "pixabay"); `body` is searched after ASCII lower-casing. The
// first matching rule decides.
AiErrorKind map_provider_http_error(std::string_view provider, int status, std::string_view body);

// The layer's Thai texts besides the kinds' own messages (which `ai_error_message` holds): the
// refusals that travel as `invalid_request` or as a command's plain refusal, and the key check's
// verdicts. A text with "{}" takes one value through fmt::format.
namespace texts {

// Model calls and agent turns.
inline constexpr std::string_view kEmptyMessage = "มีข้อความว่างในคำขอ";
inline constexpr std::string_view kNoMessages = "คำขอไม่มีข้อความ";
inline constexpr std::string_view kTooManyMessages = "คำขอมีข้อความมากเกินไป";
inline constexpr std::string_view kConversationTooLong = "บทสนทนายาวเกินไป เริ่มแชตใหม่";
inline constexpr std::string_view kUserFirst = "ข้อความแรกต้องมาจากผู้ใช้";
inline constexpr std::string_view kTooManyTools = "เครื่องมือมากเกินไป";
inline constexpr std::string_view kTooLarge = "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว";
inline constexpr std::string_view kInvalidGeminiModel = "ชื่อโมเดลของ Gemini ไม่ถูกต้อง";
inline constexpr char kAgentUnsupportedCode[] = "agent_unsupported";
inline constexpr std::string_view kAgentUnsupported =
    "โหมด Pro ใช้ได้กับ API Key ของ Claude / OpenAI / Gemini (หรือ Claude Code / Codex ในเครื่อง)";

// Pictures sent with a message.
inline constexpr std::string_view kTooManyImages = "ส่งรูปให้ AI ดูได้ไม่เกิน 32 รูปต่อครั้ง";
inline constexpr std::string_view kNoProjectsRoot = "ไม่พบโฟลเดอร์โปรเจกต์ของแอป";
inline constexpr std::string_view kImageNotAbsolute = "ที่อยู่รูปต้องเป็นแบบเต็ม";
inline constexpr std::string_view kImageBadExtension = "ส่งได้เฉพาะรูป JPG / PNG / WebP";
inline constexpr std::string_view kImageNotFound = "ไม่พบไฟล์รูปที่จะให้ AI ดู";
inline constexpr std::string_view kImageOutsideProjects = "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป";
inline constexpr std::string_view kImageUnreadable = "อ่านไฟล์รูปไม่ได้";
inline constexpr std::string_view kImageBadSize = "ไฟล์รูปใหญ่เกินไป (เกิน 4 MB) หรือว่างเปล่า";
inline constexpr std::string_view kImagesTotalTooLarge = "รูปทั้งหมดรวมกันใหญ่เกินไปสำหรับการส่งครั้งเดียว";
inline constexpr std::string_view kNotAnImage = "ไฟล์นี้ไม่ใช่รูปภาพ";
inline constexpr std::string_view kImageTypeMismatch = "นามสกุลไฟล์ไม่ตรงกับชนิดรูป";

// Settings and keys.
inline constexpr std::string_view kInvalidModel = "ชื่อโมเดลไม่ถูกต้อง";
inline constexpr std::string_view kRorovModelOnly = "Rorov AI ใช้ได้เฉพาะ GPT-6 Luna";
inline constexpr std::string_view kInvalidEndpoint =
    "ที่อยู่เซิร์ฟเวอร์ต้องขึ้นต้นด้วย https:// (หรือ http://localhost สำหรับทดสอบในเครื่อง)";
inline constexpr char kNotBrainProvider[] = "{} ไม่ใช่ผู้ให้บริการสมอง AI";
inline constexpr char kUnknownSource[] = "ไม่รู้จักแหล่ง AI {}";
inline constexpr char kUnknownMode[] = "ไม่รู้จักโหมด {}";
inline constexpr char kUnknownEffort[] = "ไม่รู้จักระดับการคิด {}";
inline constexpr char kUnknownTool[] = "ไม่รู้จักโปรแกรม {}";
inline constexpr char kUnknownRole[] = "ไม่รู้จักประเภทงาน {}";
inline constexpr char kSettingsUnreadable[] = "อ่านการตั้งค่า AI ไม่ได้ ลองใหม่อีกครั้ง ({})";
inline constexpr char kKeychainUnreadable[] = "อ่าน Keychain ไม่ได้ ({})";

// The key check.
inline constexpr char kUnknownProvider[] = "ไม่รู้จักผู้ให้บริการ {}";
inline constexpr char kKeyWorks[] = "key ของ {} ใช้งานได้";
inline constexpr char kRequestsLeft[] = " เหลือคำขอเดือนนี้ {} ครั้ง";

}  // namespace texts

}  // namespace zorvik::aicore
