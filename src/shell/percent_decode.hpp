// Decoding the percent escapes of a URL path, as the asset and IPC schemes receive it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::shell {

// Percent-decodes a URL path; nothing for an invalid escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace zorvik::shell
