// The oracle every export test shares for one rule of the editors' projects: no clip plays past
// its media. Each reads what was written (the FCPXML or xmeml text, or the model the writers
// read, or a CapCut draft) and compares each clip's start in its file plus its length with that
// file's own length.
#pragma once

#include "export/export_model.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace zorvik::exports::testing {

// One line per `asset-clip` (or other element naming an asset by `ref`) whose range in its asset,
// `start` to `start` + `duration`, leaves the asset's own `start` to `start` + `duration`
// (exact fractions); empty when every clip stays inside. Pictures (an asset of "0s") have no
// length to pass.
std::string fcpxml_range_errors(std::string_view document);

// One line per `clipitem` whose `in`..`out` frames, at the sequence's rate, run past its
// master clip's `duration` or, in seconds, past its `file`'s `duration` at the file's own rate;
// empty when every clip stays inside. A file written without a duration (a picture) is skipped.
std::string xmeml_range_errors(std::string_view document);

// One line per segment of a CapCut draft's content whose `source_timerange` (microseconds) leaves
// its video or sound material's `duration`; pictures ("photo") are skipped.
std::string capcut_range_errors(const nlohmann::json& content);

// One line per clip of the model's tracks (main with its bumpers, b-roll, speaker layers,
// sound) whose `source_out`, in seconds at the model's rate, passes its file's probed duration,
// whose `source_in` is negative, or whose source range and timeline range differ in length.
std::string model_range_errors(const ExportModel& model);

}  // namespace zorvik::exports::testing
