// `media_cutaway_span`: which stretch of which source lies under a stretch of the edited
// timeline, the one range that holds it whole (within 2 ms), as an overlay's `matteOf` names it.
#pragma once

#include "core/record.hpp"
#include "render/edl_names.hpp"

#include <optional>
#include <string>

namespace zorvik::render {

struct CutawaySpan {
  std::string source;
  double start = 0;  // source seconds, to the millisecond
  double end = 0;
  bool operator==(const CutawaySpan&) const = default;
  static const core::record::Table& fields();
};

// None for a start that is not finite or below 0, a duration not above 0, or a span that no
// single range holds (one that crosses a join is refused even within one source).
std::optional<CutawaySpan> cutaway_span(const Edl& edl, double start_in_output, double duration);

}  // namespace zorvik::render
