// The most a raw request body (the card-frame push) may carry, and its refusal. One 4096 x 4096
// RGBA frame, the largest a card allows, fits; the page's batches stay under it. The shell and
// the test host stop reading a body that passes it, so a caller cannot make us hold any size.
// A JSON body has its own ceiling below.
#pragma once

#include <cstddef>
#include <string_view>

namespace zorvik::core {

inline constexpr std::size_t kMaxRawBodyBytes = 67'108'864;
inline constexpr std::string_view kRawBodyTooLarge = "ข้อมูลภาพที่ส่งมาครั้งเดียวใหญ่เกิน 64 MB";

// The most a command's JSON arguments may carry, whatever the command: the largest of the command
// table's own limits, which the dispatch checks on the length before anything is parsed. The
// transports stop reading a JSON body past it, so no body of any size is held to be refused.
inline constexpr std::size_t kMaxCommandBodyBytes = 67'108'864;
inline constexpr std::string_view kCommandBodyTooLarge =
    "the arguments are too large: more than 67108864 bytes";

}  // namespace zorvik::core
