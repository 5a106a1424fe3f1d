/*
 * Resolves the speech-to-text paths once in open, then sends each source through transcribe_source
 * with them, asking for the local engine when it is ready.
 */
#include "stt/measure_transcript.hpp"

#include "stt/status.hpp"
#include "stt/transcribe_job.hpp"

#include <optional>
#include <utility>

namespace zorvik::stt {

core::Result<MeasureTranscriber> MeasureTranscriber::open() {
  auto paths = stt_paths();
  if (!paths) {
    return std::unexpected(std::move(paths.error()));
  }
  return MeasureTranscriber(std::move(*paths));
}

core::Result<files::Transcript> MeasureTranscriber::transcribe(const std::filesystem::path& folder,
                                                               const std::string& hash,
                                                               const core::JobContext& job) const {
  // Read again at every call, so a change in readiness between two sources counts for the second.
  // When it is false, the request names no engine.
  const bool local_ready = build_stt_status(paths_, false).whisper_ready;
  const TranscribeRequest request{
      .project_folder = folder,
      .hash = hash,
      .engine = local_ready ? std::optional<std::string>("whisper") : std::nullopt,
      .paths = paths_};
  return transcribe_source(request, job);
}

}  // namespace zorvik::stt
