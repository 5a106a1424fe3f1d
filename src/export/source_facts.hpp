// What the probe step learned of each media file an export refers to, the one lookup every
// writer uses, and the default facts of a path that was not probed (or could not be), so that
// writers never stop on a missing entry. Pure.
#pragma once

#include "export/frame_rate.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::exports {

struct SourceFacts {
  std::string path;
  std::optional<std::string> timecode;  // the start timecode as the file states it
  std::optional<FrameRate> rate;        // none for stills, sound and unprobed files
  double duration = 0;                  // seconds; 0 when unknown
  double fps = 0;                       // the probed rate, 3 decimals; 0 when none
  // Only for pixels that are not square: a picture size and the sample aspect ratio's terms,
  // written as a format's width, height, paspH and paspV.
  std::optional<std::array<std::uint32_t, 4>> geometry;
  std::uint32_t width = 0;  // 0 without a picture
  std::uint32_t height = 0;
  std::uint32_t sample_rate = 48000;
  std::uint32_t channels = 2;
  bool has_video = false;
  bool has_audio = false;
  bool is_still = false;  // a picture file (`is_still_path`)
  bool vfr = false;       // the frame rate varies
  bool operator==(const SourceFacts&) const = default;
};

// Path text to its facts, ordered by path, looked up byte for byte.
using SourceTable = std::map<std::string, SourceFacts, std::less<>>;

// True when the path, ASCII letters lowered, ends in ".png", ".jpg", ".jpeg", ".webp", ".bmp"
// or ".gif" (only the end of the whole text counts).
bool is_still_path(std::string_view path);

// No timecode, rate, duration or size; 48000 Hz stereo sound; `has_video` as given; a still
// image by the path's extension.
SourceFacts default_source_facts(std::string_view path, bool has_video);

// A copy of the table's entry for `path`, else `default_source_facts(path, true)`.
SourceFacts source_facts(const SourceTable& table, std::string_view path);

// The entry, or null: for writers that only read.
const SourceFacts* find_source_facts(const SourceTable& table, std::string_view path);

// The file name shown to the user: the path's last component (either slash separates), or the
// whole path when it has none (empty, a root or drive alone, ending in "..").
std::string media_file_name(std::string_view path);

}  // namespace zorvik::exports
