/*
 * Seconds, zoom factors and fades become whole-frame keyframes here. `motion_preset_keys` and
 * `zoom_keys` first write a raw list of picture keys, which may repeat a frame or a value, and
 * pass it through `tidy_motion_keys`, which leaves strictly rising frames. The music level takes a
 * second path: `music_level_points` builds one curve in seconds for the whole range, then
 * `piece_volume_keys` cuts a piece's keys out of it, reading both edges with `envelope_at`. No
 * state is kept between calls, so the curve is built first and handed on.
 */
#include "export/frame_math.hpp"

#include "edl/speech_spans.hpp"
#include "media/range_zoom.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::exports {

namespace {

// v limited to lo..hi (callers pass lo ≤ hi); NaN stays NaN.
double clamp_to(double v, double lo, double hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

// Keyframes never store a negative zero.
double key_round4(double value) {
  const double rounded = round4(value);
  return rounded == 0 ? 0.0 : rounded;
}

// Keys built here carry scales rounded to four decimals, so 1e-6 only absorbs float noise;
// positions less than a hundredth of a pixel apart count as equal.
bool same_key_values(const MotionKey& a, const MotionKey& b) {
  return std::abs(a.scale - b.scale) < 1e-6 && std::abs(a.x - b.x) < 0.01 &&
         std::abs(a.y - b.y) < 0.01;
}

}  // namespace

// Halves away from zero, saturating at the 64-bit range; NaN gives 0.
std::int64_t round_to_i64(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  const double rounded = std::round(value);
  // Casting a double beyond the 64-bit range is undefined, so both ends, infinities included, are
  // caught before the cast.
  if (rounded >= 9.223372036854775e18) {
    return std::numeric_limits<std::int64_t>::max();
  }
  if (rounded <= -9.223372036854775e18) {
    return std::numeric_limits<std::int64_t>::min();
  }
  return static_cast<std::int64_t>(rounded);
}

std::int64_t seconds_to_frames(double seconds, FrameRate rate) {
  // NTSC rates run at timebase × 1000/1001: at timebase 30, 10 s is 299.7 frames and gives 300.
  const double numerator = rate.ntsc ? rate.timebase * 1000.0 : rate.timebase;
  const double denominator = rate.ntsc ? 1001.0 : 1.0;
  return round_to_i64(seconds * numerator / denominator);
}

double frames_to_seconds(std::int64_t frames, FrameRate rate) {
  const double numerator = rate.ntsc ? rate.timebase * 1000.0 : rate.timebase;
  const double denominator = rate.ntsc ? 1001.0 : 1.0;
  return static_cast<double>(frames) * denominator / numerator;
}

std::int64_t media_frame_count(double duration, FrameRate rate) {
  const std::int64_t count = seconds_to_frames(duration, rate);
  // Rounding can count a frame the file only partly holds: 1.03 s at 25 fps rounds to 26 frames,
  // which last 1.04 s, so 25 is returned. The 1e-6 slack keeps a full last frame despite float
  // error.
  return frames_to_seconds(count, rate) > duration + 1e-6 ? count - 1 : count;
}

double round4(double value) {
  return std::round(value * 10000.0) / 10000.0;
}

FitScales fit_scales(bool contain, std::uint32_t picture_width, std::uint32_t picture_height,
                     std::uint32_t frame_width, std::uint32_t frame_height, double zoom) {
  if (picture_width == 0 || picture_height == 0) {
    return {zoom, zoom};
  }
  // A 1000×1000 picture in a 1920×1080 frame has side ratios 1.92 and 1.08. Covering at zoom 1
  // gives 1.92 and 1.92 / 1.08 = 1.7778; containing gives 1.08 and 1.
  const double g = static_cast<double>(frame_width) / picture_width;
  const double h = static_cast<double>(frame_height) / picture_height;
  const double lo = std::min(g, h);
  const double s = contain ? lo : std::max(g, h);
  // A zero frame side makes `lo` 0: the fitted ratio is then taken as 1.
  const double ratio = lo > 0 ? s / lo : 1.0;
  return {round4(zoom * s), round4(zoom * ratio)};
}

std::vector<MotionKey> motion_preset_keys(std::uint32_t frame_width, std::uint32_t frame_height,
                                          std::uint32_t picture_width, std::uint32_t picture_height,
                                          const MotionPreset& motion, std::int64_t frames) {
  using media::MotionKind;
  const double w = frame_width == 0 ? 1.0 : frame_width;
  const double h = frame_height == 0 ? 1.0 : frame_height;
  double wc = w;
  double hc = h;
  if (picture_width > 0 && picture_height > 0) {
    const double cover = std::max(w / picture_width, h / picture_height);
    wc = picture_width * cover;
    hc = picture_height * cover;
  }
  double cx = wc / 2;
  double cy = hc / 2;
  double px = 0.5;
  double py = 0.5;
  if (motion.focus) {
    const double fx = clamp_to(motion.focus->x, 0, 1) * wc;
    const double fy = clamp_to(motion.focus->y, 0, 1) * hc;
    // The frame-sized window centres on the focus but stops at the picture's edge. The inner max
    // keeps the upper limit from falling below the lower one through rounding, as `clamp_to`
    // requires.
    cx = clamp_to(fx, w / 2, std::max(wc - w / 2, w / 2));
    cy = clamp_to(fy, h / 2, std::max(hc - h / 2, h / 2));
    // What the window could not follow is kept as the focus's place inside it, 0 to 1: a focus on
    // the far right edge gives `px` = 1, one the window could centre on gives 0.5.
    px = clamp_to((fx - (cx - w / 2)) / w, 0, 1);
    py = clamp_to((fy - (cy - h / 2)) / h, 0, 1);
  }
  const bool zoom_given = motion.zoom && std::isfinite(*motion.zoom);
  const double amount = zoom_given ? clamp_to(*motion.zoom, 1, 8) : 1.12;

  std::vector<double> times = {0.0};
  // A zoom's clamped anchor, and its scale above 2, do not follow a straight line, so it gets keys
  // in between; a pan is linear and needs only its ends.
  if (motion.kind == MotionKind::zoom_in || motion.kind == MotionKind::zoom_out) {
    times = {0.0, 0.25, 0.5, 0.75, 1.0};
  } else if (motion.kind) {
    times = {0.0, 1.0};
  }
  // At full zoom half the visible width is `v` of the window, so an anchor within v..1 − v shows
  // nothing outside it: zoom 2 allows 0.25 to 0.75.
  const double v = 1 / (2 * amount);
  const double pxc = clamp_to(px, v, 1 - v);
  const double pyc = clamp_to(py, v, 1 - v);
  const auto grow = [amount](double s) {
    // Large zooms grow by equal ratios rather than equal steps: amount 4 is at 2 halfway, not 2.5.
    // Both forms run from 1 to `amount`.
    return amount > 2 ? std::pow(amount, s) : 1 + s * (amount - 1);
  };
  // `pan_start` is the distance the anchor travels and `pan_half` its lowest position: at amount
  // 1.25 it moves between 0.4 and 0.6. At amount 1 there is no travel.
  const double pan_start = 1 - 1 / amount;
  const double pan_half = 0.5 / amount;

  std::vector<MotionKey> keys;
  keys.reserve(times.size());
  for (const double t : times) {
    double u = 1;
    double ax = 0.5;
    double ay = 0.5;
    if (!motion.kind) {
      // Without a move only a zoom that was asked for applies; the 1.12 default is for moves.
      if (zoom_given && *motion.zoom > 1) {
        u = amount;
        ax = pxc;
        ay = pyc;
      }
    } else {
      switch (*motion.kind) {
        case MotionKind::zoom_in:
        case MotionKind::zoom_out: {
          u = grow(*motion.kind == MotionKind::zoom_in ? t : 1 - t);
          // The limit follows the current scale: at `u` = 1 it pins the anchor to 0.5, and the
          // anchor is freed towards the focus as the scale grows.
          const double m = 1 / (2 * u);
          ax = clamp_to(px, m, 1 - m);
          ay = clamp_to(py, m, 1 - m);
          break;
        }
        case MotionKind::pan_left:
        case MotionKind::pan_right:
          u = amount;
          ax = (*motion.kind == MotionKind::pan_left ? 1 - t : t) * pan_start + pan_half;
          ay = pyc;
          break;
        case MotionKind::pan_up:
        case MotionKind::pan_down:
          u = amount;
          ay = (*motion.kind == MotionKind::pan_up ? 1 - t : t) * pan_start + pan_half;
          ax = pxc;
          break;
      }
    }
    // The offset runs from the anchor point to the picture's centre, scaled by `u`, which puts the
    // anchor at the frame's centre. The last key lands on `frames`, one past the last frame.
    keys.push_back({round_to_i64(t * static_cast<double>(frames)), key_round4(u),
                    key_round4((wc / 2 - (cx - w / 2) - ax * w) * u),
                    key_round4((hc / 2 - (cy - h / 2) - ay * h) * u)});
  }
  return tidy_motion_keys(keys);
}

std::vector<MotionKey> zoom_keys(std::uint32_t frame_width, std::uint32_t frame_height,
                                 const media::RangeZoom& zoom, std::int64_t frames,
                                 FrameRate rate) {
  const auto& keys = zoom.keys;
  // An empty key list also ends here, so `keys[0]` and `keys.back()` below are valid.
  const bool moves = std::any_of(keys.begin(), keys.end(),
                                 [](const auto& key) { return std::abs(key.z - 1) >= 1e-4; });
  if (!moves) {
    return {};
  }
  const auto focus = media::zoom_key_centres(zoom);
  const double w = frame_width;
  const double h = frame_height;
  const auto key_at = [&](std::int64_t frame, double z, std::pair<double, double> f) {
    // This offset holds the focus point still while the picture scales: focus 0 at zoom 2 in a
    // 1920 wide frame shifts it by 960, leaving the left edge in place.
    return MotionKey{frame, key_round4(z), key_round4((0.5 - f.first) * w * (z - 1)),
                     key_round4((0.5 - f.second) * h * (z - 1))};
  };
  const auto frame_of = [&](double t) {
    // Keys outside the clip gather on its first or last frame for the tidy step to merge. The
    // inner max keeps the limits in order, which `std::clamp` requires.
    return std::clamp<std::int64_t>(seconds_to_frames(t < 0 ? 0.0 : t, rate), 0,
                                    std::max<std::int64_t>(frames, 0));
  };
  std::vector<MotionKey> out;
  if (keys[0].t > 0) {
    out.push_back(key_at(0, keys[0].z, focus[0]));
  }
  out.push_back(key_at(frame_of(keys[0].t), keys[0].z, focus[0]));
  for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
    const auto& from = keys[i];
    const auto& to = keys[i + 1];
    if (from.t < to.t && !to.linear && std::abs(to.z - from.z) > 1e-6) {
      for (const double s : {0.25, 0.5, 0.75}) {
        // Smoothstep easing sampled at the quarters: from 1 to 2 the keys are 1.15625, 1.5 and
        // 1.84375. Linear or flat stretches need no samples.
        const double z = from.z + (to.z - from.z) * s * s * (3 - 2 * s);
        out.push_back(key_at(frame_of(from.t + s * (to.t - from.t)), z, focus[i]));
      }
    }
    const bool focus_moves = std::abs(focus[i + 1].first - focus[i].first) > 1e-6 ||
                             std::abs(focus[i + 1].second - focus[i].second) > 1e-6;
    // The focus changes at the key, not during the stretch: the old and new focus share one frame,
    // in this order, and tidying makes them a jump.
    if (focus_moves) {
      out.push_back(key_at(frame_of(to.t), to.z, focus[i]));
    }
    out.push_back(key_at(frame_of(to.t), to.z, focus[i + 1]));
  }
  if (seconds_to_frames(keys.back().t, rate) < frames) {
    out.push_back(key_at(frames, keys.back().z, focus.back()));
  }
  return tidy_motion_keys(out);
}

std::vector<MotionKey> tidy_motion_keys(const std::vector<MotionKey>& keys) {
  std::vector<MotionKey> kept;
  kept.reserve(keys.size());
  for (const auto& key : keys) {
    if (kept.empty() || key.frame > kept.back().frame) {
      kept.push_back(key);
      continue;
    }
    MotionKey& last = kept.back();
    // The earlier key may move back one frame only if it stays after its predecessor: two keys on
    // frame 30 become 29 and 30, but with a key already on 29 the newer values replace the older.
    const bool room = kept.size() < 2 || kept[kept.size() - 2].frame < key.frame - 1;
    if (!same_key_values(last, key) && key.frame > 0 && room) {
      last.frame = key.frame - 1;  // a jump takes one frame
      kept.push_back(key);
    } else {
      last.scale = key.scale;
      last.x = key.x;
      last.y = key.y;
    }
  }
  if (kept.size() > 2) {
    std::size_t i = 1;
    while (i + 1 < kept.size()) {
      // The index stays put after an erase, so a long flat run shrinks to its two ends.
      if (same_key_values(kept[i], kept[i - 1]) && same_key_values(kept[i], kept[i + 1])) {
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
  }
  return kept;
}

std::vector<LevelPoint> music_level_points(double length, double gain, double duck,
                                           double fade_in_ms, double fade_out_ms,
                                           const std::vector<SpeechSpan>& speech) {
  const auto spans = edl::clamp_merge_spans(speech, length);
  double fade_in = std::max(fade_in_ms / 1000, 0.0);
  double fade_out = std::max(fade_out_ms / 1000, 0.0);
  if (fade_in + fade_out > length) {
    // Fades too long for the range shrink in proportion: 3 s and 5 s over 4 s become 1.5 s and 2.5
    // s.
    const double shrink = fade_in + fade_out > 0 ? length / (fade_in + fade_out) : 0;
    fade_in *= shrink;
    fade_out *= shrink;
  }
  std::vector<double> times = {0.0, fade_in, length - fade_out, length};
  const bool ducks = std::abs(gain - duck) > 1e-6 && !spans.empty();
  if (ducks) {
    for (const auto& span : spans) {
      // The level drops during the 0.25 s before speech and recovers over 0.6 s after it;
      // `level_at` must use the same two figures.
      times.insert(times.end(), {span.start - 0.25, span.start, span.end, span.end + 0.6});
    }
  }
  std::vector<double> clean;
  clean.reserve(times.size());
  for (const double t : times) {
    // A NaN would break the ordering `std::sort` relies on.
    if (std::isfinite(t)) {
      clean.push_back(clamp_to(t, 0, std::max(length, 0.0)));
    }
  }
  std::sort(clean.begin(), clean.end());
  std::vector<double> kept;
  for (const double t : clean) {
    if (kept.empty() || std::abs(t - kept.back()) > 1e-6) {
      kept.push_back(t);
    }
  }
  const auto level_at = [&](double x) {
    double ducked = 0;
    for (const auto& span : spans) {
      // Each span adds 0 to 1, the lower of its two ramps: speech from 10 to 12 s gives 0.5 at
      // 9.875 s and at 12.3 s. Overlapping ramps add up, hence the cap at 1.
      ducked += std::min(clamp_to((x - (span.start - 0.25)) * 4, 0, 1),
                         clamp_to((span.end + 0.6 - x) / 0.6, 0, 1));
    }
    ducked = std::min(ducked, 1.0);
    // A fade of a millisecond or less counts as none, which also avoids dividing by zero.
    const double out = fade_out > 0.001 ? std::min((length - x) / fade_out, 1.0) : 1.0;
    const double in = fade_in > 0.001 ? std::min(x / fade_in, 1.0) : 1.0;
    const double fade = std::max(out * in, 0.0);
    return round4(fade * (gain - ducked * (gain - duck)));
  };
  std::vector<LevelPoint> points;
  points.reserve(kept.size());
  for (const double t : kept) {
    points.push_back({t, level_at(t)});
  }
  std::size_t i = 1;
  while (i + 1 < points.size()) {
    if (std::abs(points[i].level - points[i - 1].level) <= 1e-6 &&
        std::abs(points[i].level - points[i + 1].level) <= 1e-6) {
      points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
  return points;
}

double envelope_at(const std::vector<LevelPoint>& points, double time) {
  if (points.empty()) {
    return 1.0;
  }
  if (time <= points.front().time) {
    return points.front().level;
  }
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const auto& a = points[i];
    const auto& b = points[i + 1];
    if (time <= b.time) {
      if (b.time == a.time) {
        return b.level;
      }
      return round4(a.level + (b.level - a.level) * (time - a.time) / (b.time - a.time));
    }
  }
  return points.back().level;
}

std::vector<VolumeKey> piece_volume_keys(const std::vector<LevelPoint>& points, std::int64_t start,
                                         std::int64_t end, std::int64_t range_start,
                                         FrameRate rate) {
  const double ss = frames_to_seconds(start - range_start, rate);
  const double se = frames_to_seconds(end - range_start, rate);
  std::vector<VolumeKey> keys = {{0, envelope_at(points, ss)}};
  for (const auto& point : points) {
    // Points on the piece's edges are left out because the opening and closing keys sample the
    // curve there.
    if (point.time > ss + 1e-6 && point.time < se - 1e-6) {
      const std::int64_t frame = seconds_to_frames(point.time - ss, rate);
      // Close points can round to one frame; the later level wins, even over the opening key.
      if (keys.back().frame == frame) {
        keys.back().level = point.level;
      } else {
        keys.push_back({frame, point.level});
      }
    }
  }
  const std::int64_t last = seconds_to_frames(se - ss, rate);
  // The closing key sits on the exclusive end frame, unless an inner point already rounded onto
  // it. An empty piece keeps just its opening key.
  if (keys.back().frame < last) {
    keys.push_back({last, envelope_at(points, se)});
  }
  return keys;
}

}  // namespace zorvik::exports
