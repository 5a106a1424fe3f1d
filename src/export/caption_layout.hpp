// How a caption is laid out in an editor's title: its text cut into plain and popped runs, and
// the vertical centre of its block in the frame. The CapCut text styles and the Final Cut Pro
// titles share both. Pure.
#pragma once

#include "export/export_timeline.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::exports {

struct CaptionRun {
  std::string text;
  bool popped = false;
  bool operator==(const CaptionRun&) const = default;
};

// The pop words (trimmed, empty ones dropped, longest first, repeats dropped) found in the text
// from its start, each occurrence a popped run, the text between them plain runs. An empty text
// gives no runs; a text without pop words one plain run.
std::vector<CaptionRun> caption_runs(std::string_view text, const std::vector<std::string>& pops);

// Pixels from the frame's top edge to the centre of a block of `lines` lines of text `size`
// pixels high, at the caption position.
double caption_center_y(double size, CaptionPosition position, std::size_t lines,
                        std::uint32_t width, std::uint32_t height);

// Lines end at line feeds (a carriage return before one belongs to the ending); a final line
// ending starts no new line; an empty text has none.
std::size_t caption_line_count(std::string_view text);

}  // namespace zorvik::exports
