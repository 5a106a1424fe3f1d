// Full Unicode lower-casing (ICU's root locale), for names compared whatever their case in any
// script: what a page's accessibility tree says and what a script author wrote.
#pragma once

#include <string>
#include <string_view>

namespace zorvik::core {

std::string unicode_lower(std::string_view text);

}  // namespace zorvik::core
