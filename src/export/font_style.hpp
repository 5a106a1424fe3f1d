// The style name an editor lists a font weight under ("Thin" … "Black").
#pragma once

#include <cstdint>
#include <string_view>

namespace zorvik::exports {

// ≤150 Thin, ≤250 ExtraLight, ≤350 Light, ≤450 Regular, ≤550 Medium, ≤650 SemiBold, ≤750 Bold,
// ≤850 ExtraBold, above Black.
std::string_view font_style_name(std::uint32_t weight);

}  // namespace zorvik::exports
