// Code-point work on UTF-8 text for speech to text (prompt clean-up, word segmentation), through
// ICU's UTF-8 macros so that the decoding rules are ICU's.
#pragma once

#include "core/utf8.hpp"

#include <string>
#include <string_view>

namespace zorvik::stt {

// The code points of the text; an invalid sequence gives U+FFFD.
std::u32string utf8_code_points(std::string_view text);

// UTF-8 is written by core's encoder.
using core::append_utf8;

}  // namespace zorvik::stt
