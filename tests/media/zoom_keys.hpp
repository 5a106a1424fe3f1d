// Zoom keys and a range's zoom built from them, for the tests of the zoom checks and filters.
#pragma once

#include "media/framing.hpp"

#include <utility>
#include <vector>

namespace zorvik::media::testing {

inline ZoomKey zoom_key(double t, double z, bool linear = false) {
  ZoomKey key;
  key.t = t;
  key.z = z;
  key.linear = linear;
  return key;
}

inline RangeZoom zoom_of(std::vector<ZoomKey> keys) {
  RangeZoom zoom;
  zoom.keys = std::move(keys);
  return zoom;
}

}  // namespace zorvik::media::testing
