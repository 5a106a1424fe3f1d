// The local run: one source's speech audio through the whisper.cpp command-line engine, first on
// the located engine and then on its CPU fallback, the output turned into words, their edges
// pulled out of silences, the transcript saved and the run's figures kept in `last-run.json`.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"
#include "stt/catalogue.hpp"
#include "stt/settings.hpp"
#include "stt/silences.hpp"
#include "stt/transcript.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::stt {

struct LocalPlan {
  WhisperLocation location;
  std::filesystem::path model_path;
  std::optional<std::string> prompt;  // after normalize_prompt
  ModelSpec model;
  unsigned threads = 1;
  bool use_gpu = true;
  bool no_prompt_argument = true;
  std::filesystem::path stt_folder;  // where the run's figures are kept ("last-run.json")
};

// Absent: "th"; else trimmed and ASCII lower-cased, with "" and "auto" giving none.
std::optional<std::string> normalize_language(const std::optional<std::string>& language);

struct WhisperRun {
  std::filesystem::path engine;
  std::string source;
  std::optional<std::string> backend;
  std::filesystem::path model;
  std::filesystem::path audio;
  std::filesystem::path output_base;  // the engine writes <output_base>.json
  std::optional<std::string> dtw_preset;
  std::optional<std::string> language;
  std::optional<std::string> prompt;
  unsigned threads = 1;
  bool no_gpu = false;
};

struct WhisperOutput {
  std::string json_bytes;
  std::optional<std::string> backend;
  double wall_secs = 0;
};

// The engine's command line for one run, in the engine's order.
std::vector<std::string> whisper_arguments(const WhisperRun& run);

// One engine attempt: `whisper_missing`, `cancelled`, `model_corrupt`, `out_of_memory`,
// `whisper_failed`.
core::Result<WhisperOutput> run_whisper_cli(const WhisperRun& run, const core::JobContext& job);

// Word edges that run into a silence, or begin inside one, move to its edge.
void trim_words_at_silences(std::vector<Word>& words, const std::vector<SilenceSpan>& silences);

struct RunStats {
  std::string model;
  double audio_secs = 0;
  double wall_secs = 0;
  double speed = 0;
  std::optional<std::string> backend;
  unsigned threads = 0;
  std::string engine_source;

  bool operator==(const RunStats&) const = default;
  // model, audioSecs, wallSecs, speed, backend (null when none), threads, engineSource: every
  // key is written, and read back only when all are there.
  static const core::record::Table& fields();
};

// `last-run.json` of the speech-to-text folder, or none when missing or malformed.
std::optional<RunStats> read_run_stats(const std::filesystem::path& stt_folder);

// The model file checked against its install-time digest once per process (and the pinned
// digest when no record of the install exists): `model_corrupt` when it differs, `cancelled`
// when `cancel` stops the hashing.
core::Status verify_model_file(const std::filesystem::path& model_path, const ModelSpec& model,
                               const core::CancelFlag& cancel);
// Records the verified digest beside the model, so later runs need not hash it again.
void write_model_marker(const std::filesystem::path& model_path, std::string_view sha256);

// The engine files of an installed pack against the digests recorded at its install, once per
// process; engines found elsewhere are the user's and are not checked.
core::Status verify_engine(const WhisperLocation& location);
// Records the digest of every file in a freshly installed pack folder.
core::Status write_engine_marker(const std::filesystem::path& pack_folder);

core::AppError model_corrupt_error(std::string detail);
core::AppError whisper_missing_error(std::string detail);
core::AppError no_model_error();

// The whole local run.
core::Result<Transcript> transcribe_local(const LocalPlan& plan,
                                          const std::filesystem::path& project_folder,
                                          std::string_view hash,
                                          const std::optional<std::string>& language, bool force,
                                          const core::JobContext& job);

}  // namespace zorvik::stt
