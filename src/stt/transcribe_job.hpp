// The transcription job: which engine serves the request, the local plan, and the cloud run
// (cache, chunks cut at silences, FLAC encodes, uploads, the merged transcript), with the local
// engine taking over when an automatically chosen cloud run cannot reach the service.
#pragma once

#include "stt/local_run.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::stt {

struct TranscribeRequest {
  std::filesystem::path project_folder{};
  std::string hash{};
  std::optional<std::string> language{};
  bool force = false;
  std::optional<std::string> engine{};
  std::optional<std::string> prompt{};
  SttPaths paths{};
};

core::Result<Transcript> transcribe_source(const TranscribeRequest& request,
                                           const core::JobContext& job);

// Cut points in seconds, first 0 and last `duration`: 30-minute chunks ending in the middle of a
// silence within two minutes of the aim when there is one.
std::vector<double> plan_cloud_chunks(double duration, const std::vector<SilenceSpan>& silences);

// Physical cores, at most 12, at least 1.
unsigned local_thread_count();

}  // namespace zorvik::stt
