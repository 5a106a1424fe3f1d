// One recording run: a prepared page session and a script in, a finished screen recording out.
// The device frame is drawn once, ffmpeg encodes the screencast while the steps play (each held
// for its narration), and `timeline.json`, `steps.json` and `poster.jpg` are written beside
// `recording.mp4`. No sound is recorded: narration only sets how long a step stays on screen.
// The run watches the job's cancel flag; whatever way it ends, the screencast is stopped and the
// encoder ended before it returns.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "screenrec/layout.hpp"
#include "screenrec/script.hpp"
#include "screenrec/timeline.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct PageSession;

struct RecordingPlan {
  std::shared_ptr<const PageSession> session = {};
  std::string url = {};   // the start address in its normal form (written to the timeline)
  std::string host = {};  // shown in the frame card's address bar
  RecordMode mode = RecordMode::rehearsal;
  std::vector<Step> steps = {};
  std::filesystem::path folder = {};
  std::filesystem::path video_path = {};  // "recording.mp4" in the folder
  std::filesystem::path card_path = {};   // "card.png" in the folder
  std::string bg_from = {};
  std::string bg_to = {};
  RecordLayout layout = {};
  std::uint32_t fps = 30;
  core::JobContext job;
};

struct RecordResult {
  std::filesystem::path video;
  std::filesystem::path timeline_path;
  std::filesystem::path poster;
  double duration = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  RecordingTimeline timeline;
  static const core::record::Table& fields();
};

core::Result<RecordResult> run_recording(const RecordingPlan& plan);

// The encoder's arguments: JPEG frames on standard input and the card looped as a still, the
// page scaled into the screen rectangle on a dark canvas and the card laid over it, H.264.
std::vector<std::string> build_encoder_args(const RecordLayout& layout, std::uint32_t fps,
                                            const std::filesystem::path& card,
                                            const std::filesystem::path& video);

// The poster's moment: the middle of the first step, at most 0.05 s before the end; 0 without
// steps.
double poster_time(const RecordingTimeline& timeline);

// Waits `duration`; `cancelled` when the flag is set first.
core::Status sleep_or_cancel(std::chrono::milliseconds duration, const core::CancelFlag& cancel);

}  // namespace zorvik::screenrec
