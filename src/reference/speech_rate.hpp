// `reference_speech_rate`: how fast a reference clip's speaker talks, in transcribed words per
// minute. The clip is imported into a scratch project folder of the run's own inside
// `reference-scratch` (named by the job's identifier, so overlapping runs never touch each
// other's files), transcribed with the system's transcription (the local engine whenever it is
// ready), counted, and the folder removed again, however the run ends.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"
#include "files/transcript.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::reference {

// Reached once a run has imported its clip, before the transcription: where a test holds runs
// so that they overlap.
inline constexpr std::string_view kSpeechRateImportedPoint = "reference-speech-rate-imported";

struct SpeechRate {
  std::uint64_t words = 0;
  double speech_sec = 0;
  double words_per_min = 0;
  std::string engine;
  // words, speechSec, wordsPerMin, engine
  static const core::record::Table& fields();
};

// Over the entries of type "word" only: their count, the span from the first one's start to
// the last one's end, the rate over that span, and the transcript's model.
SpeechRate speech_rate_of(const files::Transcript& transcript);

// `path_text` is the call's `path`, checked by `reference_local_path`. Failures: the data folder
// (`internal`), the scratch folder (`io` "สร้างโฟลเดอร์ชั่วคราว…"), and the speech-to-text
// folders', the import's and the transcription's own, passed on unchanged.
core::Result<SpeechRate> reference_speech_rate(std::string_view path_text,
                                               const core::JobContext& job);

}  // namespace zorvik::reference
