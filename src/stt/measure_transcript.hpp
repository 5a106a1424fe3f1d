// A clip transcribed for a measurement (the reference clip's speaking rate): the engine chosen as
// the speech settings and the local model's readiness choose it, the transcript kept nowhere but
// the caller's folder.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "files/transcript.hpp"
#include "stt/settings.hpp"

#include <filesystem>
#include <string>
#include <utility>

namespace zorvik::stt {

class MeasureTranscriber {
 public:
  // The speech engines' folders; fails as `stt_paths` does.
  static core::Result<MeasureTranscriber> open();

  // The source `hash` imported into `folder`, transcribed in the job by the local Whisper when it
  // is ready, else by the engine the settings choose.
  core::Result<files::Transcript> transcribe(const std::filesystem::path& folder,
                                             const std::string& hash,
                                             const core::JobContext& job) const;

 private:
  explicit MeasureTranscriber(SttPaths paths) : paths_(std::move(paths)) {}
  SttPaths paths_;
};

}  // namespace zorvik::stt
