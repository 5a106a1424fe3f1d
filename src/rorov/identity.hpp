// Who calls the Rorov service: the hashed machine identifier, the device identifier derived from
// a device token, the device name, the key-store entry names of one account-API base, the
// payload of an account token, and the header set of account-API requests.
#pragma once

#include "core/http_service.hpp"
#include "core/percent_encoding.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// SHA-256 over a fixed versioned prefix and the trimmed, lower-cased machine GUID, as 64
// lower-case hex digits; empty for a GUID that is empty after trimming.
std::string machine_id_from_guid(std::string_view guid);

// This machine's identifier (from /etc/machine-id), computed once per process.
std::string machine_id();

// True for exactly 64 characters, each 0-9 or a-f.
bool is_machine_id(std::string_view text);

// SHA-256 of "zorvik/device/v1:" + text, as 64 lower-case hex digits.
std::string device_id(std::string_view device_token);

// The system this build runs on, as the service's devices list names it: "Linux".
inline constexpr std::string_view kSystemName = "Linux";
// The same in the reports' `os` member.
inline constexpr std::string_view kSystemId = "linux";

// "Linux · <cleaned host name>" or "Linux": control characters dropped, trimmed, at most 64
// characters.
std::string device_name_from(std::string_view host_name);

// This machine's device name (its host name), computed once per process.
std::string device_name();

// RFC 3986's percent-encoding: core's encoder.
using core::percent_encode;

struct RorovSecretNames {
  std::string device;
  std::string account;
  std::string email;
  std::string tickets;
  std::string picture;
  std::string name;
};

// The plain names for the built-in account-API base, else each with "." and the first ten hex
// digits of the base's SHA-256.
RorovSecretNames rorov_secret_names(std::string_view account_api_base);

// The second "."-separated piece of a token whose first piece is "v1", when not empty.
std::optional<std::string> token_payload(std::string_view token);

// Appends x-rorov-key, x-rorov-app, x-rorov-product, then x-rorov-token, x-rorov-account and
// x-rorov-machine when given (the machine only when `is_machine_id`).
void build_rorov_headers(core::http::ServiceRequest& request, std::string_view app,
                         const std::optional<std::string>& device_token,
                         const std::optional<std::string>& account_token,
                         const std::optional<std::string>& machine);

}  // namespace zorvik::rorov
