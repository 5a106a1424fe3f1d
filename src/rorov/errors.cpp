#include "rorov/errors.hpp"

#include "core/json.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>

namespace zorvik::rorov {

namespace {

constexpr std::string_view kSuffix = "หรือใช้ API Key / บัญชี AI ในเครื่องแทนได้";
constexpr std::string_view kSuffixShort = "ใช้ API Key / บัญชี AI ในเครื่องแทนได้";
constexpr std::string_view kSessionExpired =
    "การเข้าสู่ระบบ Rorov AI หมดอายุแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้งในหน้าตั้งค่า";

namespace record = core::record;

// A member that is there at all, null too, whether or not it is a count.
record::Read<std::optional<std::optional<std::uint64_t>>> read_given_unsigned(
    const nlohmann::json& value) {
  return std::optional<std::optional<std::uint64_t>>(std::in_place, core::json_non_negative(value));
}

struct ErrorToday {
  std::optional<std::uint64_t> used_mc{};
  std::optional<std::uint64_t> cap_mc{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&ErrorToday::used_mc, read_some_unsigned>("usedMc"),
        record::defaulted<&ErrorToday::cap_mc, read_some_unsigned>("capMc"),
    };
    static constexpr record::Table kTable{"ErrorToday", kFields};
    return kTable;
  }
};

// A failed reply's body as the service writes it; a top-level count, given at all, hides the one
// under `today`.
struct ErrorReply {
  std::string code;
  std::string error;
  std::optional<std::string> next_at{};
  std::optional<std::string> reset_at{};
  std::optional<std::string> retry_at{};
  std::optional<std::optional<std::uint64_t>> used_mc{};
  std::optional<std::optional<std::uint64_t>> cap_mc{};
  ErrorToday today{};
  std::optional<std::uint64_t> limit{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&ErrorReply::code, read_text_or_empty>("code"),
        record::defaulted<&ErrorReply::error, read_text_or_empty>("error"),
        record::defaulted<&ErrorReply::next_at, read_some_text>("nextAt"),
        record::defaulted<&ErrorReply::reset_at, read_some_text>("resetAt"),
        record::defaulted<&ErrorReply::retry_at, read_some_text>("retryAt"),
        record::defaulted<&ErrorReply::used_mc, read_given_unsigned>("usedMc"),
        record::defaulted<&ErrorReply::cap_mc, read_given_unsigned>("capMc"),
        record::defaulted<&ErrorReply::today, read_record_or_empty<ErrorToday>>("today"),
        record::defaulted<&ErrorReply::limit, read_some_unsigned>("limit"),
    };
    static constexpr record::Table kTable{"ErrorReply", kFields};
    return kTable;
  }
};

std::string daily_cap_message(const RorovErrorBody& body) {
  std::string usage;
  if (body.used_mc && body.cap_mc && *body.cap_mc > 0) {
    usage = fmt::format(" (ใช้ไป {} จาก {} เครดิต)", *body.used_mc / 1000, *body.cap_mc / 1000);
  }
  std::string reset = "ใช้ต่อได้หลังเที่ยงคืน";
  if (body.reset_at) {
    if (const auto at = parse_utc_timestamp(*body.reset_at)) {
      reset = fmt::format("ใช้ต่อได้ {} เวลา {}", thai_date(*at), thai_time(*at));
    }
  }
  return fmt::format("วันนี้ใช้ Rorov AI ครบเพดานต่อวันแล้ว{} {} {}", usage, reset, kSuffix);
}

// Parses `count` decimal digits at `at`.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::chrono::year_month_day thai_day(std::int64_t unix_secs, std::int64_t& seconds_of_day) {
  const std::int64_t shifted = unix_secs + 25'200;
  std::int64_t days = shifted / 86'400;
  seconds_of_day = shifted % 86'400;
  if (seconds_of_day < 0) {
    seconds_of_day += 86'400;
    --days;
  }
  return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days)));
}

}  // namespace

RorovErrorBody read_error_body(std::string_view body) {
  auto reply = read_reply<ErrorReply>(body);
  if (!reply) {
    return {};
  }
  return RorovErrorBody{.code = std::move(reply->code),
                        .error = std::move(reply->error),
                        .reset_at = reply->next_at ? reply->next_at : reply->reset_at,
                        .retry_at = reply->retry_at,
                        .used_mc = reply->used_mc.value_or(reply->today.used_mc),
                        .cap_mc = reply->cap_mc.value_or(reply->today.cap_mc),
                        .limit = reply->limit};
}

aicore::AiError rorov_error(const char* code, std::string message) {
  return aicore::AiError{code, std::move(message)};
}

aicore::AiError rorov_error_from_reply(std::uint16_t status, std::string_view body_text) {
  const RorovErrorBody body = read_error_body(body_text);
  const std::string& code = body.code;
  const auto http = [&] {
    return rorov_error("rorov_http", fmt::format("Rorov AI ตอบกลับผิดปกติ (รหัส {})", status));
  };
  switch (status) {
    case 400:
      if (code == "no_vision") {
        return aicore::ai_error(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::no_vision),
                                kServiceName);
      }
      if (code == "model") {
        return rorov_error("rorov_model", "Rorov AI ไม่รู้จักโมเดลที่เลือก เลือกโมเดลอื่นแล้วลองใหม่");
      }
      return rorov_error("rorov_bad_request",
                         body.error.empty() ? "Rorov AI ไม่รับคำขอนี้ ลองใหม่อีกครั้ง" : body.error);
    case 401:
      if (is_device_code(code)) {
        return device_signed_out_error(body_text);
      }
      if (code == "expired" || code == "ticket") {
        return rorov_error("rorov_ticket", "ใบอนุญาตใช้ Rorov AI หมดอายุ ลองใหม่อีกครั้ง");
      }
      return rorov_error("rorov_signed_out", std::string(kSessionExpired));
    case 402:
      if (code == "budget") {
        return rorov_error("rorov_budget",
                           "เครดิตที่กันไว้สำหรับงานนี้ไม่พอ ลองใหม่อีกครั้ง "
                           "ถ้ายังไม่ผ่านให้แบ่งงานให้เล็กลงหรือเติมเครดิต");
      }
      if (code == "ceiling") {
        return rorov_error("rorov_ceiling",
                           "งานนี้ใช้เครดิตเกินเพดานต่อครั้ง ลดความยาวเนื้อหาหรือแบ่งงานให้เล็กลงแล้วลองใหม่");
      }
      // Another refusal to pay: the account has no credit left for the call.
      return rorov_error("rorov_credit", "เครดิต Rorov AI ไม่พอสำหรับงานนี้ เติมเครดิตแล้วลองใหม่");
    case 403:
      if (code == "blocked") {
        return rorov_error("rorov_blocked", "บัญชีนี้ถูกระงับการใช้งาน ติดต่อทีม Velquorin");
      }
      if (code == "product") {
        return rorov_error("rorov_product", "ใบอนุญาตใช้ Rorov AI ไม่ตรงกับแอปนี้ ลองใหม่อีกครั้ง");
      }
      return http();
    case 404:
      return rorov_error("rorov_unavailable",
                         fmt::format("ระบบบัญชี Rorov ของ Zorvik ยังไม่พร้อมให้บริการ (เซิร์ฟเวอร์กำลังอัปเดต) "
                                     "ลองใหม่ภายหลัง {}",
                                     kSuffix));
    case 410:
      return rorov_error("rorov_login_expired", "หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง");
    case 413:
      return rorov_error("rorov_too_large",
                         "เนื้อหายาวเกินกว่าที่ Rorov AI รับได้ในครั้งเดียว แบ่งเป็นส่วนเล็กลงแล้วลองใหม่");
    case 426:
      return rorov_error("rorov_update_required",
                         "ต้องอัปเดต Zorvik เป็นรุ่นล่าสุดก่อนใช้บัญชี Rorov / Rorov AI (ตั้งค่า → อัปเดตแอป)");
    case 429:
      if (code == "inflight") {
        return rorov_error("rorov_inflight",
                           "งานก่อนหน้ายังจองเครดิตไว้อยู่ รอสักครู่แล้วลองใหม่ (ยังไม่ถึงเพดานต่อวัน)");
      }
      if (code == "daily_cap") {
        return rorov_error("rorov_daily_cap", daily_cap_message(body));
      }
      return rorov_error("rorov_rate", "ส่งคำขอถี่เกินไป พักสักครู่แล้วลองใหม่");
    case 503:
      if (code == "busy") {
        return rorov_error(
            "rorov_busy",
            fmt::format("วันนี้ Rorov AI มีผู้ใช้เต็มโควตาของระบบแล้ว ลองใหม่หลังเที่ยงคืน {}", kSuffix));
      }
      if (code == "pellacor_off") {
        return rorov_error("rorov_off", fmt::format("Rorov AI ปิดปรับปรุงชั่วคราว {}", kSuffixShort));
      }
      if (code == "not_configured") {
        return rorov_error("rorov_not_configured",
                           fmt::format("Rorov AI ยังไม่พร้อมให้บริการในตอนนี้ {}", kSuffixShort));
      }
      [[fallthrough]];
    case 502:
    case 504:
      return rorov_error("rorov_provider", "ผู้ให้บริการ AI ขัดข้องชั่วคราว ไม่หักเครดิต ลองใหม่อีกครั้งในอีกสักครู่");
    default:
      break;
  }
  if (status >= 500 && status <= 599) {
    return rorov_error("rorov_server", "เซิร์ฟเวอร์ของ Rorov ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่");
  }
  return http();
}

aicore::AiError account_api_error(std::uint16_t status, std::string_view body) {
  if (status == 404) {
    return rorov_error("rorov_account_unavailable",
                       "เข้าสู่ระบบแล้ว แต่ระบบเครดิตของ Zorvik ยังไม่เปิด (เซิร์ฟเวอร์กำลังอัปเดต) "
                       "ลองกด \"อัปเดตยอด\" อีกครั้งภายหลัง");
  }
  return rorov_error_from_reply(status, body);
}

bool is_device_code(std::string_view code) {
  return code == "device_removed" || code == "device_limit";
}

aicore::AiError device_signed_out_error(std::string_view body) {
  const RorovErrorBody read = read_error_body(body);
  if (read.code == "device_removed") {
    return rorov_error("rorov_device_signed_out", "เครื่องนี้ถูกนำออกจากบัญชีแล้ว เครื่องนี้จึงออกจากระบบ");
  }
  const std::uint64_t limit = read.limit && *read.limit > 0 ? *read.limit : 3;
  return rorov_error("rorov_device_signed_out",
                     fmt::format("บัญชีนี้เข้าสู่ระบบในเครื่องอื่นครบ {} เครื่อง เครื่องนี้จึงออกจากระบบ", limit));
}

bool is_signed_out_reply(std::uint16_t status, std::string_view body) {
  if (status != 401) {
    return false;
  }
  const std::string code = read_error_body(body).code;
  return code.empty() || code == "signed_out" || code == "account" || is_device_code(code);
}

aicore::AiError handle_signed_out(RorovSession& session, std::string_view base,
                                  std::string_view body) {
  sign_out_local(session, base);
  aicore::AiError error = is_device_code(read_error_body(body).code)
                              ? device_signed_out_error(body)
                              : rorov_error("rorov_signed_out", std::string(kSessionExpired));
  if (std::string_view(error.code) == "rorov_device_signed_out") {
    const std::lock_guard lock(session.reason_mutex);
    session.sign_out_reason = error;
  }
  return error;
}

void sign_out_local(RorovSession& session, std::string_view base) {
  const RorovSecretNames names = rorov_secret_names(base);
  for (const std::string* name :
       {&names.account, &names.email, &names.tickets, &names.picture, &names.name}) {
    session.forget_secret(*name);
  }
  {
    const std::lock_guard lock(session.ticket_mutex);
    session.ticket_cache = TicketCache{};
  }
  {
    const std::lock_guard lock(session.status_mutex);
    session.account_status_cache.reset();
  }
  const std::lock_guard lock(session.avatar_mutex);
  session.avatar_cache.reset();
}

aicore::AiError not_signed_in_error() {
  return rorov_error(
      "rorov_signed_out",
      fmt::format("ยังไม่ได้เข้าสู่ระบบ Rorov AI เข้าสู่ระบบด้วย Google ในหน้าตั้งค่า {}", kSuffix));
}

aicore::AiError decode_error() {
  return aicore::ai_error(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::decode), kServiceName);
}

std::optional<std::int64_t> parse_utc_timestamp(std::string_view text) {
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
      text[16] != ':' || text.back() != 'Z') {
    return std::nullopt;
  }
  const auto year = digits(text, 0, 4);
  const auto month = digits(text, 5, 2);
  const auto day = digits(text, 8, 2);
  const auto hour = digits(text, 11, 2);
  const auto minute = digits(text, 14, 2);
  const auto second = digits(text, 17, 2);
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  // Days from the civil date (proleptic Gregorian), as the standard algorithm counts them; a
  // day past the month's end rolls over rather than failing.
  const std::chrono::sys_days days = std::chrono::year_month_day(
      std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
      std::chrono::day(1));
  const std::int64_t day_number = days.time_since_epoch().count() + (*day - 1);
  return day_number * 86'400 + *hour * 3'600 + *minute * 60 + *second;
}

std::string thai_date(std::int64_t unix_secs) {
  static constexpr std::array<std::string_view, 12> kMonths = {"ม.ค.", "ก.พ.", "มี.ค.", "เม.ย.",
                                                               "พ.ค.", "มิ.ย.", "ก.ค.", "ส.ค.",
                                                               "ก.ย.", "ต.ค.", "พ.ย.", "ธ.ค."};
  std::int64_t seconds_of_day = 0;
  const auto date = thai_day(unix_secs, seconds_of_day);
  return fmt::format("{} {} {}", static_cast<unsigned>(date.day()),
                     kMonths[static_cast<unsigned>(date.month()) - 1],
                     static_cast<int>(date.year()) + 543);
}

std::string thai_time(std::int64_t unix_secs) {
  std::int64_t seconds_of_day = 0;
  thai_day(unix_secs, seconds_of_day);
  return fmt::format("{:02}:{:02} น.", seconds_of_day / 3600, (seconds_of_day / 60) % 60);
}

}  // namespace zorvik::rorov
