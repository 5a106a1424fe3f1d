// `screenrec_record` in two halves around its job: what can be checked without a browser (the
// address, the real-mode confirmation, the script, the channel's profile, the login browser, a
// browser to use), then, with the job registered, the recording itself: its own folder below the
// project's "screenrec" folder, a hidden paced page session on the channel's profile, the run,
// the browser closed. A failed or cancelled recording leaves no folder behind; a finished one
// keeps `recording.mp4`, `poster.jpg`, `timeline.json` and `steps.json`.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "screenrec/recording.hpp"
#include "screenrec/script.hpp"
#include "screenrec/url_guard.hpp"
#include "web/browser.hpp"

#include <cstdint>
#include <filesystem>
#include <string>

namespace zorvik::screenrec {

struct PreparedRecording {
  std::filesystem::path project;  // as `require_project_dir` answered it
  RecordParams params;
  GuardedUrl start;
  std::filesystem::path profile_dir;
  web::BrowserInfo browser;
};

// The checks before the job, in order; none of them leaves anything behind.
core::Result<PreparedRecording> prepare_recording(const std::filesystem::path& project,
                                                  RecordParams params);

// A new recording job's identifier, for a call that names none: "screenrec-<hex nanoseconds>".
std::string new_recording_job_id();

// The recording, with the job registered.
core::Result<RecordResult> record_prepared(const PreparedRecording& prepared,
                                           const core::JobContext& job);

// 10 below 10 (0 included), 60 above 60.
std::uint32_t clamp_fps(std::uint32_t fps);

}  // namespace zorvik::screenrec
