// The Rorov error vocabulary: the service's statuses and codes mapped to `rorov_…` codes with
// fixed Thai messages, the Thai dates in them (UTC+7, Buddhist-era years), and the replies that
// mean the service ended the session, which sign the user out locally.
#pragma once

#include "aicore/ai_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

struct RorovSession;

// What a failed reply's body says: `code` and `error` when they are texts, `nextAt` (else
// `resetAt`) and `retryAt` when they are texts of one character or more, the day's use and cap
// (top-level, else under `today`) and the device limit when they are integers of 0 or more.
struct RorovErrorBody {
  std::string code;
  std::string error;
  std::optional<std::string> reset_at{};
  std::optional<std::string> retry_at{};
  std::optional<std::uint64_t> used_mc{};
  std::optional<std::uint64_t> cap_mc{};
  std::optional<std::uint64_t> limit{};
};

// A body that is not a JSON object gives the empty record.
RorovErrorBody read_error_body(std::string_view body);

aicore::AiError rorov_error(const char* code, std::string message);

// The vocabulary for any status outside 200..299.
aicore::AiError rorov_error_from_reply(std::uint16_t status, std::string_view body);
// 404 of the account routes: `rorov_account_unavailable`; otherwise the vocabulary.
aicore::AiError account_api_error(std::uint16_t status, std::string_view body);

bool is_device_code(std::string_view code);
aicore::AiError device_signed_out_error(std::string_view body);
// 401 with an empty code, "signed_out", "account" or a device code.
bool is_signed_out_reply(std::uint16_t status, std::string_view body);
// Signs out locally and gives the error (a device error is also kept as the sign-out reason).
aicore::AiError handle_signed_out(RorovSession& session, std::string_view account_api_base,
                                  std::string_view body);
// Deletes the account, e-mail, tickets, picture and name entries (never the device) and empties
// the ticket, status and picture caches.
void sign_out_local(RorovSession& session, std::string_view account_api_base);

// The error of an operation that needs the account token when none is stored.
aicore::AiError not_signed_in_error();

// The error of a successful reply the program cannot read.
aicore::AiError decode_error();

// "YYYY-MM-DDTHH:MM:SS[.fraction]Z" as seconds since 1970; nothing for any other form.
std::optional<std::int64_t> parse_utc_timestamp(std::string_view text);
// "6 ม.ค. 2569" and "00:00 น." for an instant, in Thai time (UTC+7).
std::string thai_date(std::int64_t unix_secs);
std::string thai_time(std::int64_t unix_secs);

}  // namespace zorvik::rorov
