/*
 * Builds the pieces of ffmpeg command lines as plain text: numbers, filter chains, file arguments
 * and concat list lines. The functions keep no state between calls; what ties them together is the
 * form of their results, above all which side supplies the comma between two filters. Paths take
 * one route, from concat_list_line through ffmpeg_file_arg to absolute_text, so a list and a
 * command line name a file alike.
 */
#include "media/ffmpeg_text.hpp"

#include "media/decimal_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <system_error>

namespace zorvik::media {
namespace {

struct NtscRate {
  int numerator;
  int denominator;
};
constexpr std::array<NtscRate, 3> kNtscRates = {{{24000, 1001}, {30000, 1001}, {60000, 1001}}};

// round(side × zoom), clamped to the unsigned 32-bit range, made even and at least 2.
std::uint64_t even_scaled(std::uint32_t side, double zoom) {
  const double scaled = std::round(static_cast<double>(side) * zoom);
  // Clamped while still a double, since converting one outside the integer's range is undefined.
  const double clamped =
      std::clamp(scaled, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  const auto whole = static_cast<std::uint64_t>(clamped);
  // Halving drops an odd unit and the floor of 1 gives the minimum of 2: 1080 at zoom 1.001 rounds
  // to 1081 and comes out as 540 × 2 = 1080.
  return std::max<std::uint64_t>(whole / 2, 1) * 2;
}

// When no absolute form can be had, the path goes on as given instead of throwing.
std::string absolute_text(const std::filesystem::path& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  return error ? path.string() : absolute.string();
}

}  // namespace

std::string format_fps(double rate) {
  if (!std::isfinite(rate)) {
    return "0";
  }
  // The tolerance takes in rates already rounded, such as 23.98 (0.004 away), yet leaves a true 24
  // (0.024 away) alone.
  for (const auto& ntsc : kNtscRates) {
    if (std::abs(rate - static_cast<double>(ntsc.numerator) / ntsc.denominator) < 0.005) {
      return fmt::format("{}/{}", ntsc.numerator, ntsc.denominator);
    }
  }
  const double rounded = std::round(rate * 1000.0) / 1000.0;
  if (rounded == std::trunc(rounded)) {
    // A tiny negative rate rounds to -0.0, which would print with its sign.
    return fmt::format("{:.0f}", rounded == 0 ? 0.0 : rounded);
  }
  return shortest_decimal(rounded);
}

std::string filter_with_scale(std::string_view graph,
                              std::optional<std::pair<std::uint32_t, std::uint32_t>> size) {
  if (!size) {
    return std::string(graph);
  }
  // Nothing is put between the two, so a graph that is not empty must bring its own comma or label
  // at its end.
  return fmt::format("{}scale={}:{},setsar=1,", graph, size->first, size->second);
}

std::string scale_fit_filter(std::uint32_t width, std::uint32_t height, FitMode mode) {
  if (mode != FitMode::crop_center) {
    return fmt::format(
        "scale={0}:{1}:force_original_aspect_ratio=decrease:force_divisible_by=2,"
        "pad={0}:{1}:(ow-iw)/2:(oh-ih)/2:color=black@0",
        width, height);
  }
  return fmt::format("scale={0}:{1}:force_original_aspect_ratio=increase,crop={0}:{1}", width,
                     height);
}

std::string zoom_crop_filter(std::uint32_t width, std::uint32_t height, double zoom) {
  if (!(zoom > 1.0005)) {
    return {};
  }
  // For 1920×1080 at zoom 1.1 this gives scale=2112:1188 and crop=1920:1080; crop without a
  // position takes the centre.
  return fmt::format(",scale={}:{},crop={}:{}", even_scaled(width, zoom), even_scaled(height, zoom),
                     width, height);
}

std::string jpeg_frame_filter(std::string_view chain) {
  constexpr std::string_view kToJpeg =
      "scale=in_color_matrix=auto:out_color_matrix=bt601:out_range=pc,format=yuvj420p";
  if (chain.empty()) {
    return std::string(kToJpeg);
  }
  // The comma is added here, so a chain ending in one, as filter_with_scale returns with a size,
  // would get two.
  return std::string(chain) + "," + std::string(kToJpeg);
}

std::string fmt_secs_ms(double seconds) {
  if (!std::isfinite(seconds)) {
    return "0";
  }
  const double rounded = std::round(seconds * 1000.0) / 1000.0;
  if (rounded == 0) {
    return "0";
  }
  return shortest_decimal(rounded);
}

std::filesystem::path ffmpeg_path_arg(const std::filesystem::path& path,
                                      const std::filesystem::path& base) {
  if (path.is_absolute()) {
    return path;
  }
  return base / path;
}

std::string ffmpeg_file_arg(const std::filesystem::path& path) {
  return "file:" + absolute_text(path);
}

std::string escape_filter_value(std::string_view value) {
  // First for the option parser, which splits options at ":" and reads quotes and backslashes,
  // then for the graph parser, which also splits at "," and ";" and reads "[" "]" as labels.
  std::string option;
  // Traced for a:b, the first pass gives a\:b and the second a\\:b; a lone comma passes the first
  // unchanged and leaves the second as \,.
  for (const char c : value) {
    if (c == '\\' || c == '\'' || c == ':') {
      option += '\\';
    }
    option += c;
  }
  std::string graph;
  for (const char c : option) {
    if (c == '\\' || c == '\'' || c == '[' || c == ']' || c == ',' || c == ';') {
      graph += '\\';
    }
    graph += c;
  }
  return graph;
}

std::string concat_list_line(const std::filesystem::path& path) {
  // Inside single quotes the list reader takes every character as it is, backslashes too; a
  // quote itself closes the quoting, is written escaped, and the quoting opens again.
  std::string line = "file '";
  for (const char c : ffmpeg_file_arg(path)) {
    // The name it's.mp4 is written as it'\''s.mp4.
    if (c == '\'') {
      line += "'\\''";
    } else {
      line += c;
    }
  }
  line += "'\n";
  return line;
}

}  // namespace zorvik::media
