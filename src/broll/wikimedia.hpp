// The Wikimedia Commons client's text rules, open for their own tests: the licence of a file
// from its metadata, and the plain text of the metadata's HTML fragments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::broll {

// The licence code ("cc0", "pdm", "by", "by-sa") and version of a file from its `License` and
// `LicenseShortName` metadata, or nothing when it is not proven free for reuse (non-commercial
// and no-derivatives terms are refused first).
std::optional<std::pair<std::string, std::string>> wikimedia_licence(std::string_view license,
                                                                     std::string_view short_name);

// The first run of digits and dots that holds a dot and starts with a digit, without trailing
// dots ("4.0" from "-4.0"); empty when there is none.
std::string license_version_in(std::string_view text);

// Tags dropped, the common entities decoded once each in a fixed order, white space collapsed.
std::string html_to_text(std::string_view html);

}  // namespace zorvik::broll
