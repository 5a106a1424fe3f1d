// The one scrubber of text that leaves the machine in a crash report or the diagnostics, or is
// kept in the breadcrumb trail and in panic files: the user's home folder and user names in
// paths, other user paths (keeping a short extension), long or non-ASCII quotations, credential
// values, key-like tokens and e-mail addresses are replaced by fixed marks, and the text is cut
// to a number of characters. A pure function of its input; it never fails and does no I/O.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core {

// The marks that replace what is removed.
inline constexpr std::string_view kScrubHome = "~";
inline constexpr std::string_view kScrubDisk = "[disk]";
inline constexpr std::string_view kScrubText = "[text]";
inline constexpr std::string_view kScrubPath = "<path>";
inline constexpr std::string_view kScrubKey = "[key]";
inline constexpr std::string_view kScrubEmail = "[email]";

// The caps callers use, in characters.
inline constexpr std::size_t kScrubEventValueCap = 12000;
inline constexpr std::size_t kScrubDiagnosticsCap = 1000;

// The user's profile folder as the scrubber replaces it: $HOME when it is an absolute path, else
// the home folder of the password database; nothing when neither is known.
std::optional<std::string> user_profile_folder();

// In order: the profile folder (both slash forms, compared in ASCII lower case) becomes "~" where
// a separator or the end follows it; a user-folder prefix ("\users\", "/users/", "/home/",
// "/volumes/") with its name segment becomes "~" (with a drive letter and colon before it), or
// the prefix and "[disk]" for volumes; a quotation longer than 24 characters or holding non-ASCII
// keeps only its marks around "[text]"; an absolute user path becomes "<path>" and ".<ext>" for
// a short extension, unless it holds one of the kept folders; the value after a credential
// marker ("bearer ", "key=", "token=" …) becomes "[key]"; a key-like token becomes "[key]"; an
// e-mail address becomes "[email]". A text longer than `cap` characters (code points) then keeps
// its first `cap` - 1 followed by "…". Invalid UTF-8 is replaced first. An unknown profile folder,
// or one shorter than 4 characters, skips the first step.
std::string scrub_secrets(std::string_view text, std::optional<std::string_view> profile_folder,
                          std::size_t cap);

// The same with this user's profile folder.
std::string scrub_secrets(std::string_view text, std::size_t cap);

// A copy of `value` whose every string, at any depth, is scrubbed with the cap 12000; keys,
// numbers, booleans and null are kept.
nlohmann::json scrub_event_value(const nlohmann::json& value);

// The same walk in place, with the cap 1000.
void scrub_json_strings(nlohmann::json& value);

}  // namespace zorvik::core
