// The licence rules that stock footage and music share: the accepted Creative Commons codes, the
// display label and link of a licence, the UUID test of Openverse ids and the cleaning of the
// catalogues' texts. All pure: no file, network or shared state.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::catalogue {

// The code trimmed and ASCII lower-cased is "cc0", "pdm", "by" or "by-sa".
bool license_is_allowed(std::string_view code);
// The trimmed code is "by-sa", ignoring ASCII case.
bool license_is_share_alike(std::string_view code);
// "CC0", "Public Domain Mark" or "CC " and the code in capitals; then " " and the trimmed
// version when there is one ("CC BY 4.0").
std::string license_label(std::string_view code, std::string_view version);
// The given link when it is on the Creative Commons site over https; else the site's page of the
// code (zero and mark at 1.0; the others at the version, 4.0 when none).
std::string license_url(std::string_view code, std::string_view version, std::string_view given);
// 36 bytes, hyphens at 8, 13, 18 and 23, hexadecimal digits (either case) elsewhere.
bool is_uuid(std::string_view text);
// Trimmed of Unicode white space, control characters (U+0000-001F, U+007F-009F) dropped, then cut
// to its first `max_chars` characters; absent gives the empty text. The trim comes first.
std::string clean_field(const std::optional<std::string>& text, std::size_t max_chars);
std::string clean_field(std::string_view text, std::size_t max_chars);

}  // namespace zorvik::catalogue
