// One scripted step on a page session, performed as a person would: the element marked with the
// ring, the pointer gliding to it, the click landing with a pulse, text typed (character by
// character when paced), the page let settle, and a page that tried to leave the allowed sites
// refused. Paced (recordings) and unpaced (explore) differ only in the pauses meant for a viewer.
#pragma once

#include "screenrec/page_session.hpp"
#include "screenrec/script.hpp"

#include <expected>
#include <optional>
#include <string>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct StepOutcome {
  std::optional<RectF> target_css;  // the marked element's box, CSS pixels; none when unmarked
  std::string url;
  static const core::record::Table& fields();
};

std::expected<StepOutcome, std::string> run_step(const PageSession& session, const Page& page,
                                                 const Step& step);

std::optional<std::string> click_element(const PageSession& session, const Page& page,
                                         const std::string& object_id);

}  // namespace zorvik::screenrec
