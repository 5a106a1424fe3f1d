// `media_stabilize`: measures the camera shake of one imported video source and stores its
// per-frame correction as `stab.json` in the source's folder, which the render reads when a list
// asks for stabilisation. Mode "on" analyses the whole clip and always applies; "auto" samples
// three short windows first and analyses in full only a clip that shakes.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <string_view>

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

// The run, in the job its command opened; `project` is the checked project folder. Blocks.
core::Result<StabilizeResult> stabilize_source(const std::filesystem::path& project,
                                               std::string_view hash, std::string_view mode,
                                               const core::JobContext& job);

}  // namespace zorvik::render
