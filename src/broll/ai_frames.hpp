// `broll_ai_frames`: one small JPEG frame (at most 384 pixels wide) per candidate hit for the
// front end's AI check, made from the hit's thumbnail in the project's broll/preview folder and
// kept in broll/ai-check. Candidates run side by side; a candidate that cannot get a frame gets
// null in its place.
#pragma once

#include "broll/stock_records.hpp"
#include "core/app_error.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::broll {

inline constexpr std::size_t kMaxAiFrames = 10;
inline constexpr std::chrono::seconds kAiFrameDeadline{30};

// The frame of one candidate in the checked project, or nothing.
std::optional<std::filesystem::path> make_ai_frame(const std::filesystem::path& project,
                                                   const BrollResult& hit);

// The command: the project checked, at most ten candidates, one entry per candidate in order.
core::Result<std::vector<std::optional<std::string>>> broll_ai_frames(
    std::string_view project_dir, const std::vector<BrollResult>& results);

}  // namespace zorvik::broll
