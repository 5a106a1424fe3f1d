/*
 * Turns placed cuts into ffmpeg filter text. transition_statements is the entry for a whole graph:
 * it runs the dissolves, the zoom blurs, one comma-joined chain of single-input filters and then
 * the light overlays, passing the label of the current picture from one stage to the next through
 * `cur`. Per cut, common_of works out the lead, the tail and their texts, and the drawing helpers
 * build expressions on them. Effects are confined to their frames by enable windows, so the
 * picture passes unchanged elsewhere. The ffmpeg expressions share a register convention: in the
 * perspective filters ld(2) is seconds from the cut, negative before it.
 */
#include "render/transition_graph.hpp"

#include "media/ffmpeg_text.hpp"
#include "media/range_zoom.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

namespace zorvik::render {

namespace {

using media::fmt_num5;

// Lead is the time before the cut and tail the time after it, both in seconds, with one pair for
// each strength.
struct LeadTail {
  double subtle_lead;
  double subtle_tail;
  double strong_lead;
  double strong_tail;
};

// Seconds before and after the cut, by kind in declaration order.
constexpr std::array<LeadTail, 16> kTimings = {{
    {0, 0.3, 0.12, 0.28},      // punch
    {0.1, 0.1, 0.13, 0.13},    // whip
    {0.05, 0.22, 0.07, 0.3},   // flash
    {0.1, 0.14, 0.14, 0.18},   // dip
    {0, 0.26, 0, 0.36},        // shake
    {0, 0.26, 0.07, 0.34},     // blur
    {0, 0.2, 0, 0.34},         // fade
    {0.1, 0.1, 0.13, 0.13},    // slide
    {0.1, 0.22, 0.14, 0.3},    // spin
    {0.12, 0.2, 0.16, 0.26},   // zoom
    {0.07, 0.1, 0.1, 0.17},    // glitch
    {0.16, 0.3, 0.2, 0.4},     // leak
    {0.12, 0.22, 0.16, 0.3},   // burn
    {0.12, 0.16, 0.16, 0.22},  // zoomblur
    {0.2, 0.3, 0.3, 0.4},      // fadeblack
    {0.2, 0.3, 0.3, 0.4},      // fadewhite
}};

// Half away from zero; negative and NaN give 0.
std::uint64_t round_frames(double value) {
  if (!(value > 0)) {
    return 0;
  }
  // The cap keeps the cast in range: infinity comes out as 9e18 rather than undefined behaviour.
  return static_cast<std::uint64_t>(std::min(std::round(value), 9.0e18));
}

// Signed counterpart for shifts that may go left or right; infinities and NaN become 0, and the
// clamp keeps the cast defined.
std::int64_t round_signed(double value) {
  if (!std::isfinite(value)) {
    return 0;
  }
  return static_cast<std::int64_t>(std::clamp(std::round(value), -9.0e18, 9.0e18));
}

bool strong(const TransitionCut& cut) {
  return cut.strength == TransitionStrength::strong;
}

double pick(const TransitionCut& cut, double subtle, double strong_value) {
  return strong(cut) ? strong_value : subtle;
}

// What every transition's texts share: its frames, times and enable window.
struct Common {
  // The effect covers frames at − pre to at + post − 1, so `at` itself is the first frame of the
  // tail.
  std::int64_t at = 0;
  std::int64_t pre = 0;
  std::int64_t post = 0;
  double rate = 0;  // snapped
  std::string fps_text;
  // Cut time, lead length and tail length in seconds, already formatted for pasting into
  // expressions.
  std::string tc;
  std::string tp;
  std::string tq;
  std::string enable;
};

Common common_of(const TransitionCut& cut, double fps) {
  const double rate = snap_fps(fps);
  const TransitionSpan span = transition_span_frames(cut.kind, cut.strength, fps);
  Common c;
  // Capped below the signed 64-bit maximum, so the cast cannot wrap and there is still room to add
  // the tail.
  c.at = static_cast<std::int64_t>(std::min<std::uint64_t>(cut.at, 9'000'000'000'000'000'000ULL));
  c.pre = static_cast<std::int64_t>(span.pre);
  c.post = static_cast<std::int64_t>(span.post);
  c.rate = rate;
  c.fps_text = media::format_fps(fps);
  c.tc = fmt_num5(static_cast<double>(c.at) / rate);
  // The lead is a divisor in the ramps, so a lead of no frames is written as 0.001. The tail needs
  // no floor because transition_span_frames gives it at least one frame.
  c.tp = fmt_num5(std::max(0.001, static_cast<double>(c.pre) / rate));
  c.tq = fmt_num5(static_cast<double>(c.post) / rate);
  c.enable = enable_between_frames(c.at - c.pre, c.at + c.post - 1, fps);
  return c;
}

// Quadratic growth from 1 at the start of the lead to 1+a at the cut. Reads ld(2), so it only
// works inside an expression that has stored the time there first.
std::string rise(const Common& c, double a) {
  return fmt::format("1+{}*pow(max(0,1+ld(2)/{}),2)", fmt_num5(a), c.tp);
}

// Uses `before` ahead of the cut, then starts at 1+a and eases back to 1 with a cubic: with a =
// 0.22, halfway through the tail the zoom is 1 + 0.22 × 0.125 = 1.0275.
std::string fall(const Common& c, std::string_view before, double a) {
  return fmt::format("if(lt(ld(2),0),{},1+{}*pow(1-min(1,ld(2)/{}),3))", before, fmt_num5(a), c.tq);
}

// The zoom that grows over the lead and eases back after the cut (no lead: only the ease).
std::string rise_and_fall(const Common& c, double a) {
  return c.pre > 0 ? fall(c, rise(c, a), a) : fall(c, "1", a);
}

std::string gblur(double sigma, const std::string& enable) {
  return fmt::format("gblur=sigma={}:{}", fmt_num5(sigma), enable);
}

// A strong punch grows to 1.15 over its lead and jumps to 1.22 on the cut. A subtle one, or a
// strong one whose lead rounds to no frames, starts at its peak on the cut and only eases back.
void punch_like(std::vector<std::string>& out, const TransitionCut& cut, const Common& c) {
  std::string z;
  if (cut.kind == TransitionKind::punch) {
    z = strong(cut) && c.pre > 0 ? fall(c, rise(c, 0.15), 0.22)
                                 : fall(c, "1", pick(cut, 0.08, 0.22));
  } else {  // zoomblur: the blur itself is stage 4
    z = rise_and_fall(c, pick(cut, 0.2, 0.35));
  }
  out.push_back(zoom_perspective(c.fps_text, c.tc, "", z, "0", "0", c.enable));
}

void zoom_in_out(std::vector<std::string>& out, const TransitionCut& cut, const Common& c,
                 double m) {
  out.push_back(zoom_perspective(c.fps_text, c.tc, "", rise_and_fall(c, pick(cut, 0.3, 0.6)), "0",
                                 "0", c.enable));
  // Blur strength is set for a short side of 1080 and scales with it: a strong zoom at 720 gets a
  // sigma of about 6.67 on the three frames around the cut, then 3 on the next two.
  const double o = pick(cut, 6, 10);
  out.push_back(gblur(m * o / 1080, enable_between_frames(c.at - 1, c.at + 1, c.rate)));
  out.push_back(
      gblur(std::max(0.5, 0.45 * m * o / 1080), enable_between_frames(c.at + 2, c.at + 3, c.rate)));
}

void shake(std::vector<std::string>& out, const TransitionCut& cut, const Common& c) {
  const double m = pick(cut, 0.008, 0.018);
  // ld(1) is a shake envelope falling from 1 at the cut to 0 at the end of the tail. It is passed
  // as `extra` so it is stored before the zoom and the offsets read it. The zoom leaves a side
  // margin of 1.05·m·W and a top margin of 0.84·m·H against swings of m·W and 0.6·m·H, so no
  // border shows; raising a swing means raising the 2.1 as well.
  out.push_back(zoom_perspective(
      c.fps_text, c.tc, fmt::format("st(1,pow(1-min(1,max(0,ld(2))/{}),2));", c.tq),
      fmt::format("1/(1-{}*ld(1))", fmt_num5(2.1 * m)),
      fmt::format("{}*W*ld(1)*sin(69.115*ld(2))", fmt_num5(m)),
      fmt::format("{}*H*ld(1)*sin(43.982*ld(2)+1.3)", fmt_num5(0.6 * m)), c.enable));
}

// Rotates up to 8 degrees (subtle) or 18 degrees (strong) over the lead, flips to the opposite
// angle on the cut and eases back to level. The angle is in ld(1) and the enlargement in ld(0).
void spin(std::vector<std::string>& out, const TransitionCut& cut, const Common& c,
          std::uint32_t width, std::uint32_t height) {
  const std::string a = fmt_num5(pick(cut, 0.13962634015954636, 0.3141592653589793));
  const std::string before =
      c.pre > 0 ? fmt::format("{}*pow(max(0,1+ld(2)/{}),2)", a, c.tp) : std::string("0");
  const std::string angle =
      fmt::format("if(lt(ld(2),0),{},-{}*pow(1-min(1,ld(2)/{}),3))", before, a, c.tq);
  const double longer = std::max(width, height);
  const double shorter = std::max<double>(1, std::min(width, height));
  // Enlarging by cos + k·|sin| hides the empty corners of the turned picture. At 1920 by 1080, k
  // is about 2.278, which keeps the sampled corners inside the frame. The floor of 1 on the
  // shorter side avoids dividing by zero.
  const std::string k = fmt_num5(longer / shorter + 0.5);
  const std::string sp =
      fmt::format("st(2,(in-1)/({})-{});st(1,{});st(0,cos(ld(1))+{}*abs(sin(ld(1))));", c.fps_text,
                  c.tc, angle, k);
  std::string filter = "perspective=";
  int corner = 0;
  // Top left, top right, bottom left, bottom right: the order in which perspective numbers its
  // corners. The `sp` prefix is repeated in both coordinates because stored values belong to one
  // expression and are not shared between them.
  for (const auto& [x, y] : {std::pair{"0", "0"}, {"W", "0"}, {"0", "H"}, {"W", "H"}}) {
    const std::string dx = fmt::format("({}-0.5*W)", x);
    const std::string dy = fmt::format("({}-0.4*H)", y);
    filter += fmt::format(
        "{}x{}='{}0.5*W+(cos(ld(1))*{}+sin(ld(1))*{})/"
        "ld(0)':y{}='{}0.4*H+(cos(ld(1))*{}-sin(ld(1))*"
        "{})/ld(0)'",
        corner == 0 ? "" : ":", corner, sp, dx, dy, corner, sp, dy, dx);
    ++corner;
  }
  out.push_back(filter + ":interpolation=cubic:eval=frame:" + c.enable);
}

// Scrolls by 1/n of the side on each of the window's n frames, so the picture wraps round once and
// is back in place at the end. With 3 frames on either side of the cut the step is 1/6. Windows
// shorter than three frames use a step of one half.
void whip_or_slide(std::vector<std::string>& out, const TransitionCut& cut, const Common& c,
                   std::uint32_t width, std::uint32_t height) {
  const bool whip = cut.kind == TransitionKind::whip;
  const double v = whip ? width : height;
  const double r = whip ? pick(cut, 0.04, 0.06) : pick(cut, 0.035, 0.05);
  // At least 2, so that the m / 2 used for the second blur is at least 1. A subtle whip at 1920
  // wide gives 76.8, so 77, and then 38.
  const std::uint64_t m = std::max<std::uint64_t>(2, round_frames(r * v));
  std::int64_t n = c.pre + c.post;
  if (n < 3) {
    n = 2;
  }
  const std::string step = fmt_num5(1.0 / static_cast<double>(n));
  out.push_back(whip ? fmt::format("scroll=h={}:hpos=0:{}", step, c.enable)
                     : fmt::format("scroll=v={}:vpos=0:{}", step, c.enable));
  const auto blur = [&](std::uint64_t size, const std::string& enable) {
    return whip ? fmt::format("avgblur=sizeX={}:sizeY=1:{}", size, enable)
                : fmt::format("avgblur=sizeX=1:sizeY={}:{}", size, enable);
  };
  out.push_back(blur(m, enable_between_frames(c.at - c.pre + 1, c.at + c.post - 1, c.rate)));
  // Stacks on the wider blur above, making the smear heaviest right around the cut.
  out.push_back(blur(m / 2, enable_between_frames(c.at - 2, c.at + 1, c.rate)));
}

void blur(std::vector<std::string>& out, const TransitionCut& cut, const Common& c, double m) {
  const double sigma = m * pick(cut, 9, 18) / 1080;
  if (c.pre > 0) {
    out.push_back(
        gblur(std::max(0.5, 0.45 * sigma), enable_between_frames(c.at - c.pre, c.at - 1, c.rate)));
  }
  // The tail is cut into steps of falling blur, since one gblur has a fixed sigma. Ten frames in
  // four steps become frames 0–1, 2–4, 5–6 and 7–9 after the cut, weighted about 1, 0.69, 0.41 and
  // 0.16. Each step ends one frame before the next begins, so no two blurs overlap.
  const std::int64_t steps = strong(cut) ? 4 : 3;
  for (std::int64_t i = 0; i < steps; ++i) {
    const std::int64_t lo = c.at + i * c.post / steps;
    const std::int64_t hi = c.at + (i + 1) * c.post / steps - 1;
    // With fewer frames than steps, integer division leaves some steps empty, and those are
    // skipped.
    if (hi >= lo) {
      const double weight = std::pow(1 - static_cast<double>(i) / static_cast<double>(steps), 1.3);
      out.push_back(gblur(std::max(0.5, weight * sigma), enable_between_frames(lo, hi, c.rate)));
    }
  }
}

void glitch(std::vector<std::string>& out, const TransitionCut& cut, const Common& c,
            std::uint32_t width) {
  // Percentages of the width: the sideways jump, then the colour shift. The pattern is fixed and
  // repeats after eight frames, so the same cut renders the same way each time.
  static constexpr std::array<std::pair<double, double>, 8> kJitter = {{
      {2.4, 1.2},
      {-3.6, 1.8},
      {1.2, -1.5},
      {4.2, 2.1},
      {-2.0, -1.2},
      {0.8, 1.6},
      {-1.2, -0.8},
      {0.4, 0.6},
  }};
  const double n = pick(cut, 0.6, 1.0);
  const std::int64_t first = c.at - c.pre;
  for (std::int64_t f = first; f <= c.at + c.post - 1; ++f) {
    const auto [q, x] = kJitter[static_cast<std::size_t>((f - first) % 8)];
    const double s = q * n / 100;
    const std::string enable = enable_between_frames(f, f, c.rate);
    // The zoom is just enough to cover the jump: a shift of 3.6% needs 1/(1 − 0.072), about 1.078,
    // which leaves a margin of exactly 3.6% of the width on either side.
    out.push_back(zoom_perspective(c.fps_text, c.tc, "", fmt_num5(1 / (1 - 2 * std::abs(s))),
                                   fmt::format("{}*W", fmt_num5(-s)), "0", enable));
    // chromashift accepts −255 to 255, hence the clamp. A shift that rounds to 0 adds no filter.
    const std::int64_t shift =
        std::clamp<std::int64_t>(round_signed(x * n / 100 * width), -255, 255);
    if (shift != 0) {
      out.push_back(fmt::format("chromashift=cbh={}:crh={}:edge=smear:{}", -shift, shift, enable));
    }
  }
}

// The envelope of a flash, a dip or a fade to black or white: up over the lead, down after.
std::string envelope(const Common& c, const std::string& rise_text, const std::string& fall_text) {
  // The cut time is rounded text, so the small slack keeps the frame on the cut in the falling
  // branch.
  return fmt::format("if(lt(t,{}-0.0001),{},{})", c.tc, rise_text, fall_text);
}

// Linear from 0 at the start of the lead to 1 at the cut.
std::string lead_ramp(const Common& c) {
  return fmt::format("clip((t-{}+{})/{},0,1)", c.tc, c.tp, c.tp);
}

// A flash brightens and its squared tail drops quickly: at half the tail a subtle one adds 0.4 ×
// 0.25 = 0.1. A dip darkens with a straight tail, and a strong one reaches brightness −1 and no
// saturation on the cut.
void flash_or_dip(std::vector<std::string>& out, const TransitionCut& cut, const Common& c) {
  const bool flash = cut.kind == TransitionKind::flash;
  const std::string rise_text = c.pre > 0 ? lead_ramp(c) : std::string("1");
  const std::string tail = fmt::format("clip(1-(t-{})/{},0,1)", c.tc, c.tq);
  const std::string fall_text = flash ? fmt::format("pow({},2)", tail) : tail;
  const std::string env = envelope(c, rise_text, fall_text);
  const double b = flash ? pick(cut, 0.4, 0.85) : pick(cut, -0.75, -1.0);
  const double s = flash ? pick(cut, 0.5, 0.9) : pick(cut, 0.7, 1.0);
  out.push_back(fmt::format("eq=brightness='{}*{}':saturation='1-{}*{}':eval=frame:{}", fmt_num5(b),
                            env, fmt_num5(s), env, c.enable));
}

// Pastes x in three times, so x must be an expression without side effects; the brackets keep its
// operators together. An input of 0.25 gives 0.15625.
std::string smooth_step(const std::string& x) {
  return fmt::format("({0})*({0})*(3-2*({0}))", x);
}

// At full envelope a contrast of 0 flattens the picture to mid grey, and the brightness offset of
// 0.5 moves that grey to black or white. Changing one without the other would leave the colour
// short of its end.
void fade_to_colour(std::vector<std::string>& out, const TransitionCut& cut, const Common& c) {
  const std::string rise_text = c.pre > 0 ? smooth_step(lead_ramp(c)) : std::string("1");
  const std::string fall_text = smooth_step(fmt::format("clip(1-(t-{})/{},0,1)", c.tc, c.tq));
  const std::string env = envelope(c, rise_text, fall_text);
  const char* sign = cut.kind == TransitionKind::fadeblack ? "-" : "";
  out.push_back(
      fmt::format("eq=contrast='1-{0}':brightness='{1}0.5*{0}':saturation='1-{0}':eval=frame:{2}",
                  env, sign, c.enable));
}

// What the stages draw and on what: the cuts, and the picture's size and rate.
struct TransitionPass {
  // Held by reference, so the list must outlive the pass.
  const std::vector<TransitionCut>& transitions;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
};

// Stage 3: each blend length's dissolves share one temporal mix of the last n frames, shown in
// the window after each cut.
void fade_stage(std::vector<std::string>& out, std::string& cur, const TransitionPass& pass) {
  const auto& [transitions, width, height, fps] = pass;
  const double rate = snap_fps(fps);
  std::map<std::uint64_t, std::vector<std::string>> windows;  // by blend length, ascending
  for (const auto& cut : transitions) {
    if (cut.kind != TransitionKind::fade) {
      continue;
    }
    // tmix averages a frame with the n − 1 before it, so the window stops at the last frame whose
    // mix still reaches across the cut. With n = 6 and a cut at 100 that is frames 100 to 104; the
    // mix at 105 would hold only frames from after the cut.
    const std::uint64_t n = std::max<std::uint64_t>(2, round_frames(pick(cut, 0.2, 0.34) * rate));
    const double at = static_cast<double>(cut.at);
    windows[n].push_back(fmt::format("between(t,{},{})", fmt_num5((at - 0.5) / rate),
                                     fmt_num5((at + static_cast<double>(n) - 1.5) / rate)));
  }
  std::size_t k = 0;
  for (const auto& [n, list] : windows) {
    out.push_back(fmt::format("{}format=yuv420p,split=2[fdm{}][fds{}]", cur, k, k));
    out.push_back(fmt::format("[fds{}]tmix=frames={}[fdx{}]", k, n, k));
    // The windows are added together, so the overlay is on whenever at least one of them is.
    // Outside them the main branch shows through.
    out.push_back(fmt::format("[fdm{0}][fdx{0}]overlay=0:0:enable='{1}':eof_action=pass[fdo{0}]", k,
                              fmt::join(list, "+")));
    cur = fmt::format("[fdo{}]", k);
    ++k;
  }
}

// Stage 4: three zoomed copies averaged with the picture around each zoom-blur's cut.
void zoomblur_stage(std::vector<std::string>& out, std::string& cur, const TransitionPass& pass) {
  const auto& [transitions, width, height, fps] = pass;
  const double rate = snap_fps(fps);
  // Half the window in frames, a tenth of a second: 3 at 30 fps, so a cut at 100 blurs frames 97
  // to 103.
  const double h = static_cast<double>(std::max<std::uint64_t>(1, round_frames(0.1 * rate)));
  for (const auto strength : {TransitionStrength::subtle, TransitionStrength::strong}) {
    std::vector<std::string> list;
    for (const auto& cut : transitions) {
      if (cut.kind == TransitionKind::zoomblur && cut.strength == strength) {
        const double at = static_cast<double>(cut.at);
        list.push_back(fmt::format("between(t,{},{})", fmt_num5((at - h) / rate - 0.5 / rate),
                                   fmt_num5((at + h) / rate + 0.5 / rate)));
      }
    }
    if (list.empty()) {
      continue;
    }
    // Keeps the labels of the subtle and strong graphs apart when both are present.
    const int k = strength == TransitionStrength::strong ? 1 : 0;
    const std::string windows = fmt::format("{}", fmt::join(list, "+"));
    out.push_back(fmt::format("{0}format=yuv420p,split=4[zbm{1}][zb{1}a][zb{1}b][zb{1}c]", cur, k));
    const double step = strength == TransitionStrength::strong ? 0.03 : 0.018;
    const double w = width;
    const double hh = height;
    for (int j = 1; j <= 3; ++j) {
      const char letter = static_cast<char>('a' + j - 1);
      const double z = 1 + j * step;
      // Crops around the same point as zoom_perspective, half across and 0.4 down, so this blur
      // lines up with the zoom that punch_like adds. The strong third copy has z = 1.09 and at
      // 1920 wide samples from about 79.3 to 1840.7.
      const double c = 1 - 1 / z;
      const std::string x0 = fmt_num5(0.5 * w * c);
      const std::string y0 = fmt_num5(0.4 * hh * c);
      const std::string x1 = fmt_num5(w / z + 0.5 * w * c);
      const std::string y1 = fmt_num5(hh / z + 0.4 * hh * c);
      out.push_back(fmt::format(
          "[zb{0}{1}]perspective=x0={2}:y0={3}:x1={4}:y1={3}:x2={2}:y2={5}:x3={4}:y3={5}:"
          "interpolation=linear:enable='{6}'[zz{0}{1}]",
          k, letter, x0, y0, x1, y1, windows));
    }
    out.push_back(
        fmt::format("[zbm{0}][zz{0}a]blend=all_mode=average:enable='{1}'[zbp{0}]", k, windows));
    out.push_back(
        fmt::format("[zz{0}b][zz{0}c]blend=all_mode=average:enable='{1}'[zbq{0}]", k, windows));
    // Averaging two averages gives the picture and its three copies a quarter each. A disabled
    // blend passes its first input, so [zbm] and then [zbp] must come first for the plain picture
    // to survive outside the windows.
    out.push_back(
        fmt::format("[zbp{0}][zbq{0}]blend=all_mode=average:enable='{1}'[zbo{0}]", k, windows));
    cur = fmt::format("[zbo{}]", k);
  }
}

// An eighth of a side rounded up to even, at least 16 below 136.
std::uint32_t small_side(std::uint32_t side) {
  if (side < 136) {
    return 16;
  }
  // 1080 gives 135, raised to 136; 1920 gives 240. Even sides suit the halved chroma planes of
  // yuva420p.
  const std::uint32_t eighth = (side + 7) / 8;
  return eighth % 2 == 0 ? eighth : eighth + 1;
}

// Stage 6: a light leak or burn drawn small by geq for each member of a group, scaled up and
// laid over the picture around its cut.
void light_stage(std::vector<std::string>& out, std::string& cur, const TransitionPass& pass) {
  const auto& [transitions, width, height, fps] = pass;
  const double rate = snap_fps(fps);
  const std::string fps_text = media::format_fps(fps);
  const std::uint32_t w8 = small_side(width);
  const std::uint32_t h8 = small_side(height);
  std::size_t q = 0;
  int g = 0;
  for (const auto kind : {TransitionKind::leak, TransitionKind::burn}) {
    for (const auto strength : {TransitionStrength::subtle, TransitionStrength::strong}) {
      // Counted even for an empty group, so a group's number depends only on its kind and
      // strength. `q` instead counts overlays across the groups, which keeps their labels unique.
      const int group = g++;
      std::vector<TransitionCut> members;
      for (const auto& cut : transitions) {
        if (cut.kind == kind && cut.strength == strength) {
          members.push_back(cut);
        }
      }
      if (members.empty()) {
        continue;
      }
      // The first member can stand for its group because only the lead and tail are used here, and
      // these depend on kind, strength and rate. The position of the cut must be taken per member,
      // as the loop below does.
      const Common c = common_of(members.front(), fps);
      const bool is_strong = strength == TransitionStrength::strong;
      const double intensity =
          kind == TransitionKind::leak ? (is_strong ? 0.9 : 0.6) : (is_strong ? 1.0 : 0.7);
      // T runs from 0 in the small clip, so the cut falls at the lead's length. The second store
      // smooths the ramp in ld(0), which the colour and alpha formulas then read.
      const std::string env = fmt::format(
          "st(0,if(lt(T,{0}),clip(T/{0},0,1),clip(1-(T-{0})/{1},0,1)));"
          "st(0,ld(0)*ld(0)*(3-2*ld(0)));",
          c.tp, c.tq);
      std::string lum;
      std::string cb;
      std::string cr;
      std::string alpha;
      if (kind == TransitionKind::burn) {
        // A glow centred at 0.82 of the width and 0.2 of the height. Scaling the vertical distance
        // by H/W measures both axes in widths, so the glow is round. Its radius grows from 0.2 to
        // 1.9 widths with the envelope.
        const std::string glow = fmt::format(
            "{}st(1,hypot(X/W-0.82,(Y/H-0.2)*H/W));"
            "st(1,{}*ld(0)*pow(clip(1-ld(1)/(0.2+1.7*ld(0)),0,1),0.6));",
            env, fmt_num5(intensity));
        lum = glow + "150+85*ld(1)";
        cb = glow + "62+44*ld(1)";
        cr = glow + "215-60*ld(1)";
        alpha = glow + "255*min(1,1.15*ld(1))";
      } else {
        // A slanted soft band that sweeps left to right: ld(2) is progress through the clip, and
        // on the top row the band's centre moves from −0.15 to 1.45 widths, entering and leaving
        // off screen.
        const std::string band = fmt::format(
            "{}st(2,clip(T/{},0,1));st(1,exp(-pow((X/W+0.45*Y/H+0.15-1.6*ld(2))/0.36,2)));", env,
            fmt_num5(static_cast<double>(c.pre) / rate + static_cast<double>(c.post) / rate));
        lum = band + "170+65*ld(1)";
        cb = band + "70+40*Y/H+8*ld(1)";
        cr = band + "212-35*ld(1)";
        alpha = band + fmt::format("255*{}*ld(0)*(0.85*ld(1)+0.15)", fmt_num5(intensity));
      }
      std::string labels;
      for (std::size_t j = 0; j < members.size(); ++j) {
        labels += fmt::format("[lm{}_{}]", group, j);
      }
      // geq evaluates per pixel and is slow, so the clip is drawn once at the reduced size and
      // split among the members.
      out.push_back(fmt::format(
          "color=c=black:s={}x{}:r={},trim=end_frame={},format=yuva420p,geq=lum='{}':cb='{}':"
          "cr='{}':a='{}',split={}{}",
          w8, h8, fps_text, c.pre + c.post, lum, cb, cr, alpha, members.size(), labels));
      for (std::size_t j = 0; j < members.size(); ++j) {
        const Common member = common_of(members[j], fps);
        const std::int64_t start = member.at - member.pre;
        // Moves the clip's first frame onto the first frame of this member's window; the division
        // by TB turns seconds into timestamp units.
        out.push_back(fmt::format("[lm{}_{}]scale={}:{},setpts=PTS+{}/({})/TB[lt{}]", group, j,
                                  width, height, start, fps_text, q));
        out.push_back(fmt::format("{}[lt{}]overlay=0:0:{}:eof_action=pass[lo{}]", cur, q,
                                  enable_between_frames(start, member.at + member.post - 1, fps),
                                  q));
        cur = fmt::format("[lo{}]", q);
        ++q;
      }
    }
  }
}

}  // namespace

TransitionSpan transition_span_frames(TransitionKind kind, TransitionStrength strength,
                                      double fps) {
  const double rate = snap_fps(fps);
  // The enum value indexes the table directly, so a new kind needs a row at its own position.
  const LeadTail& row = kTimings[static_cast<std::size_t>(kind)];
  const bool is_strong = strength == TransitionStrength::strong;
  const double lead = is_strong ? row.strong_lead : row.subtle_lead;
  const double tail = is_strong ? row.strong_tail : row.subtle_tail;
  return TransitionSpan{.pre = round_frames(lead * rate),
                        .post = std::max<std::uint64_t>(1, round_frames(tail * rate))};
}

// Both ends are inclusive and widened by half a frame, so rounded times cannot lose or gain a
// frame. Frames 98 to 108 at 30 fps become 3.25 to about 3.6167 seconds.
std::string enable_between_frames(std::int64_t a, std::int64_t b, double fps) {
  const double rate = snap_fps(fps);
  return fmt::format("enable='between(t,{},{})'", fmt_num5((static_cast<double>(a) - 0.5) / rate),
                     fmt_num5((static_cast<double>(b) + 0.5) / rate));
}

// Samples a rectangle of 1/zoom of the picture and stretches it to full size, around a point half
// across and 0.4 down. A zoom of 1.25 at 1920 by 1080 reads x from 192 to 1728 and y from 86.4 to
// 950.4. Registers are filled in order: time in ld(2), then whatever `extra` stores, then the zoom
// in ld(0), so `z`, `dx` and `dy` may read what `extra` stored.
std::string zoom_perspective(std::string_view fps_text, std::string_view tc, std::string_view extra,
                             std::string_view z, std::string_view dx, std::string_view dy,
                             std::string_view enable) {
  const std::string zp = fmt::format("st(2,(in-1)/({})-{});{}st(0,{});", fps_text, tc, extra, z);
  const std::string x0 = fmt::format("{}0.5*W*(1-1/ld(0))+{}", zp, dx);
  const std::string x1 = fmt::format("{}0.5*W*(1-1/ld(0))+W/ld(0)+{}", zp, dx);
  const std::string y0 = fmt::format("{}0.4*H*(1-1/ld(0))+{}", zp, dy);
  const std::string y1 = fmt::format("{}0.4*H*(1-1/ld(0))+H/ld(0)+{}", zp, dy);
  return fmt::format(
      "perspective=x0='{0}':y0='{2}':x1='{1}':y1='{2}':x2='{0}':y2='{3}':x3='{1}':y3='{3}':"
      "interpolation=cubic:eval=frame:{4}",
      x0, x1, y0, y1, enable);
}

// Single-input filters in list order, ready to be joined with commas. Zoom blurs and burns get
// only part of their look here, the rest coming from the statement stages.
std::vector<std::string> transition_filters(const std::vector<TransitionCut>& transitions,
                                            std::uint32_t width, std::uint32_t height, double fps) {
  std::vector<std::string> out;
  const double m = std::min(width, height);
  for (const auto& cut : transitions) {
    const Common c = common_of(cut, fps);
    switch (cut.kind) {
      case TransitionKind::punch:
      case TransitionKind::zoomblur:
        punch_like(out, cut, c);
        break;
      case TransitionKind::zoom:
        zoom_in_out(out, cut, c, m);
        break;
      case TransitionKind::shake:
        shake(out, cut, c);
        break;
      case TransitionKind::spin:
        spin(out, cut, c, width, height);
        break;
      case TransitionKind::whip:
      case TransitionKind::slide:
        whip_or_slide(out, cut, c, width, height);
        break;
      case TransitionKind::blur:
        blur(out, cut, c, m);
        break;
      case TransitionKind::glitch:
        glitch(out, cut, c, width);
        break;
      case TransitionKind::flash:
      case TransitionKind::dip:
        flash_or_dip(out, cut, c);
        break;
      case TransitionKind::fadeblack:
      case TransitionKind::fadewhite:
        fade_to_colour(out, cut, c);
        break;
      case TransitionKind::burn:  // the glow is stage 6
        out.push_back(
            gblur(m * pick(cut, 5, 8) / 1080, enable_between_frames(c.at - 1, c.at + 1, c.rate)));
        break;
      // Need a second input, so they are drawn by fade_stage and light_stage.
      case TransitionKind::fade:
      case TransitionKind::leak:
        break;
    }
  }
  return out;
}

// `cur` enters as the label of the picture to work on and leaves as the label of the result. With
// no transitions, or a rate that is zero, negative or NaN, it stays as it was and nothing is
// returned.
std::vector<std::string> transition_statements(std::string& cur,
                                               const std::vector<TransitionCut>& transitions,
                                               std::uint32_t width, std::uint32_t height,
                                               double fps) {
  std::vector<std::string> out;
  if (transitions.empty() || !(fps > 0)) {
    return out;
  }
  const TransitionPass pass{
      .transitions = transitions, .width = width, .height = height, .fps = fps};
  // The dissolves come first because their mix reaches back over earlier frames and would
  // otherwise smear the other effects into it. The lights come last so that the zooms and blurs do
  // not distort them.
  fade_stage(out, cur, pass);
  zoomblur_stage(out, cur, pass);
  const auto filters = transition_filters(transitions, width, height, fps);
  if (!filters.empty()) {
    out.push_back(fmt::format("{}format=yuv420p,{}[trn]", cur, fmt::join(filters, ",")));
    cur = "[trn]";
  }
  light_stage(out, cur, pass);
  return out;
}

}  // namespace zorvik::render
