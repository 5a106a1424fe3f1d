/*
 * Builds a snapshot of the speech-to-text setup and describes its JSON form. build_stt_status
 * gathers the settings, the engine's location, the GPU facts and the model to use, derives
 * readiness and the effective engine from them, then fills the model and pack lists.
 * stt_status_reply runs that on a blocking worker and waits, so the calling thread is held until
 * the worker has answered. The fields() tables tie the members to their JSON keys. No status is
 * kept here between calls.
 */
#include "stt/status.hpp"

#include "core/runtime.hpp"
#include "storage/paths.hpp"
#include "stt/download_set.hpp"
#include "stt/model_downloads.hpp"
#include "stt/transcribe_job.hpp"

#include <future>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

}  // namespace

// Adding half a megabyte before the truncating division does the rounding: 1'499'999 bytes become
// 1'999'999 / 1'000'000 = 1, while 1'500'000 bytes give 2. Anything under 500'000 bytes is 0.
std::uint64_t to_mb(std::uint64_t bytes) {
  return (bytes + 500'000) / 1'000'000;
}

// Has no error result: a part that cannot be found leaves its optional empty or its flag false.
// `probe` is handed to the engine lookup and also called here, so a substitute reaches both.
SttStatus build_stt_status(const SttPaths& paths, bool key_present, const GpuProbeFn& probe) {
  const SttSettings settings = read_stt_settings(paths.settings_file);
  const auto location = locate_whisper_cli(paths, settings.use_gpu, probe);
  const GpuFacts gpu = probe();
  const auto model = effective_model(paths.stt_folder, settings.model);
  SttStatus out;
  out.engine = std::string(engine_name(settings.engine));
  // Needs the engine and a model together, and must be set before the effective engine is
  // resolved, which takes it as input.
  out.whisper_ready = location.has_value() && model.has_value();
  // When no engine can serve, the error is dropped and `effective` stays empty, which the JSON
  // shows as null.
  if (const auto effective =
          resolve_effective_engine(settings.engine, key_present, out.whisper_ready)) {
    out.effective = std::string(engine_name(*effective));
  }
  out.has_elevenlabs_key = key_present;
  // The stored choice goes out unchanged, even when effective_model found nothing and `model`
  // stays empty.
  out.selected_model = settings.model;
  if (model) {
    out.model = model->id;
  }
  out.gpu.available = gpu.available;
  out.gpu.kind = gpu.kind;
  out.gpu.name = gpu.name;
  out.gpu.enabled = settings.use_gpu;
  // True only when the located engine's backend equals the GPU's kind, with the switch on and a
  // GPU present. The optionals are tested before the comparison reads them, so keep this order.
  out.gpu.active = settings.use_gpu && gpu.available && location && location->backend && gpu.kind &&
                   *location->backend == *gpu.kind;
  // Independent of the use_gpu switch: a GPU without the pack is reported even while GPU use is
  // off.
  out.gpu.needs_pack = gpu.available && !engine_pack_installed(paths.stt_folder, kCudaPackTag);
  for (const auto& spec : catalogue().models) {
    const bool installed = model_installed(paths.stt_folder, spec);
    // A retired model is listed only as long as it is installed.
    if (spec.retired && !installed) {
      continue;
    }
    out.models.push_back(
        {.id = spec.id,
         .name = spec.name,
         .note = spec.note,
         .size_mb = to_mb(spec.size_bytes),
         .installed = installed,
         .recommended = spec.recommended,
         .downloading = is_downloading(spec.id),
         .partial_mb = to_mb(partial_download_bytes(model_file_path(paths.stt_folder, spec)))});
  }
  // Packs are listed whether installed or not. Installation is looked up by build tag, a running
  // download by id.
  for (const auto& pack : engine_packs()) {
    out.packs.push_back({.id = pack.id,
                         .name = pack.name,
                         .note = pack.note,
                         .size_mb = to_mb(pack.size_bytes),
                         .installed_size_mb = to_mb(pack.installed_size_bytes),
                         .installed = engine_pack_installed(paths.stt_folder, pack.build_tag),
                         .gpu = pack.gpu,
                         .downloading = is_downloading(pack.id)});
  }
  // Can be true while whisper_ready is false: the engine is there but no model is.
  out.binary_ok = location.has_value();
  if (location) {
    out.binary_source = location->source;
  }
  // This value stays when no engine is located or the located one yields no version.
  out.whisper_cpp = std::string(kEngineVersion);
  if (location) {
    // The engine that would run tells its own version; the packs' one is only what they install.
    if (auto version = engine_version(location->path)) {
      out.whisper_cpp = std::move(*version);
    }
  }
  out.threads = local_thread_count();
  const fs::path models = models_folder(paths.stt_folder);
  out.models_dir = models.string();
  // Unknown free space leaves free_mb empty instead of 0, which would read as a full disk.
  if (const auto free = storage::disk_free_bytes(models); free.known) {
    out.free_mb = to_mb(free.bytes);
  }
  out.last_run = read_run_stats(paths.stt_folder);
  return out;
}

// The table is a function-local static, so the returned reference stays valid after the call.
// Renaming a member leaves the JSON as it is; changing a quoted key changes it for its readers.
const core::record::Table& ModelStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ModelStatus::id>("id"),
      record::written<&ModelStatus::name>("name"),
      record::written<&ModelStatus::note>("note"),
      record::written<&ModelStatus::size_mb>("sizeMb"),
      record::written<&ModelStatus::installed>("installed"),
      record::written<&ModelStatus::recommended>("recommended"),
      record::written<&ModelStatus::downloading>("downloading"),
      record::written<&ModelStatus::partial_mb>("partialMb"),
  };
  static constexpr record::Table kTable{"SttModelStatus", kFields};
  return kTable;
}

const core::record::Table& PackStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PackStatus::id>("id"),
      record::written<&PackStatus::name>("name"),
      record::written<&PackStatus::note>("note"),
      record::written<&PackStatus::size_mb>("sizeMb"),
      record::written<&PackStatus::installed_size_mb>("installedSizeMb"),
      record::written<&PackStatus::installed>("installed"),
      record::written<&PackStatus::gpu>("gpu"),
      record::written<&PackStatus::downloading>("downloading"),
  };
  static constexpr record::Table kTable{"SttPackStatus", kFields};
  return kTable;
}

const core::record::Table& GpuStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&GpuStatus::available>("available"),
      record::written<&GpuStatus::kind>("kind"),
      record::written<&GpuStatus::name>("name"),
      record::written<&GpuStatus::enabled>("enabled"),
      record::written<&GpuStatus::active>("active"),
      record::written<&GpuStatus::needs_pack>("needsPack"),
  };
  static constexpr record::Table kTable{"SttGpuStatus", kFields};
  return kTable;
}

const core::record::Table& SttStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SttStatus::engine>("engine"),
      record::written<&SttStatus::effective>("effective"),
      record::written<&SttStatus::has_elevenlabs_key>("hasElevenlabsKey"),
      record::written<&SttStatus::selected_model>("selectedModel"),
      record::written<&SttStatus::model>("model"),
      record::written<&SttStatus::models>("models"),
      record::written<&SttStatus::packs>("packs"),
      record::written<&SttStatus::gpu>("gpu"),
      record::written<&SttStatus::binary_ok>("binaryOk"),
      record::written<&SttStatus::binary_source>("binarySource"),
      record::written<&SttStatus::whisper_cpp>("whisperCpp"),
      record::written<&SttStatus::whisper_ready>("whisperReady"),
      record::written<&SttStatus::threads>("threads"),
      record::written<&SttStatus::models_dir>("modelsDir"),
      record::written<&SttStatus::free_mb>("freeMb"),
      record::written<&SttStatus::last_run>("lastRun"),
  };
  static constexpr record::Table kTable{"SttStatus", kFields};
  return kTable;
}

core::Result<SttStatus> stt_status_reply(const SttPaths& paths) {
  // Held by shared pointer, so the promise lives until both the task and this function have let go
  // of it.
  auto promise = std::make_shared<std::promise<SttStatus>>();
  auto future = promise->get_future();
  core::Runtime::instance().spawn_blocking([promise, paths] {
    try {
      // A key that cannot be read counts as absent and does not fail the status.
      const bool key_present = read_elevenlabs_key().has_value();
      promise->set_value(build_stt_status(paths, key_present));
    } catch (...) {
      // Carries a failure over to the waiting thread, where future.get() throws it again; without
      // it the wait would never end.
      promise->set_exception(std::current_exception());
    }
  });
  try {
    return future.get();
  } catch (const std::exception& failure) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("internal", "อ่านสถานะตัวถอดเสียงไม่ได้"), failure.what()));
  }
}

}  // namespace zorvik::stt
