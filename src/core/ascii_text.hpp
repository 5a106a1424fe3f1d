// ASCII-only text helpers for protocol words (header values, error codes, event data), where only
// the ASCII letters and the C white-space characters count and every other byte is kept as is.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::core {

// `text` with A–Z turned into a–z; other bytes, UTF-8 sequences included, are unchanged.
std::string ascii_lower(std::string_view text);

// `text` without leading and trailing space, tab, line feed, carriage return, form feed and
// vertical tab.
std::string_view trim_ascii_space(std::string_view text);

}  // namespace zorvik::core
