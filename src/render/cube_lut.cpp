/*
 * Carries a 3D colour table from text to use: `parse_cube` reads and checks it, `cube_sample`
 * looks colours up, `cube_file_text` writes it out and `look_preview` boils it down to curves and
 * a matrix. Entries stay in the order of their lines, red moving fastest, and both the sampler's
 * index and the writer rely on that order. The parser clamps entries only after their count is
 * proven, so a finished table holds values within 0..1. The preview reads the table solely through
 * `cube_sample`: first along the greys for its curves, then over a grid for the matrix that
 * follows them.
 */
#include "render/cube_lut.hpp"

#include "core/ascii_text.hpp"
#include "core/number_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace zorvik::render {

namespace {

// Put by `reason` before the faults of a broken file. The domain, 1D and size-range messages go
// out without it, since they name a limit of what is supported.
constexpr std::string_view kUnreadable = "ไฟล์สีนี้อ่านไม่ได้: ";
constexpr std::string_view kDomainOnly = "รองรับเฉพาะไฟล์สีช่วง 0–1 (DOMAIN 0 0 0 ถึง 1 1 1)";
constexpr std::string_view kOneDimensional = "ไฟล์นี้เป็น LUT แบบ 1D · ใช้ได้เฉพาะ 3D LUT (.cube)";
constexpr std::string_view kSizeRange = "ขนาด LUT {} ใหญ่หรือเล็กเกินไป (รองรับ 2–65)";
constexpr std::string_view kBadSize = "ขนาด LUT_3D_SIZE ไม่ถูกต้อง";
constexpr std::string_view kRepeatedSize = "มี LUT_3D_SIZE ซ้ำ";
constexpr std::string_view kNotNumbers = "มีบรรทัดที่ไม่ใช่ตัวเลข";
constexpr std::string_view kThreeValues = "บรรทัดสีต้องมี 3 ค่า";
constexpr std::string_view kOutOfRange = "ค่าสีอยู่นอกช่วง";
constexpr std::string_view kTooManyValues = "จำนวนค่าสีเกินขนาดที่บอกไว้";
constexpr std::string_view kNoSize = "ไม่พบ LUT_3D_SIZE";
constexpr std::string_view kMissingValues = "ค่าสีไม่ครบ (มี {} ต้องมี {})";

std::unexpected<std::string> reason(std::string_view why) {
  return std::unexpected(std::string(kUnreadable) + std::string(why));
}

// The tokens are views into `line`, valid only while the text behind it lives. Runs of spaces
// yield no empty tokens.
std::vector<std::string_view> tokens_of(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && core::is_ascii_space(line[i])) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && !core::is_ascii_space(line[i])) {
      ++i;
    }
    if (i > start) {
      tokens.push_back(line.substr(start, i - start));
    }
  }
  return tokens;
}

// A number as a decimal text may write it, a leading "+" allowed.
std::optional<double> number_of(std::string_view token) {
  // Drops one plus only: "+0.5" goes on as "0.5", while "+-1", "++1" and a lone "+" reach the
  // parser unchanged.
  if (token.size() > 1 && token.front() == '+' && token[1] != '-' && token[1] != '+') {
    token.remove_prefix(1);
  }
  return core::parse_whole_double(token);
}

// Leaves room for the way a file prints its bounds. A NaN fails the comparison and so is never
// near.
bool near_domain(double value, double target) {
  return std::abs(value - target) <= 0.000001;
}

// The numbers among `tokens` after the first.
std::vector<double> numbers_after_keyword(const std::vector<std::string_view>& tokens) {
  std::vector<double> numbers;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    // Tokens that are not numbers are passed over, so "DOMAIN_MIN 0 0 0 #" still yields three.
    if (const auto value = number_of(tokens[i])) {
      numbers.push_back(*value);
    }
  }
  return numbers;
}

double cube_channel(double value) {
  // The finite test comes first because `std::clamp` would hand a NaN straight back.
  return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
}

// To 4 decimals, halves away from zero; never a negative zero.
double round_preview(double value) {
  const double rounded = std::round(value * 10000.0) / 10000.0;
  // Negative zero equals 0 too, so −0.00003, which rounds to −0, comes out as plain 0.
  return rounded == 0 ? 0.0 : rounded;
}

// The curve of one channel read at v (0..1) between its 17 points.
double read_curve(const std::vector<double>& curve, double v) {
  const double position = std::clamp(v, 0.0, 1.0) * 16;
  // The cap at 15 keeps `lower + 1` inside the 17 points: v = 1 gives position 16, lower 15 and
  // fraction 1, which is the last point. v = 0.3 gives 4.8, so four fifths of the way from point 4
  // to point 5.
  const std::size_t lower = std::min<std::size_t>(static_cast<std::size_t>(position), 15);
  const double fraction = position - static_cast<double>(lower);
  return curve[lower] + (curve[lower + 1] - curve[lower]) * fraction;
}

// The 4×4 system a·x = b by elimination with partial pivoting; none when it is singular.
std::optional<std::array<double, 4>> solve4(std::array<std::array<double, 4>, 4> a,
                                            std::array<double, 4> b) {
  for (std::size_t col = 0; col < 4; ++col) {
    std::size_t pivot = col;
    for (std::size_t row = col + 1; row < 4; ++row) {
      // Taking the largest remaining value of the column as pivot keeps the factors at 1 or below
      // in size, which limits rounding error.
      if (std::abs(a[row][col]) > std::abs(a[pivot][col])) {
        pivot = row;
      }
    }
    // With even the largest candidate this close to zero, the division below would blow up, so the
    // system counts as singular.
    if (std::abs(a[pivot][col]) < 0.000000000001) {
      return std::nullopt;
    }
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (std::size_t row = col + 1; row < 4; ++row) {
      const double factor = a[row][col] / a[col][col];
      for (std::size_t k = col; k < 4; ++k) {
        a[row][k] -= factor * a[col][k];
      }
      b[row] -= factor * b[col];
    }
  }
  std::array<double, 4> x{};
  // Back substitution from the last unknown up. The test-then-decrement lets the unsigned index
  // run 3, 2, 1, 0 and stop without wrapping.
  for (std::size_t i = 4; i-- > 0;) {
    double sum = b[i];
    for (std::size_t k = i + 1; k < 4; ++k) {
      sum -= a[i][k] * x[k];
    }
    x[i] = sum / a[i][i];
  }
  return x;
}

}  // namespace

std::expected<CubeLut, std::string> parse_cube(std::string_view text) {
  std::optional<std::uint32_t> size;
  std::vector<Rgb> entries;
  std::size_t start = 0;
  // With `<=`, a text ending in a newline gives one last empty line, which is skipped. A last line
  // without a newline sets `start` past the size and ends the loop.
  while (start <= text.size()) {
    const std::size_t newline = text.find('\n', start);
    const std::size_t stop = newline == std::string_view::npos ? text.size() : newline;
    const std::string_view line = core::trim_ascii_space(text.substr(start, stop - start));
    start = stop + 1;
    // Skipping empty lines here is what makes `tokens.front()` and `line.front()` valid below.
    if (line.empty() || line.front() == '#') {
      continue;
    }
    const auto tokens = tokens_of(line);
    const std::string keyword = core::ascii_lower(tokens.front());
    if (keyword == "title") {
      continue;
    }
    if (keyword == "domain_min" || keyword == "domain_max") {
      const double target = keyword == "domain_min" ? 0.0 : 1.0;
      const auto numbers = numbers_after_keyword(tokens);
      if (numbers.size() != 3 ||
          !std::ranges::all_of(numbers, [&](double v) { return near_domain(v, target); })) {
        return std::unexpected(std::string(kDomainOnly));
      }
      continue;
    }
    if (keyword == "lut_3d_input_range") {
      const auto numbers = numbers_after_keyword(tokens);
      if (numbers.size() != 2 || !near_domain(numbers[0], 0) || !near_domain(numbers[1], 1)) {
        return std::unexpected(std::string(kDomainOnly));
      }
      continue;
    }
    if (keyword == "lut_1d_size") {
      return std::unexpected(std::string(kOneDimensional));
    }
    if (keyword == "lut_3d_size") {
      if (size) {
        return reason(kRepeatedSize);
      }
      // A keyword with nothing after it hands an empty view to the integer parser instead of
      // reading past the tokens.
      std::string_view value = tokens.size() > 1 ? tokens[1] : std::string_view();
      if (!value.empty() && value.front() == '+') {
        value.remove_prefix(1);
      }
      // Read as 64 bits so that a size such as 5000000000 is refused by the range check with its
      // own number in the message, not cut down to 32 bits first.
      const auto parsed = core::parse_whole_integer<std::uint64_t>(value);
      if (!parsed) {
        return reason(kBadSize);
      }
      // The upper limit also bounds the table: 65 cubed is 274625 entries.
      if (*parsed < 2 || *parsed > 65) {
        return std::unexpected(fmt::format(fmt::runtime(kSizeRange), *parsed));
      }
      size = static_cast<std::uint32_t>(*parsed);
      continue;
    }
    // Reached by colour lines and unknown keywords alike. A first token that is no number is
    // ignored if the line starts with an ASCII letter and refused otherwise.
    if (!number_of(tokens.front())) {
      if ((line.front() >= 'a' && line.front() <= 'z') ||
          (line.front() >= 'A' && line.front() <= 'Z')) {
        continue;  // another keyword
      }
      return reason(kNotNumbers);
    }
    if (tokens.size() != 3) {
      return reason(kThreeValues);
    }
    std::array<double, 3> channels{};
    for (std::size_t i = 0; i < 3; ++i) {
      const auto value = number_of(tokens[i]);
      if (!value) {
        return reason(kThreeValues);
      }
      // The finite test is needed on its own, because a NaN would pass both comparisons.
      if (!std::isfinite(*value) || *value < -0.5 || *value > 1.5) {
        return reason(kOutOfRange);
      }
      channels[i] = *value;
    }
    entries.push_back({channels[0], channels[1], channels[2]});
    // Stops at the first surplus line once the size is known. Colour lines placed before the size
    // are counted as well, but can be judged only after it has been read.
    if (size && entries.size() > static_cast<std::size_t>(*size) * *size * *size) {
      return reason(kTooManyValues);
    }
  }
  if (!size) {
    return reason(kNoSize);
  }
  const std::size_t expected = static_cast<std::size_t>(*size) * *size * *size;
  // Also catches a surplus that came wholly before the size line, where the check in the loop
  // never ran.
  if (entries.size() != expected) {
    return reason(fmt::format(fmt::runtime(kMissingValues), entries.size(), expected));
  }
  for (auto& entry : entries) {
    entry = {cube_channel(entry.r), cube_channel(entry.g), cube_channel(entry.b)};
  }
  return CubeLut{.size = *size, .entries = std::move(entries)};
}

Rgb cube_sample(const CubeLut& cube, const Rgb& colour) {
  const std::size_t n = cube.size;
  // A table too small for its stated size is not indexed at all, and the colour comes back as
  // given, unclamped.
  if (n < 2 || cube.entries.size() < n * n * n) {
    return colour;
  }
  std::array<std::size_t, 3> lower{};
  std::array<double, 3> fraction{};
  const std::array<double, 3> channels{colour.r, colour.g, colour.b};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const double position = cube_channel(channels[axis]) * static_cast<double>(n - 1);
    // Capping at n − 2 keeps the upper neighbour in the table: with n = 33 a channel of 1 gives
    // position 32, lower 31 and fraction 1, so all the weight falls on point 32.
    lower[axis] = std::min(static_cast<std::size_t>(std::floor(position)), n - 2);
    fraction[axis] = position - static_cast<double>(lower[axis]);
  }
  Rgb out;
  for (std::size_t corner = 0; corner < 8; ++corner) {
    double weight = 1;
    std::array<std::size_t, 3> index{};
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // Bits 0, 1 and 2 of `corner` choose the upper neighbour in red, green and blue. The eight
      // weights add up to 1.
      const bool upper = ((corner >> axis) & 1) != 0;
      weight *= upper ? fraction[axis] : 1 - fraction[axis];
      index[axis] = lower[axis] + (upper ? 1 : 0);
    }
    if (weight == 0) {
      continue;
    }
    // For n = 2 the point (1, 0, 1) is entry 1 + 2 × (0 + 2 × 1) = 5.
    const Rgb& entry = cube.entries[index[0] + n * (index[1] + n * index[2])];
    out.r += entry.r * weight;
    out.g += entry.g * weight;
    out.b += entry.b * weight;
  }
  return out;
}

std::string cube_file_text(const CubeLut& cube, std::string_view title) {
  std::string text;
  text.reserve(cube.entries.size() * 26 + 64);
  text += fmt::format("TITLE \"{}\"\nLUT_3D_SIZE {}\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\n", title,
                      cube.size);
  for (const auto& entry : cube.entries) {
    fmt::format_to(std::back_inserter(text), "{:.6f} {:.6f} {:.6f}\n", entry.r, entry.g, entry.b);
  }
  return text;
}

const core::record::Table& LookPreview::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&LookPreview::table>("table"),
      record::written<&LookPreview::matrix>("matrix"),
  };
  static constexpr record::Table kTable{"LookPreview", kFields};
  return kTable;
}

LookPreview look_preview(const CubeLut& cube) {
  LookPreview preview;
  preview.table.assign(3, std::vector<double>(17));
  for (std::size_t i = 0; i <= 16; ++i) {
    const double grey = static_cast<double>(i) / 16;
    const Rgb sampled = cube_sample(cube, {grey, grey, grey});
    // Rounded before the fit below, so the matrix is fitted to the same curve values that the
    // preview hands out.
    preview.table[0][i] = round_preview(cube_channel(sampled.r));
    preview.table[1][i] = round_preview(cube_channel(sampled.g));
    preview.table[2][i] = round_preview(cube_channel(sampled.b));
  }

  // Sums of a weighted least-squares fit. `normal` depends only on the inputs and serves all three
  // channels, while `moments` holds one right-hand side for each.
  std::array<std::array<double, 4>, 4> normal{};
  std::array<std::array<double, 4>, 3> moments{};
  for (int b = 0; b <= 8; ++b) {
    for (int g = 0; g <= 8; ++g) {
      for (int r = 0; r <= 8; ++r) {
        const Rgb c{r / 8.0, g / 8.0, b / 8.0};
        // The inputs are the colour after its curves, and the constant 1 makes the fourth solved
        // number the offset.
        const std::array<double, 4> x{read_curve(preview.table[0], c.r),
                                      read_curve(preview.table[1], c.g),
                                      read_curve(preview.table[2], c.b), 1.0};
        const Rgb y = cube_sample(cube, c);
        const std::array<double, 3> target{y.r, y.g, y.b};
        // Weighs a colour 1 where `skin_weight` is 0 and 4 where it is 1.
        const double w = 3 * skin_weight(c) + 1;
        for (std::size_t i = 0; i < 4; ++i) {
          for (std::size_t k = 0; k < 4; ++k) {
            normal[i][k] += w * x[i] * x[k];
          }
          for (std::size_t channel = 0; channel < 3; ++channel) {
            moments[channel][i] += w * target[channel] * x[i];
          }
        }
      }
    }
  }
  preview.matrix.reserve(20);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::array<double, 4> row{0, 0, 0, 0};
    // `solve4` works on copies, so `normal` is intact for the next channel. A flat curve makes its
    // column a multiple of the constant one and the system singular; the row then just passes on
    // its own channel's curve.
    if (const auto solved = solve4(normal, moments[channel])) {
      row = *solved;
    } else {
      row[channel] = 1;
    }
    // The 0 is the alpha column, so the offset lands in the fifth place.
    preview.matrix.insert(preview.matrix.end(),
                          {round_preview(row[0]), round_preview(row[1]), round_preview(row[2]), 0.0,
                           round_preview(row[3])});
  }
  preview.matrix.insert(preview.matrix.end(), {0.0, 0.0, 0.0, 1.0, 0.0});
  return preview;
}

}  // namespace zorvik::render
