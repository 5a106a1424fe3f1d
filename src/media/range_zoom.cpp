/*
 * Turns a keyframed zoom into ffmpeg filter text. A zoom that holds still becomes a fixed
 * perspective filter; one whose factor or centre changes becomes corner expressions worked out per
 * frame. Those expressions share numbered registers: 2 holds the range time, 0 the zoom factor, 1
 * the progress of an easing and 3 a moving centre. A register must be stored before it is read, so
 * the order in which the pieces are joined matters. Keys are expected in ascending time.
 */
#include "media/range_zoom.hpp"

#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::media {

namespace {

double axis_of(const std::pair<double, double>& centre, Axis axis) {
  return axis == Axis::x ? centre.first : centre.second;
}

std::string clamped_num5(double value) {
  return fmt_num5(std::clamp(value, 0.0, 1.0));
}

// The zoom factor over the range time in register 2: the first key's factor before it, each
// pair of keys eased (or straight when the later key says so), the last key's factor after it.
std::string zoom_factor_expr(const std::vector<ZoomKey>& keys) {
  // Built from the last key backwards, so the earliest key's test ends up outermost and the nested
  // ifs are checked in time order. Needs at least one key; range_zoom_chain calls it only when
  // some key departs from 1.
  std::string expr = fmt_num5(keys.back().z);
  for (std::size_t i = keys.size() - 1; i > 0; --i) {
    const auto& a = keys[i - 1];
    const auto& b = keys[i];
    const double span = b.t - a.t;
    // Two keys at practically the same time make a jump: the later factor takes over at once, and
    // nothing is divided by a near-zero span.
    if (span < 0.0001) {
      continue;
    }
    std::string segment;
    if (std::abs(b.z - a.z) < 0.000001) {
      segment = fmt_num5(a.z);
    } else if (b.linear) {
      segment = fmt::format("{}+{}*(ld(2)-{})/{}", fmt_num5(a.z), fmt_num5(b.z - a.z),
                            fmt_num5(a.t), fmt_num5(span));
    } else {
      // Register 1 holds the progress u from 0 to 1, and u*u*(3-2u) eases both ends. Going from 1
      // to 2 over two seconds, half a second in gives u = 0.25 and a factor of 1+0.0625*2.5 =
      // 1.15625.
      segment = fmt::format("st(1,(ld(2)-{})/{});{}+{}*ld(1)*ld(1)*(3-2*ld(1))", fmt_num5(a.t),
                            fmt_num5(span), fmt_num5(a.z), fmt_num5(b.z - a.z));
    }
    expr = fmt::format("if(lt(ld(2),{}),{},{})", fmt_num5(b.t), segment, expr);
  }
  return fmt::format("if(lt(ld(2),{}),{},{})", fmt_num5(keys.front().t), fmt_num5(keys.front().z),
                     expr);
}

std::string perspective(const std::string& x0, const std::string& x1, const std::string& y0,
                        const std::string& y1) {
  // The quotes keep the commas and semicolons inside the expressions from ending the filter.
  return fmt::format(
      "perspective=x0='{0}':y0='{2}':x1='{1}':y1='{2}':x2='{0}':y2='{3}':x3='{1}':y3='{3}':"
      "interpolation=cubic",
      x0, x1, y0, y1);
}

}  // namespace

std::string fmt_num5(double value) {
  if (!std::isfinite(value)) {
    return "0";
  }
  const double rounded = std::round(value * 100000.0) / 100000.0;
  // Catches negative zero too, so -0.000001 gives "0" and not "-0".
  if (rounded == 0) {
    return "0";
  }
  std::string text = fmt::format("{:.5f}", rounded);
  while (text.back() == '0') {
    text.pop_back();
  }
  if (text.back() == '.') {
    text.pop_back();
  }
  return text;
}

std::vector<std::pair<double, double>> zoom_key_centres(const RangeZoom& zoom) {
  double x = zoom.x.value_or(0.5);
  double y = zoom.y.value_or(0.4);
  std::vector<std::pair<double, double>> centres;
  centres.reserve(zoom.keys.size());
  for (const auto& key : zoom.keys) {
    x = key.x.value_or(x);
    y = key.y.value_or(y);
    centres.emplace_back(x, y);
  }
  return centres;
}

std::string zoom_centre_expr(const RangeZoom& zoom, Axis axis) {
  if (zoom.keys.empty()) {
    return "0.5";
  }
  const auto centres = zoom_key_centres(zoom);
  std::string previous = clamped_num5(axis_of(centres[0], axis));
  std::string expr = previous;
  for (std::size_t i = 1; i < centres.size(); ++i) {
    std::string text = clamped_num5(axis_of(centres[i], axis));
    // Compared as printed, so a step is added only where the text changes: centres 0.3, 0.3 and
    // 0.7 at 0, 1 and 2 seconds give if(lt(ld(2),2),0.3,0.7).
    if (text != previous) {
      expr = fmt::format("if(lt(ld(2),{}),{},{})", fmt_num5(zoom.keys[i].t), expr, text);
    }
    previous = std::move(text);
  }
  return expr;
}

std::string zoom_offset_expr(std::string_view prelude, std::string_view zoom_expr,
                             std::string_view centre_expr, std::string_view size_name,
                             bool far_corner) {
  std::string_view centre_prelude;
  std::string_view centre_value = centre_expr;
  if (const auto semicolon = centre_expr.find(';'); semicolon != std::string_view::npos) {
    centre_prelude = centre_expr.substr(0, semicolon + 1);
    centre_value = centre_expr.substr(semicolon + 1);
  }
  // The time comes first because the zoom reads it, then the factor, then the centre. With factor
  // 2, centre 0.5 and a width of 1920, the near edge is 480 and the far one 480+960 = 1440.
  std::string expr = fmt::format("{};st(0,{});{}{}*{}*(1-1/ld(0))", prelude, zoom_expr,
                                 centre_prelude, centre_value, size_name);
  if (far_corner) {
    expr += fmt::format("+{}/ld(0)", size_name);
  }
  return expr;
}

std::string range_zoom_chain(std::string_view in_label, const PictureChain& chain, FitMode fit,
                             const std::optional<RangeZoom>& zoom) {
  const bool zooms = zoom && std::ranges::any_of(zoom->keys, [](const ZoomKey& key) {
                       return !(std::abs(key.z - 1) < 0.0001);
                     });
  if (!zooms) {
    return fit_video_chain(in_label, "v", chain, fit);
  }
  const auto& keys = zoom->keys;
  const double cx = zoom->x.value_or(0.5);
  const double cy = zoom->y.value_or(0.4);
  const std::string fx = clamped_num5(cx);
  const std::string fy = clamped_num5(cy);
  const auto centres = zoom_key_centres(*zoom);
  // Measured against the zoom's own centre, not from key to key, so a single key with a different
  // x already takes the per-frame path.
  const bool centre_moves = std::ranges::any_of(centres, [&](const auto& centre) {
    return std::abs(centre.first - cx) > 0.000001 || std::abs(centre.second - cy) > 0.000001;
  });
  bool one_factor = true;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    one_factor = one_factor && std::abs(keys[i].z - keys[i - 1].z) <= 0.000001;
  }

  std::string transform;
  if (!centre_moves && one_factor) {
    const std::string r = fmt_num5(keys.front().z);
    const std::string x0 = fmt::format("{}*W*(1-1/{})", fx, r);
    const std::string y0 = fmt::format("{}*H*(1-1/{})", fy, r);
    transform = perspective(x0, fmt::format("{}+W/{}", x0, r), y0, fmt::format("{}+H/{}", y0, r));
  } else {
    // The filter counts frames from 1, so the first frame is time 0 and at 30 fps frame 31 is one
    // second.
    const std::string prelude = fmt::format("st(2,(in-1)/({}))", format_fps(chain.fps));
    const std::string factor = zoom_factor_expr(keys);
    const std::string centre_x =
        centre_moves ? fmt::format("st(3,{});ld(3)", zoom_centre_expr(*zoom, Axis::x)) : fx;
    const std::string centre_y =
        centre_moves ? fmt::format("st(3,{});ld(3)", zoom_centre_expr(*zoom, Axis::y)) : fy;
    // Without eval=frame the filter would work out the corners once and the picture would not
    // move.
    transform = perspective(zoom_offset_expr(prelude, factor, centre_x, "W", false),
                            zoom_offset_expr(prelude, factor, centre_x, "W", true),
                            zoom_offset_expr(prelude, factor, centre_y, "H", false),
                            zoom_offset_expr(prelude, factor, centre_y, "H", true)) +
                ":eval=frame";
  }
  return fmt::format("{};[vz]{},setsar=1,format=yuv420p[v]",
                     fit_video_chain(in_label, "vz", chain, fit), transform);
}

}  // namespace zorvik::media
