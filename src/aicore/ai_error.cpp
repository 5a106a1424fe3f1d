/*
 * Sorts the failures of AI exchanges into kinds, and turns a kind into the code and Thai message a
 * command rejects with. `classify_service_error` unwraps a failed service call and hands transport
 * faults to `classify_http_error`, while `map_provider_http_error` handles replies that did arrive
 * but with an error status. The caller that knows the display name then passes the kind to
 * `ai_error`, which joins the results of `ai_error_code` and `ai_error_message`, and
 * `ai_error_json` writes that record out. The functions here keep no state, so they need no order
 * beyond that flow.
 */
#include "aicore/ai_error.hpp"

#include "core/ascii_text.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstring>

namespace zorvik::aicore {

using Type = AiErrorKind::Type;

// `code` is a bare pointer, and equal literals in different translation units may have different
// addresses, so the characters are compared. Both codes must be non-null, because `strcmp` cannot
// take a null pointer.
bool AiError::operator==(const AiError& other) const {
  return std::strcmp(code, other.code) == 0 && message == other.message;
}

AiErrorKind empty_message_kind() {
  return AiErrorKind::invalid_request(std::string(texts::kEmptyMessage));
}

AiErrorKind invalid_request_kind(std::string_view text) {
  return AiErrorKind::invalid_request(std::string(text));
}

// The switch has no default label, so a compiler that checks enum switches can point out a new
// enumerator that was not given a code here.
const char* ai_error_code(const AiErrorKind& kind) {
  switch (kind.type) {
    case Type::no_key:
      return "no_key";
    case Type::unauthorized:
      return "unauthorized";
    case Type::missing_permission:
      return "missing_permission";
    case Type::forbidden:
      return "forbidden";
    case Type::rate_limited:
      return "rate_limited";
    case Type::out_of_credit:
      return "out_of_credit";
    case Type::not_found:
      return "not_found";
    case Type::bad_request:
      return "bad_request";
    case Type::provider_error:
      return "provider_error";
    case Type::http_error:
      return "http_error";
    case Type::timeout:
      return "timeout";
    case Type::network:
      return "network";
    case Type::refused:
      return "refused";
    case Type::decode:
      return "decode";
    case Type::invalid_request:
      return "invalid_request";
    case Type::rorov_not_connected:
      return "rorov_not_connected";
    case Type::not_installed:
      return "not_installed";
    case Type::not_logged_in:
      return "not_logged_in";
    case Type::login_expired:
      return "login_expired";
    case Type::cli_outdated:
      return "cli_outdated";
    case Type::usage_limit:
      return "usage_limit";
    // Both kinds answer the same code, so a receiver of the error can tell them apart only by the
    // message, which holds the detail text for `cli_error_detail`.
    case Type::cli_error:
    case Type::cli_error_detail:
      return "cli_error";
    case Type::cancelled:
      return "cancelled";
    case Type::stream_cut:
      return "stream_cut";
    case Type::no_vision:
      return "no_vision";
    case Type::internal:
      return "internal";
  }
  return "internal";  // unreachable for a valid enumerator
}

std::string ai_error_message(const AiErrorKind& kind, std::string_view name) {
  switch (kind.type) {
    case Type::no_key:
      return fmt::format("ยังไม่ได้บันทึก key ของ {}", name);
    case Type::unauthorized:
      return fmt::format("key ของ {} ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว", name);
    case Type::missing_permission:
      // `{0}` is numbered because the name appears twice. fmt does not allow numbered and plain
      // `{}` fields in one format string, so an added field here must be numbered too.
      return fmt::format("key ของ {0} ใช้ได้ แต่ถูกจำกัดสิทธิ์ ตรวจว่าเปิดสิทธิ์ที่จำเป็นไว้ในหน้าตั้งค่า key ของ {0}",
                         name);
    case Type::forbidden:
      return fmt::format("key นี้ไม่มีสิทธิ์ใช้บริการนี้ของ {0} ตรวจสิทธิ์ของ key ในหน้าบัญชีของ {0}", name);
    case Type::rate_limited:
      return fmt::format("{} แจ้งว่าใช้งานถี่เกินไป รอสักครู่แล้วลองใหม่", name);
    case Type::out_of_credit:
      return fmt::format("เครดิตหรือโควตาของบัญชี {0} หมดแล้ว เติมเครดิตที่หน้าบัญชีของ {0} แล้วลองใหม่", name);
    case Type::not_found:
      return fmt::format("{} ไม่พบโมเดลหรือบริการที่เรียก บัญชีนี้อาจยังใช้โมเดลนี้ไม่ได้", name);
    case Type::bad_request:
      return fmt::format("{} ไม่รับคำขอนี้ ลองใหม่อีกครั้ง", name);
    case Type::provider_error:
      return fmt::format("{} ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่", name);
    case Type::http_error:
      return fmt::format("{} ตอบกลับผิดปกติ (รหัส {})", name, kind.status);
    case Type::timeout:
      return fmt::format("{} ตอบช้าเกินไป ลองใหม่อีกครั้ง", name);
    case Type::network:
      return "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่";
    case Type::refused:
      return fmt::format("{} ปฏิเสธที่จะตอบคำขอนี้ ลองปรับเนื้อหาแล้วสั่งใหม่", name);
    case Type::decode:
      return fmt::format("อ่านคำตอบจาก {} ไม่ได้ ลองใหม่อีกครั้ง", name);
    case Type::invalid_request:
      // The text is returned as it stands and never used as a format string, so braces in it are
      // harmless and `name` plays no part.
      return kind.text;
    case Type::rorov_not_connected:
      return "Rorov AI ยังไม่เปิดให้บริการ เลือก API Key (ใส่ key ของคุณเอง) หรือบัญชี AI "
             "ในเครื่องที่หน้าตั้งค่า AI";
    case Type::not_installed:
      return fmt::format("ยังไม่พบโปรแกรม {} ในเครื่องนี้ ติดตั้งแล้วกดตรวจสถานะอีกครั้ง", name);
    case Type::not_logged_in:
      return fmt::format("{} ในเครื่องนี้ยังไม่ได้ล็อกอิน เปิด Terminal แล้วรันคำสั่งล็อกอินที่แสดงในหน้าตั้งค่า", name);
    case Type::login_expired:
      return fmt::format("การล็อกอิน {} หมดอายุแล้ว เปิด Terminal แล้วล็อกอินใหม่ด้วยคำสั่งล็อกอินที่แสดงในหน้าตั้งค่า",
                         name);
    case Type::cli_outdated:
      return fmt::format("{} ในเครื่องนี้เป็นรุ่นเก่า อัปเดตเป็นรุ่นล่าสุดแล้วลองใหม่", name);
    case Type::usage_limit:
      return fmt::format(
          "โควตาแพ็กเกจของคุณที่ใช้ผ่าน {} เต็มแล้วในช่วงนี้ รอให้โควตารีเซ็ตแล้วลองใหม่ "
          "หรือสลับไปใช้แหล่ง AI อื่น",
          name);
    case Type::cli_error:
      return fmt::format("{} ทำงานไม่สำเร็จ ลองใหม่อีกครั้ง หรือกดตรวจสถานะในหน้าตั้งค่า", name);
    case Type::cli_error_detail:
      // The detail goes in as an argument, not as part of the format string, so a detail such as
      // "bad {x}" is shown with its braces.
      return fmt::format("{} ทำงานไม่สำเร็จ: {}", name, kind.text);
    case Type::cancelled:
      return "ยกเลิกแล้ว";
    case Type::stream_cut:
      return fmt::format("คำตอบจาก {} ขาดหายระหว่างทาง ตรวจการเชื่อมต่อแล้วลองใหม่", name);
    case Type::no_vision:
      return fmt::format(
          "{} ยังดูรูปจากคลิปไม่ได้ แอปจะเดาจากชื่อไฟล์และความยาวแทน "
          "หรือพิมพ์คำอธิบายคลิปเองได้",
          name);
    case Type::internal:
      return fmt::format("เกิดข้อผิดพลาดในแอป: {}", kind.text);
  }
  // Reached only by a value that matches no enumerator. It reads as an internal fault, in step
  // with the "internal" that `ai_error_code` answers for the same value.
  return fmt::format("เกิดข้อผิดพลาดในแอป: {}", kind.text);
}

AiError ai_error(AiErrorKind kind, std::string_view display_name) {
  const char* code = ai_error_code(kind);
  // Gives the same message `ai_error_message` would, but moves the text out of the kind, which
  // that function cannot do through its const reference. `code` points to a literal, so it does
  // not depend on `kind` after the move.
  if (kind.type == Type::invalid_request) {
    return AiError{code, std::move(kind.text)};
  }
  return AiError{code, ai_error_message(kind, display_name)};
}

// `ordered_json` keeps members in the order they were inserted, so the two assignments below fix
// the order of the output.
nlohmann::ordered_json ai_error_json(AiError error) {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  out["code"] = error.code;
  out["message"] = std::move(error.message);
  return out;
}

// The stage decides only for `Kind::failed`: with `reading_body` it gives `decode`, with `sending`
// it gives `network`. A timeout while the body is being read is still `timeout`.
AiErrorKind classify_http_error(const core::http::TransportError& error, HttpStage stage) {
  using Kind = core::http::TransportError::Kind;
  switch (error.kind) {
    case Kind::timeout:
      return AiErrorKind::of(Type::timeout);
    case Kind::cancelled:
      return AiErrorKind::of(Type::cancelled);
    // These two are `decode` whatever stage the caller passes, so a caller that leaves the stage
    // at its default still gets the right kind for a broken-off body.
    case Kind::partial_body:
    case Kind::stopped:
      return AiErrorKind::of(Type::decode);
    case Kind::failed:
      break;
  }
  // A connection that fails before the reply is a network fault; one that drops while the body
  // arrives leaves a reply that cannot be read.
  return AiErrorKind::of(stage == HttpStage::reading_body ? Type::decode : Type::network);
}

AiErrorKind classify_service_error(const core::http::ServiceError& error) {
  switch (error.kind) {
    case core::http::ServiceError::Kind::too_large:
      return AiErrorKind::of(Type::decode);
    // The transport's text becomes the text of the `internal` kind and so ends up in the message
    // shown to the user.
    case core::http::ServiceError::Kind::unsendable:
      return AiErrorKind::internal(error.transport.text);
    case core::http::ServiceError::Kind::transport:
      break;
  }
  // `body_started` is what separates a connection lost before the reply's body from one lost
  // inside it, and so `network` from `decode` for a plain failure.
  return classify_http_error(error.transport,
                             error.body_started ? HttpStage::reading_body : HttpStage::sending);
}

// The status picks the branch first, and the body only refines it. Within a branch the order of
// the tests matters, since the first match returns. `provider` is compared exactly, so "Gemini"
// would miss the rules for "gemini".
AiErrorKind map_provider_http_error(std::string_view provider, int status, std::string_view body) {
  // The body is lowered once for all the searches, so each needle must itself be written in lower
  // case: "API_KEY_INVALID" in a reply is found by "api_key_invalid", while a needle with a
  // capital would never match.
  const std::string text = core::ascii_lower(body);
  const auto has = [&](std::string_view needle) { return text.find(needle) != std::string::npos; };
  switch (status) {
    case 400:
      // A rejected key can come back as 400 rather than 401 here. Without this test and the next
      // one, the user would be told to try again instead of to check the key.
      if (provider == "gemini" && (has("api_key_invalid") || has("api key not valid"))) {
        return AiErrorKind::of(Type::unauthorized);
      }
      if (provider == "pixabay" && has("api key")) {
        return AiErrorKind::of(Type::unauthorized);
      }
      // Not tied to a provider, but reached only after the key tests above have failed.
      if (has("credit balance is too low")) {
        return AiErrorKind::of(Type::out_of_credit);
      }
      return AiErrorKind::of(Type::bad_request);
    case 401:
      // Tested before the quota, so a body naming both gives `missing_permission`. Without these
      // two tests a working key would be reported as wrong.
      if (provider == "elevenlabs" && has("missing_permissions")) {
        return AiErrorKind::of(Type::missing_permission);
      }
      if (provider == "elevenlabs" && has("quota_exceeded")) {
        return AiErrorKind::of(Type::out_of_credit);
      }
      return AiErrorKind::of(Type::unauthorized);
    case 402:
      return AiErrorKind::of(Type::out_of_credit);
    case 403:
      return AiErrorKind::of(Type::forbidden);
    case 404:
      return AiErrorKind::of(Type::not_found);
    case 429:
      // One status covers two situations: an exhausted quota, which waiting a moment does not
      // cure, and calls that come too fast, which it does.
      return AiErrorKind::of(has("insufficient_quota") ? Type::out_of_credit : Type::rate_limited);
    default:
      break;
  }
  // The range test uses the full `status`, and the narrowed value is only carried along. So 503
  // gives `provider_error` with 503, while 418 and 600 give `http_error` with their own numbers.
  const auto code = static_cast<std::uint16_t>(status);
  return status >= 500 && status <= 599 ? AiErrorKind::provider_error(code)
                                        : AiErrorKind::http_error(code);
}

}  // namespace zorvik::aicore
