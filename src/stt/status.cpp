#include "stt/status.hpp"

#include "core/json.hpp"
#include "core/runtime.hpp"
#include "storage/paths.hpp"
#include "stt/download_set.hpp"
#include "stt/model_downloads.hpp"
#include "stt/transcribe_job.hpp"

#include <nlohmann/json.hpp>

#include <future>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

}  // namespace

std::uint64_t to_mb(std::uint64_t bytes) {
  return (bytes + 500'000) / 1'000'000;
}

SttStatus build_stt_status(const SttPaths& paths, bool key_present, const GpuProbeFn& probe) {
  const SttSettings settings = read_stt_settings(paths.settings_file);
  const auto location = locate_whisper_cli(paths, settings.use_gpu, probe);
  const GpuFacts gpu = probe();
  const auto model = effective_model(paths.stt_folder, settings.model);
  SttStatus out;
  out.engine = std::string(engine_name(settings.engine));
  out.whisper_ready = location.has_value() && model.has_value();
  if (const auto effective =
          resolve_effective_engine(settings.engine, key_present, out.whisper_ready)) {
    out.effective = std::string(engine_name(*effective));
  }
  out.has_elevenlabs_key = key_present;
  out.selected_model = settings.model;
  if (model) {
    out.model = model->id;
  }
  out.gpu.available = gpu.available;
  out.gpu.kind = gpu.kind;
  out.gpu.name = gpu.name;
  out.gpu.enabled = settings.use_gpu;
  out.gpu.active = settings.use_gpu && gpu.available && location && location->backend && gpu.kind &&
                   *location->backend == *gpu.kind;
  out.gpu.needs_pack = gpu.available && !engine_pack_installed(paths.stt_folder, kCudaPackTag);
  for (const auto& spec : catalogue().models) {
    const bool installed = model_installed(paths.stt_folder, spec);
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
  out.binary_ok = location.has_value();
  if (location) {
    out.binary_source = location->source;
  }
  out.whisper_cpp = std::string(kEngineVersion);
  out.threads = local_thread_count();
  const fs::path models = models_folder(paths.stt_folder);
  out.models_dir = models.string();
  if (const auto free = storage::disk_free_bytes(models); free.known) {
    out.free_mb = to_mb(free.bytes);
  }
  out.last_run = read_run_stats(paths.stt_folder);
  return out;
}

nlohmann::ordered_json to_json(const SttStatus& status) {
  ordered_json out;
  out["engine"] = status.engine;
  out["effective"] = core::value_or_null(status.effective);
  out["hasElevenlabsKey"] = status.has_elevenlabs_key;
  out["selectedModel"] = core::value_or_null(status.selected_model);
  out["model"] = core::value_or_null(status.model);
  auto models = ordered_json::array();
  for (const auto& model : status.models) {
    ordered_json item;
    item["id"] = model.id;
    item["name"] = model.name;
    item["note"] = model.note;
    item["sizeMb"] = model.size_mb;
    item["installed"] = model.installed;
    item["recommended"] = model.recommended;
    item["downloading"] = model.downloading;
    item["partialMb"] = model.partial_mb;
    models.push_back(std::move(item));
  }
  out["models"] = std::move(models);
  auto packs = ordered_json::array();
  for (const auto& pack : status.packs) {
    ordered_json item;
    item["id"] = pack.id;
    item["name"] = pack.name;
    item["note"] = pack.note;
    item["sizeMb"] = pack.size_mb;
    item["installedSizeMb"] = pack.installed_size_mb;
    item["installed"] = pack.installed;
    item["gpu"] = pack.gpu;
    item["downloading"] = pack.downloading;
    packs.push_back(std::move(item));
  }
  out["packs"] = std::move(packs);
  ordered_json gpu;
  gpu["available"] = status.gpu.available;
  gpu["kind"] = core::value_or_null(status.gpu.kind);
  gpu["name"] = core::value_or_null(status.gpu.name);
  gpu["enabled"] = status.gpu.enabled;
  gpu["active"] = status.gpu.active;
  gpu["needsPack"] = status.gpu.needs_pack;
  out["gpu"] = std::move(gpu);
  out["binaryOk"] = status.binary_ok;
  out["binarySource"] = core::value_or_null(status.binary_source);
  out["whisperCpp"] = status.whisper_cpp;
  out["whisperReady"] = status.whisper_ready;
  out["threads"] = status.threads;
  out["modelsDir"] = status.models_dir;
  out["freeMb"] = status.free_mb ? ordered_json(*status.free_mb) : ordered_json(nullptr);
  out["lastRun"] = status.last_run ? to_json(*status.last_run) : ordered_json(nullptr);
  return out;
}

core::Result<SttStatus> stt_status_reply(const SttPaths& paths) {
  auto promise = std::make_shared<std::promise<SttStatus>>();
  auto future = promise->get_future();
  core::Runtime::instance().spawn_blocking([promise, paths] {
    try {
      const bool key_present = read_elevenlabs_key().has_value();
      promise->set_value(build_stt_status(paths, key_present));
    } catch (...) {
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
