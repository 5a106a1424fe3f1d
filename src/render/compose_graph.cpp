/*
 * Writes the ffmpeg filter graph that lays the extras of an edit over its body picture and ends at
 * the pad [vout]. Each step appends statements to one shared `GraphText` and moves `cur` to the
 * pad it has just written, so the order of the calls is the stacking order: b-roll layers with
 * their bubbles, freezes, transitions, hook, logos, keyword, captions. `overlay_frames` turns
 * seconds into whole frames for the layers, bubbles, freeze cards and logos, and both the shifted
 * timestamps and the visible window of an overlay come from that one result, so they agree.
 */
#include "render/compose_graph.hpp"

#include "media/colour_space.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/image_checks.hpp"
#include "media/range_zoom.hpp"
#include "render/transition_graph.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::render {

namespace {

using media::fmt_num5;

// The statements written so far and the pad the picture stands at after them.
struct GraphText {
  // Joined with ";" at the very end, so a statement carries no separator of its own.
  std::vector<std::string> statements;
  // A label with its brackets, such as "[v0]". A filter output can be read only once, so whoever
  // reads `cur` must replace it with the new pad.
  std::string cur;
};

// Nearest, halves away from zero, saturated to the unsigned 32-bit range.
std::uint32_t round_pixels(double value) {
  // Written as a negation so that NaN ends here too; casting NaN or a negative number to an
  // unsigned type is undefined.
  if (!(value > 0)) {
    return 0;
  }
  return static_cast<std::uint32_t>(
      std::min(std::round(value), static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
}

// The signed counterpart of `round_pixels`, for crop offsets that may be negative before they are
// clamped. The bound of 9e18 lies just inside the 64-bit range, and a value that is not finite
// gives 0.
std::int64_t round_offset(double value) {
  return std::isfinite(value)
             ? static_cast<std::int64_t>(std::clamp(std::round(value), -9e18, 9e18))
             : 0;
}

// The frame whose start is closest: 1.5 s at 30 fps is frame 45. Negative and NaN products give 0,
// and the cap of 1e15 is still an exact integer in a double.
std::uint64_t nearest_frame(double seconds, double rate) {
  const double frame = std::round(seconds * rate);
  return frame > 0 ? static_cast<std::uint64_t>(std::min(frame, 1e15)) : 0;
}

// "[<input>:v]" with "scale=W:H,setsar=1," when the input's pixels are not square.
std::string layer_source(const OverlayLayer& layer, double fps) {
  // The text returned must end where a filter name can follow directly, because `add_layer` puts
  // the next filter straight after it.
  std::string input = fmt::format("[{}:v]", layer.input);
  if (layer.from_seek && fps > 0) {
    input += media::seek_frame_grid(fps, layer.seek_offset, false);
  }
  return media::filter_with_scale(input, layer.pre_scale);
}

// The face bubble of layer `i`: a disc (or rounded square) of the speaker's face that springs
// open, with a white border and a soft shadow, in a corner of the frame.
void add_bubble(GraphText& graph, std::size_t i, std::size_t bubble_input, const Overlay& overlay,
                const ComposePlan& plan) {
  auto& [out, cur] = graph;
  const std::uint32_t width = plan.width;
  const std::uint32_t height = plan.height;
  const double fps = plan.fps;
  const FaceBubble& bubble = *overlay.bubble;
  const double w = width;
  const double h = height;
  const std::uint32_t m = std::min(width, height);
  // The square cut out around the face, 60% of the shorter side and even: 648 for 1080×1920. The
  // outer minimum matters for tiny frames, where the floor of 2 could exceed the picture.
  const std::uint32_t side =
      std::min({width, height, 2 * std::max<std::uint32_t>(1, round_pixels(0.6 * m * 0.5))});
  double size = bubble.size && std::isfinite(*bubble.size) ? *bubble.size : 0.34;
  size = std::clamp(size, 0.2, 0.5);
  // With the default size on 1080×1920 the diameter is 368, `unit` 13, `margin` 26, `canvas` 420
  // and `border` 8. The canvas is the disc plus one margin on each side. A margin is about 14% of
  // the radius, which leaves room for the shadow and for the opening spring's overshoot of about
  // 10%.
  const std::uint32_t diameter = 2 * std::max<std::uint32_t>(1, round_pixels(size * m * 0.5));
  const std::uint32_t unit = std::max<std::uint32_t>(1, round_pixels(diameter * 0.07 * 0.5));
  const std::uint32_t margin = 2 * unit;
  const std::uint32_t canvas = diameter + 4 * unit;
  const std::uint32_t border = std::max<std::uint32_t>(2, round_pixels(diameter * 0.022));
  const std::int64_t mx = round_pixels(0.045 * w);
  const std::int64_t mt = round_pixels(0.09 * h);
  const std::int64_t mb = round_pixels(0.24 * h);
  const bool right =
      bubble.corner == BubbleCorner::top_right || bubble.corner == BubbleCorner::bottom_right;
  const bool top =
      bubble.corner == BubbleCorner::top_left || bubble.corner == BubbleCorner::top_right;
  // The margin is taken off so that the disc, not its larger canvas, keeps the distance `mx` from
  // the edge. On the right of a 1080-wide frame: 1080 - 368 - 49 - 26 = 637, and the disc ends at
  // 637 + 26 + 368 = 1031, 49 short of the edge.
  const std::int64_t x = right ? static_cast<std::int64_t>(width) - diameter - mx - margin
                               : mx - static_cast<std::int64_t>(margin);
  const std::int64_t y = top ? mt - static_cast<std::int64_t>(margin)
                             : static_cast<std::int64_t>(height) - diameter - mb - margin;
  const double fx = bubble.focus ? std::clamp(bubble.focus->x, 0.0, 1.0) : 0.5;
  const double fy = bubble.focus ? std::clamp(bubble.focus->y, 0.0, 1.0) : 0.4;
  // Centres the crop on the focus and then pushes it back inside the picture, since ffmpeg is
  // given a fixed square. Without a focus at 1080 wide: 540 - 324 = 216, within 0..432.
  const std::int64_t cx = std::clamp<std::int64_t>(round_offset(fx * w - side / 2.0), 0,
                                                   static_cast<std::int64_t>(width - side));
  const std::int64_t cy = std::clamp<std::int64_t>(round_offset(fy * h - side / 2.0), 0,
                                                   static_cast<std::int64_t>(height - side));

  // Register 0 is the radius at time T. It grows from 0 in 0.22 s, passing its full size and
  // settling back, and closes smoothly over the last 0.16 s of the overlay.
  const std::string pop = fmt::format(
      "st(0,{0}*(1+2.70158*pow({1},3)+1.70158*pow({1},2))*st(9,clip(({2}-T)/{3},0,1))*ld(9)*"
      "(3-2*ld(9)));",
      fmt_num5(diameter / 2.0), "clip(T/0.22,0,1)-1", fmt_num5(overlay.duration), "0.16");
  const std::string shape =
      bubble.shape == BubbleShape::rounded
          ? "st(2,ld(0)*0.7);st(1,ld(0)*0.3+hypot(max(abs(X-W/2)-ld(2),0),max(abs(Y-H/2)-ld(2),"
            "0)));"
          : "st(1,hypot(X-W/2,Y-H/2));";
  // Register 3 is the cover of the face inside the border, register 4 that of the whole shape with
  // its border; each fades across one pixel to smooth the edge. For a disc of radius 184 and
  // border 8, the face is full up to 175.5 pixels from the centre and gone at 176.5.
  const std::string edges =
      fmt::format("st(3,clip(ld(0)-{}-ld(1)+0.5,0,1));st(4,clip(ld(0)-ld(1)+0.5,0,1));", border);
  const std::string prefix = pop + shape + edges;
  // Outside the shape a shadow of 30% fades to nothing over `margin` pixels. The `gt(ld(0),1)`
  // factor drops it while the radius is 1 or less, so no shadow is left around a closed bubble.
  const std::string alpha =
      fmt::format("{}255*max(ld(4),0.3*clip(1-(ld(1)-ld(0))/{},0,1)*gt(ld(0),1))", prefix, margin);
  // Face inside, white in the border, black beyond it, which becomes the shadow's colour. The
  // prefix is repeated in each plane because geq evaluates every plane's expression with registers
  // of its own.
  const auto plane = [&](char c) {
    return fmt::format("{}ld(3)*{}(X,Y)+(1-ld(3))*255*ld(4)", prefix, c);
  };
  const OverlayFrames span = overlay_frames(overlay.start_in_output, overlay.duration, fps);
  // T must count from the bubble's opening, so the timestamps are reset before geq, and
  // `span.timing`, which moves the picture to its place in the output, comes after it.
  out.push_back(
      fmt::format("[{}:v]setpts=PTS-STARTPTS,crop={}:{}:{}:{},scale={}:{},setsar=1,format=gbrap,"
                  "geq=r='{}':g='{}':b='{}':a='{}',{}[fb{}]",
                  bubble_input, side, side, cx, cy, canvas, canvas, plane('r'), plane('g'),
                  plane('b'), alpha, span.timing, i));
  out.push_back(fmt::format(
      "{}[fb{}]overlay={}:{}:format=auto:enable='between(t,{},{})':eof_action=repeat[vf{}]", cur, i,
      x, y, span.from, span.to, i));
  cur = fmt::format("[vf{}]", i);
}

// Stage 1, one b-roll layer.
void add_layer(GraphText& graph, std::size_t i, const OverlayLayer& layer,
               const ComposePlan& plan) {
  auto& [out, cur] = graph;
  const std::uint32_t width = plan.width;
  const std::uint32_t height = plan.height;
  const Overlay& overlay = *layer.overlay;
  const OverlayFrames span = overlay_frames(overlay.start_in_output, overlay.duration, plan.fps);
  const std::string& st = span.timing;
  const std::string& du = span.length;
  const std::string src = layer_source(layer, plan.fps);
  const std::string speed = speed_filter(overlay.duration, overlay.speed, plan.fps);
  // A zoom given by the overlay wins. B-roll that carries a matte source is otherwise enlarged to
  // 1.15, and the rest stays at 1.
  const double zoom = overlay.zoom ? *overlay.zoom
                      : overlay.kind == OverlayKind::broll && overlay.matte_of.has_value() ? 1.15
                                                                                           : 1.0;
  const std::string zoom_crop = media::zoom_crop_filter(width, height, zoom);
  // A picture is RGB: converted into the video's BT.709 here, or the overlay would take it into
  // YUV with its default BT.601 matrix under the output's BT.709 tags. A video keeps its values.
  const bool picture = media::is_image_path(overlay.file);
  // The speaker cut out over full-frame b-roll: [cb] is the b-roll, [cc] the speaker's colours,
  // [ca] the mask and [cf] the two merged. This branch returns early, so the overlay's own size
  // and position are not read. The cloned last frame fills up b-roll shorter than the span before
  // the trim to `du`.
  if (layer.has_matte) {
    out.push_back(fmt::format(
        "{}{}tpad=stop_mode=clone:stop_duration={},trim=duration={},setpts=PTS-STARTPTS,"
        "scale={}:{}:force_original_aspect_ratio=increase,crop={}:{},setsar=1,{}[cb{}]",
        src, speed, du, du, width, height, width, height,
        picture ? media::bt709_yuv_filter() : std::string("format=yuv420p"), i));
    out.push_back(fmt::format("[{}:v:0]{}setsar=1[cc{}]", layer.matte_input,
                              plan.speaker_look.empty() ? "" : plan.speaker_look + ",", i));
    out.push_back(
        fmt::format("[{}:v:1]{}[ca{}]", layer.matte_input, media::alpha_plane_filter(), i));
    out.push_back(fmt::format(
        "[cc{0}][ca{0}]alphamerge,trim=duration={1},setpts=PTS-STARTPTS,{2},setsar=1[cf{0}]", i, du,
        media::scale_fit_filter(width, height, plan.fit)));
    // Both inputs still start at zero here and are therefore in step; the shift to output time is
    // applied once, to the finished composite. The zoom also comes after, so speaker and b-roll
    // grow together.
    out.push_back(
        fmt::format("[cb{0}][cf{0}]overlay=0:0:format=auto{1},{2}[b{0}]", i, zoom_crop, st));
    out.push_back(fmt::format("{}[b{}]overlay=0:0:enable='between(t,{},{})':eof_action=repeat[v{}]",
                              cur, i, span.from, span.to, i));
    cur = fmt::format("[v{}]", i);
    return;
  }
  // One given side keeps the proportions, and -2 rounds the other to an even number: a 1920×1080
  // clip with a width of 540 becomes 540×304. With neither side the layer fills the frame, the
  // only case here that gets the zoom.
  std::string size;
  if (overlay.w && overlay.h) {
    size = fmt::format("scale={}:{}", *overlay.w, *overlay.h);
  } else if (overlay.w) {
    size = fmt::format("scale={}:-2", *overlay.w);
  } else if (overlay.h) {
    size = fmt::format("scale=-2:{}", *overlay.h);
  } else {
    size = fmt::format("scale={0}:{1}:force_original_aspect_ratio=increase,crop={0}:{1}{2}", width,
                       height, zoom_crop);
  }
  out.push_back(fmt::format("{}{}{},{},{}setsar=1{}[b{}]", src, speed, st, size,
                            plan.broll_look.empty() ? "" : plan.broll_look + ",",
                            picture ? "," + media::bt709_yuv_filter("yuva420p") : std::string(),
                            i));
  // A clip that ends before its window holds its last frame (`eof_action=repeat`) until the window
  // closes.
  out.push_back(fmt::format("{}[b{}]overlay={}:{}:enable='between(t,{},{})':eof_action=repeat[v{}]",
                            cur, i, overlay.x.value_or(0), overlay.y.value_or(0), span.from,
                            span.to, i));
  cur = fmt::format("[v{}]", i);
  if (overlay.bubble) {
    // Pairs a layer's index with the input its bubble reads; a layer without an entry gets no
    // bubble. Drawn right after its own layer, the bubble lies above it and below later layers.
    const auto entry =
        std::ranges::find(plan.bubble_inputs, i, &std::pair<std::size_t, std::size_t>::first);
    if (entry != plan.bubble_inputs.end()) {
      add_bubble(graph, i, entry->second, overlay, plan);
    }
  }
}

// Stage 2: the held frames dropped and the frame before them repeated by the rate filter, with
// an optional punch zoom and flash at each freeze and its card laid on top.
void add_freezes(GraphText& graph, const ComposePlan& plan) {
  // Needs at least one freeze and a rate above 0, both checked by `compose_overlay_graph`: the
  // rate is a divisor, and an empty list would leave `not()` without an argument.
  auto& [out, cur] = graph;
  const std::uint32_t width = plan.width;
  const std::uint32_t height = plan.height;
  const double rate = snap_fps(plan.fps);
  const std::string fps_text = media::format_fps(plan.fps);
  std::vector<std::string> holds;
  std::vector<std::string> effects;
  for (const auto& freeze : plan.freezes) {
    // The first frame of the hold stays and the others go. A freeze at frame 100 of 30 frames
    // drops 101 to 129, and frame 100 is repeated up to 130. A count of 1 gives an empty range and
    // drops nothing.
    holds.push_back(fmt::format("between(n,{},{})", freeze.start_frame + 1,
                                freeze.start_frame + freeze.frame_count - 1));
    // The window's edges lie half a frame early, between two frames, so rounded timestamps cannot
    // move a frame across them. Frame 100 for 30 frames at 25 fps: `e` is 4, the window 3.98 to
    // 5.18.
    const double e = static_cast<double>(freeze.start_frame) / rate;
    const std::string st = fmt_num5(e - 0.5 / rate);
    const std::string en =
        fmt_num5(static_cast<double>(freeze.start_frame + freeze.frame_count) / rate - 0.5 / rate);
    if (freeze.punch) {
      // The zoom eases from 1 to 1.08 within 0.25 s. The perspective filter offers no time, only a
      // frame number starting at 1, hence `(in-1)` over the rate; the parentheses keep that
      // division right if the rate's text is a fraction.
      const std::string z = fmt::format(
          "st(0,1+0.08*(1-pow(1-min(1,max(0,(in-1)/({})-{})/0.25),3)));", fps_text, fmt_num5(e));
      const std::string fx = fmt_num5(freeze.focus ? std::clamp(freeze.focus->x, 0.0, 1.0) : 0.5);
      const std::string fy = fmt_num5(freeze.focus ? std::clamp(freeze.focus->y, 0.0, 1.0) : 0.4);
      // The source rectangle shrinks around the focus, which therefore stays in place. At full
      // zoom on a width of 1080 with the focus at 0.5, x runs from 40 to 1040.
      const std::string x0 = fmt::format("{}{}*W*(1-1/ld(0))", z, fx);
      const std::string x1 = fmt::format("{}{}*W*(1-1/ld(0))+W/ld(0)", z, fx);
      const std::string y0 = fmt::format("{}{}*H*(1-1/ld(0))", z, fy);
      const std::string y1 = fmt::format("{}{}*H*(1-1/ld(0))+H/ld(0)", z, fy);
      effects.push_back(fmt::format(
          "perspective=x0='{0}':y0='{2}':x1='{1}':y1='{2}':x2='{0}':y2='{3}':x3='{1}':y3='{3}':"
          "interpolation=cubic:eval=frame:enable='between(t,{4},{5})'",
          x0, x1, y0, y1, st, en));
    }
    if (freeze.flash) {
      // Falls from 1 to 0 in 0.2 s as a square: the first frame gets brightness +0.35 and
      // saturation 0.6, and after 0.1 s it is +0.0875 and 0.9.
      const std::string p = fmt::format("pow(clip(1-(t-{})/0.2,0,1),2)", fmt_num5(e));
      effects.push_back(fmt::format(
          "eq=brightness='0.35*{0}':saturation='1-0.4*{0}':eval=frame:enable='between(t,{1},{2})'",
          p, st, fmt_num5(e + 0.2 + 0.5 / rate)));
    }
  }
  std::string chain = fmt::format("select='not({})',fps={}", fmt::join(holds, "+"), fps_text);
  if (plan.body_frames > 0) {
    // The rate filter ends where its input says the stream ends. After an overlay that is the
    // start of the last frame, not its end, so the last frame would be lost: one cloned frame
    // goes in at the end and the picture is cut back to the body's exact count.
    chain =
        fmt::format("tpad=stop_mode=clone:stop=1,{},trim=end_frame={}", chain, plan.body_frames);
  }
  // The effects must follow the rate filter: only there does each repeated frame have its own
  // number and time, which the zoom and the flash need in order to move during the hold.
  if (!effects.empty()) {
    chain += fmt::format(",format=yuv420p,{}", fmt::join(effects, ","));
  }
  out.push_back(fmt::format("{}{}[frz]", cur, chain));
  cur = "[frz]";
  for (std::size_t k = 0; k < plan.freezes.size(); ++k) {
    const FreezeSpan& freeze = plan.freezes[k];
    if (!freeze.image_input) {
      continue;
    }
    const OverlayFrames span =
        overlay_frames(static_cast<double>(freeze.start_frame) / rate,
                       static_cast<double>(freeze.frame_count) / rate, plan.fps);
    // The fade runs on the card's own clock, so it stands before `span.timing`; after the shift,
    // `st=0` would no longer be the card's start.
    out.push_back(fmt::format(
        "[{}:v]scale={}:{},format=rgba,fade=t=in:st=0:d=0.1:alpha=1,{},{}[fzc{}]",
        *freeze.image_input, width, height, media::bt709_yuv_filter("yuva420p"), span.timing, k));
    out.push_back(fmt::format(
        "{}[fzc{}]overlay=0:0:format=auto:enable='between(t,{},{})':eof_action=repeat[fzo{}]", cur,
        k, span.from, span.to, k));
    cur = fmt::format("[fzo{}]", k);
  }
}

// Logos are laid in plan order, a later one over an earlier one. Unlike a layer, a logo with no
// size keeps its own, and -1 follows the proportions without rounding to even.
void add_logos(GraphText& graph, const ComposePlan& plan) {
  auto& [out, cur] = graph;
  for (std::size_t j = 0; j < plan.logos.size(); ++j) {
    const auto& [input, overlay] = plan.logos[j];
    std::string size;
    if (overlay->w && overlay->h) {
      size = fmt::format("scale={}:{},", *overlay->w, *overlay->h);
    } else if (overlay->w) {
      size = fmt::format("scale={}:-1,", *overlay->w);
    } else if (overlay->h) {
      size = fmt::format("scale=-1:{},", *overlay->h);
    }
    const OverlayFrames span =
        overlay_frames(overlay->start_in_output, overlay->duration, plan.fps);
    out.push_back(fmt::format("[{}:v]{}format=rgba,{},{}[lg{}]", input, size,
                              media::bt709_yuv_filter("yuva420p"), span.timing, j));
    out.push_back(fmt::format(
        "{}[lg{}]overlay={}:{}:format=auto:enable='between(t,{},{})':eof_action=repeat[gl{}]", cur,
        j, overlay->x.value_or(0), overlay->y.value_or(0), span.from, span.to, j));
    cur = fmt::format("[gl{}]", j);
  }
}

}  // namespace

// Rounds a span to whole frames, with `end` exclusive. Start 2 and duration 3 at 25 fps give
// frames 50 to 125, `from` 1.98, `to` 4.98, `length` 3 and `seek` 1.98.
OverlayFrames overlay_frames(double start, double duration, double fps) {
  OverlayFrames frames;
  double rate = snap_fps(fps);
  if (!(rate > 0)) {
    rate = 25;  // never met: the composition always has a rate
  }
  frames.first = nearest_frame(std::isfinite(start) ? start : 0, rate);
  // The end is rounded from start plus duration, not from the duration alone, so an overlay
  // starting exactly where another ends shares its edge without a gap or an overlap. The maximum
  // keeps a negative duration from ending before its start.
  frames.end = std::max(
      frames.first, nearest_frame(std::isfinite(start + duration) ? start + duration : 0, rate));
  const double first = static_cast<double>(frames.first);
  frames.from = fmt_num5((first - 0.5) / rate);
  frames.to = fmt_num5((static_cast<double>(frames.end) - 0.5) / rate);
  // The overlay's frames arrive a quarter of a frame early (1.99 for frame 50 at 25 fps), so the
  // overlay filter already has each one when the matching body frame comes, even after rounding.
  // Frame 0 has no room for that and is not shifted.
  frames.timing = fmt::format("settb=AVTB,setpts=PTS-STARTPTS+{}/TB,trim=end={}",
                              frames.first == 0 ? "0" : fmt_num5((first - 0.25) / rate), frames.to);
  frames.length = fmt_num5(static_cast<double>(frames.end - frames.first) / rate);
  frames.seek = frames.first == 0 ? 0 : (first - 0.5) / rate;
  return frames;
}

// The result is either empty or ends in a comma, so callers can put it directly before the next
// filter.
std::string speed_filter(double duration, const std::optional<OverlaySpeed>& speed, double fps) {
  if (!speed) {
    return {};
  }
  std::string timing;
  switch (*speed) {
    case OverlaySpeed::slow:
      timing = "setpts=2*(PTS-STARTPTS)";
      break;
    case OverlaySpeed::fast:
      timing = "setpts=0.5*(PTS-STARTPTS)";
      break;
    // Double speed, then normal, then half speed. For 4 s, the source up to 2.8 s plays in 1.4 s,
    // up to 3.2 s at its own pace until 1.8 s, and the remaining 2.2 s of output use 1.1 s more:
    // 4.3 s of source in all.
    case OverlaySpeed::ramp: {
      const std::string a = fmt_num5(0.7 * duration);
      const std::string b = fmt_num5(0.1 * duration + 0.7 * duration);
      timing = fmt::format("setpts='if(lt(T,{0}),T/2,if(lt(T,{1}),{2}+(T-{0}),{3}+(T-{1})*2))/TB'",
                           a, b, fmt_num5(0.35 * duration), fmt_num5(0.45 * duration));
      break;
    }
  }
  const std::string rate = fps > 0 ? fmt::format("fps={},", media::format_fps(fps)) : "";
  // The timestamps are reset first because the ramp compares T with times counted from zero. The
  // rate filter comes last, to even out the frames that the new timing spread or crowded.
  return fmt::format("setpts=PTS-STARTPTS,{},{}", timing, rate);
}

std::string compose_overlay_graph(const std::vector<OverlayLayer>& layers,
                                  const ComposePlan& plan) {
  GraphText graph{.statements = {}, .cur = plan.body_label};
  auto& [out, cur] = graph;
  for (std::size_t i = 0; i < layers.size(); ++i) {
    add_layer(graph, i, layers[i], plan);
  }
  // Freezes and transitions are counted in frames, so they are left out without a rate. Freezes go
  // first, and transitions then work on the picture with its holds.
  if (plan.fps > 0) {
    if (!plan.freezes.empty()) {
      add_freezes(graph, plan);
    }
    for (auto& statement :
         transition_statements(cur, plan.transitions, plan.width, plan.height, plan.fps)) {
      out.push_back(std::move(statement));
    }
  }
  // The hook, keyword and caption pictures have no window here: their streams are laid from the
  // start, and once one ends, `eof_action=pass` lets the picture through unchanged.
  if (plan.hook_input) {
    out.push_back(fmt::format("[{}:v]format=rgba,{}[hk]", *plan.hook_input,
                              media::bt709_yuv_filter("yuva420p")));
    out.push_back(fmt::format("{}[hk]overlay=0:0:eof_action=pass[gh]", cur));
    cur = "[gh]";
  }
  add_logos(graph, plan);
  if (plan.keyword_input) {
    out.push_back(fmt::format("[{}:v]format=rgba,{}[kw]", *plan.keyword_input,
                              media::bt709_yuv_filter("yuva420p")));
    out.push_back(fmt::format("{}[kw]overlay=0:0:eof_action=pass[gk]", cur));
    cur = "[gk]";
  }
  // Captions come last, above everything else. Both branches must end in yuv420p at [vout], the
  // pad under which the finished picture leaves the graph.
  if (plan.caption_input) {
    out.push_back(fmt::format("[{}:v]format=rgba,{}[caps]", *plan.caption_input,
                              media::bt709_yuv_filter("yuva420p")));
    out.push_back(fmt::format("{}[caps]overlay=0:0:eof_action=pass,format=yuv420p[vout]", cur));
  } else {
    out.push_back(fmt::format("{}format=yuv420p[vout]", cur));
  }
  return fmt::format("{}", fmt::join(out, ";"));
}

}  // namespace zorvik::render
