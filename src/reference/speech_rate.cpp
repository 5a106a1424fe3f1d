#include "reference/speech_rate.hpp"

#include "core/folder_walk.hpp"
#include "core/temp_folder.hpp"
#include "core/test_point.hpp"
#include "media/source_import.hpp"
#include "reference/clip_folders.hpp"
#include "reference/measure.hpp"
#include "reference/reference_texts.hpp"
#include "storage/data_dir.hpp"
#include "stt/measure_transcript.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace zorvik::reference {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSpokenWord = "word";

// The scratch projects of the runs in progress, by name. One process serves a data folder, so
// any other folder in `reference-scratch` was left by a run that died with its process. Folders
// are made, swept and removed under the lock, so a run never removes `reference-scratch` while
// another is making its folder there.
struct ScratchRuns {
  std::mutex mutex;
  std::set<std::string, std::less<>> running;
};

ScratchRuns& scratch_runs() {
  static ScratchRuns runs;
  return runs;
}

// The run's claim on its scratch project (a `core::TempFolder`): the folder is removed when the
// run ends, and `reference-scratch` with it once no other run holds a folder there.
class ScratchClaim {
 public:
  static core::Result<std::unique_ptr<ScratchClaim>> open(const fs::path& scratch,
                                                          const std::string& name) {
    ScratchRuns& runs = scratch_runs();
    const std::lock_guard lock(runs.mutex);
    std::error_code ignored;
    for (fs::directory_iterator it(scratch, ignored), end; !ignored && it != end;
         it.increment(ignored)) {
      if (!runs.running.contains(it->path().filename().string())) {
        (void)core::remove_tree_at(AT_FDCWD, it->path());
      }
    }
    const fs::path folder = scratch / name;
    if (const std::error_code made = storage::create_folder_all(folder); made) {
      (void)::rmdir(scratch.c_str());
      return std::unexpected(core::app_error_io(texts::kMakeTempFolder, made));
    }
    runs.running.insert(name);
    return std::unique_ptr<ScratchClaim>(
        new ScratchClaim(scratch, name, core::TempFolder::adopt(folder)));
  }
  ScratchClaim(const ScratchClaim&) = delete;
  ScratchClaim& operator=(const ScratchClaim&) = delete;
  ~ScratchClaim() {
    ScratchRuns& runs = scratch_runs();
    const std::lock_guard lock(runs.mutex);
    (void)folder_.remove();  // under the lock, before the shared parent may go
    (void)::rmdir(scratch_.c_str());
    runs.running.erase(name_);
  }
  const fs::path& folder() const { return folder_.path(); }

 private:
  ScratchClaim(fs::path scratch, std::string name, core::TempFolder folder)
      : scratch_(std::move(scratch)), name_(std::move(name)), folder_(std::move(folder)) {}
  fs::path scratch_;
  std::string name_;
  core::TempFolder folder_;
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
  auto transcriber = stt::MeasureTranscriber::open();
  if (!transcriber) {
    return std::unexpected(std::move(transcriber.error()));
  }
  auto data = reference_data_folder();
  if (!data) {
    return std::unexpected(std::move(data.error()));
  }
  // The job's identifier is registered: a plain name that no running job shares.
  auto run = ScratchClaim::open(*data / kReferenceScratchFolder, job.job_id());
  if (!run) {
    return std::unexpected(std::move(run.error()));
  }
  const fs::path folder = (*run)->folder();
  auto source = media::import_source(folder, std::string(path_text), job, {.base = 0, .span = 20});
  if (!source) {
    return std::unexpected(std::move(source.error()));
  }
  core::test_point(kSpeechRateImportedPoint);
  auto transcript = transcriber->transcribe(folder, source->hash, job);
  if (!transcript) {
    return std::unexpected(std::move(transcript.error()));
  }
  return speech_rate_of(*transcript);
}

}  // namespace zorvik::reference
