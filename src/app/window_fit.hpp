// Fitting the main window to small screens: when the monitor's work area (in logical pixels)
// cannot hold the configured size, the window's minimum size shrinks to what fits and the
// window is maximised; otherwise nothing changes.
#pragma once

#include <cstdint>
#include <optional>

namespace zorvik::app {

struct WindowFitInput {
  std::uint32_t work_area_width = 0;  // physical pixels
  std::uint32_t work_area_height = 0;
  double scale_factor = 1.0;
  double width = 0;  // configured size, logical pixels
  double height = 0;
  double min_width = 0;  // 0 when the configuration sets none
  double min_height = 0;
};

struct WindowFit {
  double min_width = 0;  // logical pixels
  double min_height = 0;
  bool maximize = true;
};

// Nothing when the window fits as configured.
std::optional<WindowFit> fit_main_window(const WindowFitInput& input);

}  // namespace zorvik::app
