// The one picture the speech-to-text settings screen draws from: chosen and effective engine,
// key, models, packs, GPU, engine location, threads, free space and the last local run.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"
#include "stt/catalogue.hpp"
#include "stt/local_run.hpp"
#include "stt/settings.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::stt {

struct ModelStatus {
  std::string id, name, note;
  std::uint64_t size_mb = 0;
  bool installed = false, recommended = false, downloading = false;
  std::uint64_t partial_mb = 0;
  // id, name, note, sizeMb, installed, recommended, downloading, partialMb
  static const core::record::Table& fields();
};

struct PackStatus {
  std::string id, name, note;
  std::uint64_t size_mb = 0, installed_size_mb = 0;
  bool installed = false, gpu = false, downloading = false;
  // id, name, note, sizeMb, installedSizeMb, installed, gpu, downloading
  static const core::record::Table& fields();
};

struct GpuStatus {
  bool available = false;
  std::optional<std::string> kind, name;
  bool enabled = false, active = false, needs_pack = false;
  // available, kind, name, enabled, active, needsPack; none as null
  static const core::record::Table& fields();
};

struct SttStatus {
  std::string engine;
  std::optional<std::string> effective;
  bool has_elevenlabs_key = false;
  std::optional<std::string> selected_model;
  std::optional<std::string> model;
  std::vector<ModelStatus> models;
  std::vector<PackStatus> packs;
  GpuStatus gpu;
  bool binary_ok = false;
  std::optional<std::string> binary_source;
  std::string whisper_cpp;
  bool whisper_ready = false;
  unsigned threads = 1;
  std::string models_dir;
  std::optional<std::uint64_t> free_mb;
  std::optional<RunStats> last_run;
  // The members in this order, in camel case; none as null.
  static const core::record::Table& fields();
};

// Decimal megabytes, halves up.
std::uint64_t to_mb(std::uint64_t bytes);

SttStatus build_stt_status(const SttPaths& paths, bool key_present,
                           const GpuProbeFn& probe = gpu_facts);

// The key read and the status built on one blocking worker thread; `internal`
// "อ่านสถานะตัวถอดเสียงไม่ได้" when the worker cannot finish.
core::Result<SttStatus> stt_status_reply(const SttPaths& paths);

}  // namespace zorvik::stt
