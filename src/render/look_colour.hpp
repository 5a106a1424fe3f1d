// The colour arithmetic of looks: a colour as three 64-bit channels (nominally 0..1, never
// clamped here), a 3D lookup table in `.cube` order, and the shared operations the built-in
// looks and the look import use: a soft highlight shoulder, split toning, blending a table
// towards the identity, HSV and the weight of skin tones. All pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorvik::render {

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
  bool operator==(const Rgb&) const = default;
};

// A 3D table of `size` points per axis (2 to 65), `size`³ entries, red varying fastest, then
// green, then blue: entry r + size·(g + size·b).
struct CubeLut {
  std::uint32_t size = 0;
  std::vector<Rgb> entries;
  bool operator==(const CubeLut&) const = default;
};

// t²(3 − 2t) with t = x clamped to 0..1.
double smoothstep_unit(double x);

// Luma with BT.709 weights.
double luma(const Rgb& colour);

// Each channel above `knee` compressed towards 1 along an exponential curve (1 stays 1); the rest
// unchanged.
Rgb highlight_shoulder(const Rgb& colour, double knee);

// The shadow tint added by how dark the colour is, the highlight tint by how bright, each weight
// a smoothstep of luma times `amount`.
Rgb split_tone(const Rgb& colour, const Rgb& shadow_tint, const Rgb& highlight_tint, double amount);

// Every entry moved from its grid point's own colour towards the table's by `strength` (clamped to
// 0..1; not finite counts as 1).
CubeLut blend_lut_strength(const CubeLut& table, double strength);

// Hue in degrees (0 for greys), saturation and value.
struct Hsv {
  double h = 0;
  double s = 0;
  double v = 0;
};
Hsv rgb_to_hsv(const Rgb& colour);

// Near 1 for skin tones (hue near 24°, moderate saturation, not dark), which the looks shift
// less; 0..1.
double skin_weight(const Rgb& colour);

}  // namespace zorvik::render
