// The session cookies a channel's login browser saw, kept for the next page sessions on the
// same profile. They are sign-ins, so they live in the system's secret store (one entry per
// profile folder), never in a file: a compact JSON array of cookie objects holding only `name`,
// `value`, `domain`, `path`, `secure`, `httpOnly`, `sameSite`, `priority`.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::screenrec {

// The secret store's entry name of the profile folder.
std::string session_cookie_entry(const std::filesystem::path& profile_dir);

// The session cookies of a `Storage.getCookies` result (those with `session` true), reduced to
// the kept members, as compact JSON.
std::string session_cookie_text(const nlohmann::json& get_cookies_result);

// Saved text; failures are ignored (the next session opens without them).
void store_session_cookies(const std::filesystem::path& profile_dir, const std::string& text);
// The saved array when there is one with at least one cookie.
std::optional<nlohmann::json> load_session_cookies(const std::filesystem::path& profile_dir);
void forget_session_cookies(const std::filesystem::path& profile_dir);

}  // namespace zorvik::screenrec
