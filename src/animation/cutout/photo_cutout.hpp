// A person cut out of a photo as a transparent head-and-shoulders PNG for the channel's
// animations: the photo copied into the brand kit, decoded, passed through the matting model on
// the CPU (fetched on first use), trimmed and written beside the copy. A failure of the cut-out
// itself comes back inside the reply, with the copy's path, so the caller keeps the photo.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::animation {

struct CutoutReply {
  std::string path;                        // the photo's copy in the brand kit
  std::optional<std::string> cutout_path;  // null when the cut-out failed
  std::optional<std::string> error;        // the failure's message, null on success
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  static const core::record::Table& fields();
};

// What the checks before the job settle.
struct CutoutPlan {
  std::filesystem::path data;    // the app data folder
  std::filesystem::path photo;   // the copy in the brand kit
  std::filesystem::path cutout;  // the PNG to write beside it
};

// The request stage: the data folder, the copy into the channel's brand kit, the photo kinds.
core::Result<CutoutPlan> plan_photo_cutout(std::string_view channel_id, std::string_view src);

// The job stage. Only cancellation fails it; every other failure is folded into the reply.
core::Result<CutoutReply> run_photo_cutout(const CutoutPlan& plan, const core::JobContext& job);

// The model's downsample ratio for a picture whose longer side is `longer`.
float cutout_downsample_ratio(std::uint32_t longer);

}  // namespace zorvik::animation
