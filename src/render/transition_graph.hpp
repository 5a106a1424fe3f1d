// The picture side of the transitions: every cut is already joined into one body when the
// composition runs, so each transition is an effect laid over the picture around its cut frame
// (a zoom punch, a whip pan, a flash, a dissolve made of blended neighbouring frames, a generated
// light leak, ...). This file holds each kind's timing and the filter texts of the composition's
// stages 3 to 6. Text only; never fails.
#pragma once

#include "render/edl_names.hpp"
#include "render/timeline.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// The frames a transition reaches before its cut (`pre`) and after it (`post`, at least 1) at
// the snapped output rate. (Not `transition_frames` of timeline.hpp, which places transitions.)
struct TransitionSpan {
  std::uint64_t pre = 0;
  std::uint64_t post = 0;
  bool operator==(const TransitionSpan&) const = default;
};
TransitionSpan transition_span_frames(TransitionKind kind, TransitionStrength strength, double fps);

// "enable='between(t,<(a−0.5)/F>,<(b+0.5)/F>)'": frames a to b inclusive at the snapped rate F.
std::string enable_between_frames(std::int64_t a, std::int64_t b, double fps);

// One perspective filter that zooms by the expression `z` about (0.5·W, 0.4·H) and shifts by
// `dx`, `dy`, with the time since the cut in register 2 and the zoom in register 0. `extra` is
// put between the two (it may use register 2 and set register 1).
std::string zoom_perspective(std::string_view fps_text, std::string_view tc, std::string_view extra,
                             std::string_view z, std::string_view dx, std::string_view dy,
                             std::string_view enable);

// The effect chain of stage 5, in transition order (nothing for `fade` and `leak`, which are
// drawn by stages 3 and 6).
std::vector<std::string> transition_filters(const std::vector<TransitionCut>& transitions,
                                            std::uint32_t width, std::uint32_t height, double fps);

// The statements of stages 3 (dissolves), 4 (zoom blurs), 5 (the effect chain, into "[trn]") and
// 6 (light leaks and burns), each reading the picture pad `cur` and leaving it at its own last
// pad. Stages 3, 4 and 6 need a frame rate above 0.
std::vector<std::string> transition_statements(std::string& cur,
                                               const std::vector<TransitionCut>& transitions,
                                               std::uint32_t width, std::uint32_t height,
                                               double fps);

}  // namespace zorvik::render
