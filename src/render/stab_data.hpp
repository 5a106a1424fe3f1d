// Stabilisation in the render: finding a list's source again by its path, reading the source's
// stabilisation track (`stab.json`), sampling it, and turning one segment's share of it into a
// command file that moves a crop frame by frame.
#pragma once

#include "core/app_error.hpp"
#include "media/media_info.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::render {

// The track `stab.json` of a source: crop offsets as fractions of the frame, `fps` per second.
struct StabData {
  std::uint32_t version = 0;
  double shake = 0;
  bool apply = false;
  bool full = false;
  double zoom = 1;
  double fps = 0;
  std::vector<float> dx;
  std::vector<float> dy;
  bool operator==(const StabData&) const = default;
};

inline constexpr std::string_view kStabFileName = "stab.json";

// The source id (its folder's name under the project's "media") of the file a list names: the
// first imported source whose original path equals the text, or its canonical form; else the
// file's content hash when that source folder holds a record. None on any failure. Blocks.
std::optional<std::string> source_manifest_for_path(const std::filesystem::path& project_dir,
                                                    std::string_view source_path);

// The folder's `stab.json` when it reads as a version 1 record: the six scalar keys required,
// `dx` and `dy` empty when absent, unknown keys ignored, a key given twice refused. Blocks.
std::optional<StabData> read_stab_data(const std::filesystem::path& source_folder);

// The offsets at `seconds` from the start of the source, interpolated between samples; (0, 0)
// without samples, the first before the start, the last past the end.
std::pair<double, double> stab_offset_at(const StabData& stab, double seconds);

// The tracks of the list's `stabilize` ids (in list order, a later repeat replacing an earlier
// one) whose source is a video, imported, and analysed with `apply` and `full` on. `sources` maps
// a list id to its probed file (`MediaInfo::path` is the resolved path). Never fails. Blocks.
std::map<std::string, StabData> collect_stab_data(
    const std::vector<std::string>& stabilize,
    const std::map<std::string, media::MediaInfo>& sources,
    const std::filesystem::path& project_dir);

// `work_dir`/stab_<index, at least 4 digits>.cmd.
std::filesystem::path stab_cmd_path(const std::filesystem::path& work_dir, std::size_t index);

// The moving crop of one segment: the prefix to put before its picture chain (it ends with a
// comma) and the crop size, which the chain then takes as its source size.
struct StabCrop {
  std::string prefix;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Writes the segment's crop commands to `cmd_path` (one line per sample step from `start` over
// `duration` source seconds) and answers its crop; none when the track is off, empty, unusable
// or the picture is under 16 pixels. `width` and `height` are the source picture's size.
// Failure: `io` "เขียนไฟล์กันสั่น".
core::Result<std::optional<StabCrop>> stab_sendcmd_filter(const StabData& stab, std::uint32_t width,
                                                          std::uint32_t height, double start,
                                                          double duration,
                                                          const std::filesystem::path& cmd_path);

}  // namespace zorvik::render
