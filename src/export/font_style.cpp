/*
 * Tests ascending upper bounds and returns at the first that holds, so the order of the checks
 * matters: 450 still gives Regular, 451 falls through to Medium.
 */
#include "export/font_style.hpp"

namespace zorvik::exports {

std::string_view font_style_name(std::uint32_t weight) {
  if (weight <= 150) {
    return "Thin";
  }
  if (weight <= 250) {
    return "ExtraLight";
  }
  if (weight <= 350) {
    return "Light";
  }
  if (weight <= 450) {
    return "Regular";
  }
  if (weight <= 550) {
    return "Medium";
  }
  if (weight <= 650) {
    return "SemiBold";
  }
  if (weight <= 750) {
    return "Bold";
  }
  if (weight <= 850) {
    return "ExtraBold";
  }
  return "Black";
}

}  // namespace zorvik::exports
