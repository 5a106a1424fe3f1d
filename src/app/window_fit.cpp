/*
 * Decides whether the configured main window fits the monitor's work area.
 */
#include "app/window_fit.hpp"

#include <algorithm>

namespace zorvik::app {

std::optional<WindowFit> fit_main_window(const WindowFitInput& input) {
  // 1920x1080 at scale 1.5 gives 1280x720: a configured 1400x900 does not fit, and a minimum of
  // 1000x800 becomes 1000x720.
  const double scale = input.scale_factor > 0 ? input.scale_factor : 1.0;
  const double width = static_cast<double>(input.work_area_width) / scale;
  const double height = static_cast<double>(input.work_area_height) / scale;
  if (width >= input.width && height >= input.height) {
    return std::nullopt;
  }
  return WindowFit{std::min(input.min_width, width), std::min(input.min_height, height), true};
}

}  // namespace zorvik::app
