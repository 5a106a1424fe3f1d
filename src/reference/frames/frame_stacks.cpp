/*
 * Treats the flat byte strings as arrays of frames: the integer division drops a partial last
 * frame, and the frame pointers are unchecked and valid while the data string is left unchanged.
 */
#include "reference/frames/frame_stacks.hpp"

namespace zorvik::reference {

std::size_t GrayFrames::count() const {
  const std::size_t size = frame_bytes();
  return size == 0 ? 0 : data.size() / size;
}

const std::uint8_t* GrayFrames::frame(std::size_t i) const {
  return reinterpret_cast<const std::uint8_t*>(data.data()) + i * frame_bytes();
}

std::size_t RgbFrames::count() const {
  const std::size_t size = frame_bytes();
  return size == 0 ? 0 : data.size() / size;
}

const std::uint8_t* RgbFrames::frame(std::size_t i) const {
  return reinterpret_cast<const std::uint8_t*>(data.data()) + i * frame_bytes();
}

}  // namespace zorvik::reference
