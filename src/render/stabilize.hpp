// `media_stabilize`: measures the camera shake of one imported video source and stores its
// per-frame correction as `stab.json` in the source's folder, which the render reads when a list
// asks for stabilisation. Mode "on" analyses the whole clip and always applies; "auto" samples
// three short windows first and analyses in full only a clip that shakes.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"
#include "media/media_info.hpp"
#include "render/stab_analysis.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

struct StabilizeResult {
  bool apply = false;
  double shake = 0;
  double zoom = 1;
  bool full = false;
  bool cached = false;  // answered from an existing `stab.json`; nothing was measured
  // apply, shake, zoom, full, cached.
  static const core::record::Table& fields();
};

// "on" or "auto", exactly; else `invalid_request` "mode ต้องเป็น on หรือ auto". Checked before the
// job registers.
core::Status check_stabilize_mode(std::string_view mode);

// The read of [start, start + length) of `input` (after the program) as grey frames of `size`
// at `rate`, the first at `start`, on standard output. Where the container's seek (`info`'s
// `format_name`) does not land at or before `start`, the read seeks a lead early and drops it.
std::vector<std::string> stab_read_args(const std::filesystem::path& input,
                                        const media::MediaInfo& info, AnalysisSize size,
                                        double rate, double start, double length);

// The run, in the job its command opened; `project` is the checked project folder. Blocks.
core::Result<StabilizeResult> stabilize_source(const std::filesystem::path& project,
                                               std::string_view hash, std::string_view mode,
                                               const core::JobContext& job);

}  // namespace zorvik::render
