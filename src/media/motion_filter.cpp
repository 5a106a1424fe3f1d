/*
 * Builds the ffmpeg filter text for one segment; no picture is touched here, and the zoom and
 * position expressions are evaluated by ffmpeg for each frame. `motion_filter` first picks a work
 * size, then finds where the focus lies after the cover crop, turns the move into zoompan
 * expressions and finally joins the filters in order. The crop is computed twice, as numbers in
 * `focus_in_cover` and as an expression in the crop filter, and the two must agree or the zoom
 * misses the focus.
 */
#include "media/motion_filter.hpp"

#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace zorvik::media {

namespace {

// NaN and infinities become the centre, because `std::clamp` would let NaN through into the filter
// text.
double clamp_unit(double value) {
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.5;
}

struct ZoompanTexts {
  std::string z;
  std::string x;
  std::string y;
};

// With a move, zoompan samples a picture twice the output size so it stays sharp: its crop moves
// in steps of two pixels of that picture.
std::pair<std::uint64_t, std::uint64_t> motion_work_size(std::uint32_t width, std::uint32_t height,
                                                         const MotionParams& motion) {
  std::uint64_t work_w = motion.kind ? 2ull * width : width;
  std::uint64_t work_h = motion.kind ? 2ull * height : height;
  if (motion.kind && motion.max_work_side != 0 && std::max(work_w, work_h) > motion.max_work_side) {
    // Example: 1080 x 1920 with a limit of 2880 would double to 2160 x 3840, so the factor becomes
    // 2880 / 1920 = 1.5 and the result is 1620 x 2880. Halving before rounding and doubling after
    // keeps both sides even.
    const double factor =
        std::max(1.0, static_cast<double>(motion.max_work_side) / std::max(width, height));
    const auto even = [factor](std::uint32_t side) {
      return std::max<std::uint64_t>(
          side, 2 * static_cast<std::uint64_t>(std::llround(side * factor / 2)));
    };
    work_w = even(width);
    work_h = even(height);
  }
  return {work_w, work_h};
}

// Where the focus (fx, fy) lands inside the cover-cropped picture of the work size.
std::pair<double, double> focus_in_cover(const MotionParams& motion, double fx, double fy,
                                         std::uint64_t work_w, std::uint64_t work_h) {
  if (!motion.focus || motion.source_width == 0 || motion.source_height == 0) {
    return {0.5, 0.5};
  }
  const double ww = static_cast<double>(work_w);
  const double wh = static_cast<double>(work_h);
  // The larger ratio makes the scaled picture cover the whole work size. Example: 1920 x 1080 into
  // 1080 x 1920 scales to about 3413 x 1920. A focus at 0.75 can be centred and gives 0.5, but at
  // 0.9 the crop stops at the right edge, 2333, and the focus lands at (3072 - 2333) / 1080, about
  // 0.68.
  const double s = std::max(ww / motion.source_width, wh / motion.source_height);
  const double sw = motion.source_width * s;
  const double sh = motion.source_height * s;
  const double crop_x = std::min(std::max(sw - ww, 0.0), std::max(fx * sw - ww / 2, 0.0));
  const double crop_y = std::min(std::max(sh - wh, 0.0), std::max(fy * sh - wh / 2, 0.0));
  return {clamp_unit((fx * sw - crop_x) / ww), clamp_unit((fy * sh - crop_y) / wh)};
}

// zoompan's zoom and position for the move (`progress` runs from 0 to 1 over the frames); a
// steady zoom holds at the focus.
ZoompanTexts motion_zoompan(const MotionParams& motion, double u, bool steady,
                            const std::string& progress, const std::string& focus_x,
                            const std::string& focus_y) {
  const std::string u_text = fmt_secs_ms(u);
  const std::string u1_text = fmt_secs_ms(u - 1);
  if (!motion.kind) {
    return steady ? ZoompanTexts{u_text, focus_x, focus_y} : ZoompanTexts{"1", "0", "0"};
  }
  switch (*motion.kind) {
    case MotionKind::zoom_in:
      // Up to 2 the zoom grows linearly; above that it grows by an equal factor per frame, so a
      // strong zoom does not seem to race at its start. With `u` = 4 the halfway zoom is 2, where
      // a linear one would be 2.5.
      return {u <= 2 ? fmt::format("1+{}*{}", u1_text, progress)
                     : fmt::format("pow({},{})", u_text, progress),
              focus_x, focus_y};
    case MotionKind::zoom_out:
      return {u <= 2 ? fmt::format("1+{}*(1-{})", u1_text, progress)
                     : fmt::format("pow({},1-{})", u_text, progress),
              focus_x, focus_y};
    case MotionKind::pan_left:
      // `iw-iw/zoom` is the room the window has to travel: about 231 pixels of 2160 at zoom 1.12,
      // none at zoom 1. Panning left starts at the right edge and ends at 0; panning up likewise
      // starts at the bottom.
      return {u_text, fmt::format("(iw-iw/zoom)*(1-{})", progress), focus_y};
    case MotionKind::pan_right:
      return {u_text, fmt::format("(iw-iw/zoom)*{}", progress), focus_y};
    case MotionKind::pan_up:
      return {u_text, focus_x, fmt::format("(ih-ih/zoom)*(1-{})", progress)};
    case MotionKind::pan_down:
      return {u_text, focus_x, fmt::format("(ih-ih/zoom)*{}", progress)};
  }
  return {"1", "0", "0"};
}

}  // namespace

std::string motion_filter(std::string_view in_label, std::string_view out_label,
                          const PictureChain& chain, const MotionParams& motion) {
  // These names bind by position, so they must follow the member order of `PictureChain`.
  const auto& [width, height, fps, hdr, extra, source] = chain;
  const std::uint32_t frames = motion.frames;
  const bool still = motion.still;
  const auto [work_w, work_h] = motion_work_size(width, height, motion);
  // At least 2, so the divisor below is never 0. With 10 frames, `on` runs from 0 to 9 and
  // progress is on/9.
  const std::uint32_t span_frames = std::max<std::uint32_t>(frames, 2);
  const std::string progress = fmt::format("(on/{})", span_frames - 1);

  const double u =
      motion.zoom && std::isfinite(*motion.zoom) ? std::clamp(*motion.zoom, 1.0, 8.0) : 1.12;

  double fx = 0.5;
  double fy = 0.5;
  if (motion.focus) {
    fx = clamp_unit(motion.focus->x);
    fy = clamp_unit(motion.focus->y);
  }
  const auto [mx, my] = focus_in_cover(motion, fx, fy, work_w, work_h);
  // Centres the zoom window on the focus, then holds it inside the picture. The commas inside
  // `min` and `max` are why these expressions are quoted in the filter.
  const std::string focus_x =
      fmt::format("min(max({}*iw-iw/zoom/2,0),iw-iw/zoom)", fmt_secs_ms(mx));
  const std::string focus_y =
      fmt::format("min(max({}*ih-ih/zoom/2,0),ih-ih/zoom)", fmt_secs_ms(my));

  // Tests the requested zoom, not `u`, so the 1.12 default cannot zoom a segment that asked for
  // none.
  const bool steady =
      !motion.kind && motion.zoom && std::isfinite(*motion.zoom) && *motion.zoom > 1;
  const ZoompanTexts pan = motion_zoompan(motion, u, steady, progress, focus_x, focus_y);

  const std::string rate = format_fps(fps);
  std::vector<std::string> filters;
  if (hdr) {
    filters.emplace_back(kToneMapChain);
  }
  if (!still) {
    // Comes before zoompan so that its frame counter advances once per output frame; a still gets
    // its frames from zoompan instead.
    filters.push_back(fmt::format("fps={}:start_time=0", rate));
  }
  const std::string crop = motion.focus ? fmt::format(
                                              "crop={0}:{1}:'min(max({2}*iw-{0}/2,0),iw-{0})':"
                                              "'min(max({3}*ih-{1}/2,0),ih-{1})'",
                                              work_w, work_h, fmt_secs_ms(fx), fmt_secs_ms(fy))
                                        : fmt::format("crop={}:{}", work_w, work_h);
  filters.push_back(fmt::format("scale={}:{}:force_original_aspect_ratio=increase,{},setsar=1",
                                work_w, work_h, crop));
  // A clip with neither move nor zoom can skip zoompan because its work size already equals the
  // output size. With a move, zoompan also brings the enlarged picture back down.
  if (still || motion.kind || steady) {
    // One output frame per input frame, except a still, which zoompan itself stretches.
    const std::uint32_t duration = still ? span_frames : 1;
    filters.push_back(fmt::format("zoompan=z='{}':x='{}':y='{}':d={}:s={}x{}:fps={}", pan.z, pan.x,
                                  pan.y, duration, width, height, rate));
  }
  // An empty entry would leave two commas in a row in the joined chain.
  if (!extra.empty()) {
    filters.emplace_back(extra);
  }
  filters.push_back(fmt::format("fps={}", rate));
  filters.emplace_back("setsar=1");
  filters.push_back(source_conversion(hdr, source));
  return fmt::format("{}{}[{}]", in_label, fmt::join(filters, ","), out_label);
}

}  // namespace zorvik::media
