/*
 * Holds the per-colour arithmetic that look formulas are put together from, as functions without
 * shared state. split_tone weighs its tints by luma, skin_weight works on the result of
 * rgb_to_hsv, and both shape their weights with smoothstep_unit. blend_lut_strength is the one
 * that walks a whole table, and it depends on the entries being in red-fastest order.
 */
#include "render/look_colour.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::render {

namespace {

// Lifts values between the knee and 1 while both ends stay put: with a knee of 0.8, 0.9 becomes
// about 0.938. The knee has to stay below 1, since 1 - knee is a divisor.
double shoulder(double v, double knee) {
  if (v <= knee) {
    return v;
  }
  // The divisor is 1 − e^(−1.6), so that 1 maps onto 1.
  return knee + (1 - knee) * (1 - std::exp(-1.6 * (v - knee) / (1 - knee))) / 0.7981034820053446;
}

}  // namespace

double smoothstep_unit(double x) {
  const double t = std::clamp(x, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

double luma(const Rgb& c) {
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
}

Rgb highlight_shoulder(const Rgb& colour, double knee) {
  return {shoulder(colour.r, knee), shoulder(colour.g, knee), shoulder(colour.b, knee)};
}

Rgb split_tone(const Rgb& colour, const Rgb& shadow_tint, const Rgb& highlight_tint,
               double amount) {
  const double y = luma(colour);
  // The highlight weight grows from luma 0.4 to 1 and the shadow weight fades out by 0.55, so
  // colours between 0.4 and 0.55 receive a little of both tints.
  const double highlight = smoothstep_unit((y - 0.4) / 0.6) * amount;
  const double shadow = (1 - smoothstep_unit(y / 0.55)) * amount;
  return {colour.r + shadow_tint.r * shadow + highlight_tint.r * highlight,
          colour.g + shadow_tint.g * shadow + highlight_tint.g * highlight,
          colour.b + shadow_tint.b * shadow + highlight_tint.b * highlight};
}

CubeLut blend_lut_strength(const CubeLut& table, double strength) {
  const double k = std::isfinite(strength) ? std::clamp(strength, 0.0, 1.0) : 1.0;
  CubeLut out{.size = table.size, .entries = table.entries};
  const std::size_t n = table.size;
  // A table with fewer than two points has no grid step to divide by, so it is returned unchanged.
  if (n < 2) {
    return out;
  }
  const double step = static_cast<double>(n - 1);
  for (std::size_t i = 0; i < out.entries.size(); ++i) {
    // Recovers the grid point from the index: for n = 33, entry 1123 = 1 + 33 + 1089 is red 1,
    // green 1, blue 1, or 1/32 in each channel.
    const Rgb identity{static_cast<double>(i % n) / step, static_cast<double>((i / n) % n) / step,
                       static_cast<double>(i / (n * n)) / step};
    Rgb& entry = out.entries[i];
    entry = {identity.r + (entry.r - identity.r) * k, identity.g + (entry.g - identity.g) * k,
             identity.b + (entry.b - identity.b) * k};
  }
  return out;
}

Hsv rgb_to_hsv(const Rgb& c) {
  const double v = std::max({c.r, c.g, c.b});
  const double chroma = v - std::min({c.r, c.g, c.b});
  if (chroma <= 0.000000001) {
    return {0, 0, v};
  }
  double sector = 0;
  if (v == c.r) {
    // fmod keeps the sign, so reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5,
    // which becomes 5.5 and a hue of 330.
    sector = std::fmod((c.g - c.b) / chroma, 6.0);
    if (sector < 0) {
      sector += 6;
    }
  } else if (v == c.g) {
    sector = (c.b - c.r) / chroma + 2;
  } else {
    sector = (c.r - c.g) / chroma + 4;
  }
  return {60 * sector, chroma / std::max(v, 0.000000001), v};
}

double skin_weight(const Rgb& colour) {
  const Hsv hsv = rgb_to_hsv(colour);
  double shifted = std::fmod(hsv.h - 24, 360.0);
  if (shifted < 0) {
    shifted += 360;
  }
  // Takes the shorter way round the hue circle: 350 lies 34 degrees from 24, not 326.
  const double distance = std::min(shifted, 360 - shifted);
  // A product of four windows, so a single zero rules the colour out. Value rises over 0.12 to
  // 0.30, saturation rises over 0.08 to 0.20 and falls over 0.62 to 0.85, and hue counts fully
  // within 14 degrees and not at all from 34.
  return smoothstep_unit((hsv.v - 0.12) / 0.18) * (1 - smoothstep_unit((hsv.s - 0.62) / 0.23)) *
         smoothstep_unit((hsv.s - 0.08) / 0.12) * (1 - smoothstep_unit((distance - 14) / 20));
}

}  // namespace zorvik::render
