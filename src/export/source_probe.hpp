// What an export needs of each media file it refers to: ffprobe run once per distinct path, the
// facts read into `SourceFacts` (picture and sound, size, duration, rate as a standard editing
// rate, start timecode) and variable frame rate flagged by comparing the picture stream's nominal
// and average rates. A file that cannot be probed gets the default facts and a Thai warning (the
// editor will ask the user to find it); nothing here fails the export.
#pragma once

#include "core/cancel.hpp"
#include "export/export_timeline.hpp"
#include "export/source_facts.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::exports {

// The longest one ffprobe run may take before the file counts as unreadable.
inline constexpr std::chrono::seconds kExportProbeLimit{60};

struct SourceProbeResult {
  SourceTable sources;                // by path
  std::vector<std::string> warnings;  // in the order of the paths
};

// Every media path of the timeline, each once, in the order the probe takes them: main clips'
// sources, b-roll, sound clips, intro, outro, hook picture, logo, music, caption pictures,
// keyword pictures.
std::vector<std::string> export_media_paths(const ExportTimeline& timeline);

// The facts of one file from ffprobe's JSON output (-show_format -show_streams) and the file's
// size; the error is a short English text.
std::expected<SourceFacts, std::string> source_facts_from_ffprobe(std::string_view path,
                                                                  std::string_view json_text,
                                                                  std::uint64_t file_size);

// Probes every path of the timeline, one ffprobe at a time.
SourceProbeResult probe_export_sources(const ExportTimeline& timeline,
                                       const core::CancelFlag& cancel);

}  // namespace zorvik::exports
