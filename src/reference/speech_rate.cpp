#include "reference/speech_rate.hpp"

#include "core/folder_walk.hpp"
#include "core/test_point.hpp"
#include "media/source_import.hpp"
#include "reference/clip_folders.hpp"
#include "reference/measure.hpp"
#include "reference/reference_texts.hpp"
#include "storage/data_dir.hpp"
#include "stt/settings.hpp"
#include "stt/status.hpp"
#include "stt/transcribe_job.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace zorvik::reference {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSpokenWord = "word";

// The run's scratch folder: removed when the run ends, and `reference-scratch` with it once no
// other run holds a folder there.
class ScratchRun {
 public:
  ScratchRun(fs::path scratch, fs::path run) : scratch_(std::move(scratch)), run_(std::move(run)) {}
  ScratchRun(const ScratchRun&) = delete;
  ScratchRun& operator=(const ScratchRun&) = delete;
  ~ScratchRun() {
    (void)core::remove_tree_at(AT_FDCWD, run_);
    (void)::rmdir(scratch_.c_str());
  }
  const fs::path& folder() const { return run_; }

 private:
  fs::path scratch_;
  fs::path run_;
};

}  // namespace

const core::record::Table& SpeechRate::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SpeechRate::words>("words"),
      record::written<&SpeechRate::speech_sec>("speechSec"),
      record::written<&SpeechRate::words_per_min>("wordsPerMin"),
      record::written<&SpeechRate::engine>("engine"),
  };
  static constexpr record::Table kTable{"SpeechRate", kFields};
  return kTable;
}

SpeechRate speech_rate_of(const files::Transcript& transcript) {
  SpeechRate rate{.engine = transcript.model};
  const files::Word* first = nullptr;
  const files::Word* last = nullptr;
  for (const files::Word& word : transcript.words) {
    if (word.type != kSpokenWord) {
      continue;
    }
    ++rate.words;
    if (first == nullptr) {
      first = &word;
    }
    last = &word;
  }
  if (first != nullptr) {
    const double span = std::max(0.0, last->end - first->start);
    rate.speech_sec = round2(span);
    if (span > 0) {
      rate.words_per_min = round2(static_cast<double>(rate.words) / (span / 60.0));
    }
  }
  return rate;
}

core::Result<SpeechRate> reference_speech_rate(std::string_view path_text,
                                               const core::JobContext& job) {
  auto paths = stt::stt_paths();
  if (!paths) {
    return std::unexpected(std::move(paths.error()));
  }
  auto data = reference_data_folder();
  if (!data) {
    return std::unexpected(std::move(data.error()));
  }
  const fs::path scratch = *data / kReferenceScratchFolder;
  // The job's identifier is registered, so it is a plain name that no running job shares; a
  // folder of that name can only be left from a run that died.
  const fs::path folder = scratch / job.job_id();
  (void)core::remove_tree_at(AT_FDCWD, folder);
  if (const std::error_code made = storage::create_folder_all(folder); made) {
    (void)::rmdir(scratch.c_str());
    return std::unexpected(core::app_error_io(texts::kMakeTempFolder, made));
  }
  const ScratchRun run(scratch, folder);

  auto source =
      media::import_source(run.folder(), std::string(path_text), 0, 20, job.cancel, job.progress);
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  core::test_point(kSpeechRateImportedPoint);
  const bool local_ready = stt::build_stt_status(*paths, false).whisper_ready;
  const stt::TranscribeRequest request{
      .project_folder = run.folder(),
      .hash = source->hash,
      .engine = local_ready ? std::optional<std::string>("whisper") : std::nullopt,
      .paths = *paths};
  auto transcript = stt::transcribe_source(request, job);
  if (!transcript) {
    return std::unexpected(std::move(transcript.error()));
  }
  return speech_rate_of(*transcript);
}

}  // namespace zorvik::reference
