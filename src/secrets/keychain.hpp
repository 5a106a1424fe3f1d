// The secret store: API keys and account tokens live only in the operating system's credential
// store, under the bundle identifier, with a read fall-back to entries written under the
// product's former identifier. Errors are plain texts: the Thai refusal of an invalid name, or
// the credential store's own error text unchanged.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::secrets {

// The service every entry is written under, and the former one that is only read and deleted.
std::string_view current_service();
inline constexpr std::string_view kLegacyService = "com.velquorin.rudiroviderad";

inline constexpr std::string_view kInvalidNameMessage = "ชื่อของ key ไม่ถูกต้อง";

// 1 to 64 bytes, each a lower-case ASCII letter, an ASCII digit, ".", "_" or "-".
bool is_valid_entry_name(std::string_view name);

// The secret under the current service; when there is none, the legacy entry (copied to the
// current service on the way, a failed copy ignored). Absent when neither exists; a failure of
// the legacy read counts as absent.
std::expected<std::optional<std::string>, std::string> keychain_get(std::string_view name);

// Writes under the current service only.
std::expected<void, std::string> keychain_set(std::string_view name, std::string_view secret);

// Deletes under the current service, then the legacy one; a missing entry counts as deleted.
// A failure under the current service stops before the legacy entry is touched.
std::expected<void, std::string> keychain_delete(std::string_view name);

// The name unchanged, or the invalid-name refusal for names under the prefixes "rorov.",
// "social." and "screenrec." (byte comparison), whose entries the account, social and screen
// recording subsystems manage (tokens, a channel's saved sign-in cookies). The
// front end's secret commands run it so they can never read, write or remove those tokens.
std::expected<std::string, std::string> secret_name_allowed(std::string_view name);

}  // namespace zorvik::secrets
