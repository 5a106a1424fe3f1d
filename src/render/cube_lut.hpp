// The `.cube` 3D lookup-table format: the reader (for imported looks and for a look file the
// render is given), trilinear sampling, the writer of the render's own "look.cube", and the
// preview the page applies without the table (three 17-point curves and a colour matrix).
#pragma once

#include "core/record.hpp"
#include "render/look_colour.hpp"

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// The table, or the Thai message of the first fault ("ไฟล์สีนี้อ่านไม่ได้: ไม่พบ LUT_3D_SIZE", ...).
// Keywords are read in any letter case; colour lines may come before the size; values are
// accepted within −0.5..1.5 and clamped to 0..1; only the 0..1 domain is read.
std::expected<CubeLut, std::string> parse_cube(std::string_view text);

// The table at a colour, trilinearly between the eight surrounding points (each channel clamped
// to 0..1, not finite as 0).
Rgb cube_sample(const CubeLut& cube, const Rgb& colour);

// "TITLE", "LUT_3D_SIZE", the 0..1 domain, then one line per entry with six decimals: a file
// ffmpeg's lut3d reads.
std::string cube_file_text(const CubeLut& cube, std::string_view title);

// The look as the page previews it.
struct LookPreview {
  std::vector<std::vector<double>> table;  // red, green and blue curves at 0, 1/16, ..., 1
  std::vector<double> matrix;              // 4×5, rows red, green, blue, alpha; last column offset
  static const core::record::Table& fields();
};

// Curves from the greys, and the matrix fitted over a 9×9×9 grid after them (skin tones counted
// four times), every number rounded to 4 decimals.
LookPreview look_preview(const CubeLut& cube);

}  // namespace zorvik::render
