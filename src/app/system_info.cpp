#include "app/system_info.hpp"

#include "platform/gpu.hpp"
#include "storage/data_dir.hpp"
#include "storage/path_text.hpp"

namespace zorvik::app {

storage::TextResult<SystemInfo> collect_system_info() {
  auto root = storage::projects_root();
  if (!root)
    return std::unexpected(std::move(root.error()));
  SystemInfo info;
  info.projects_dir = storage::path_text(*root);
  info.gpus = platform::gpu_names();
  info.whisper_gpu = platform::gpu_probe_cached().cuda_driver;
  return info;
}

nlohmann::ordered_json system_info_json(const SystemInfo& info) {
  nlohmann::ordered_json reply;
  reply["projectsDir"] = info.projects_dir;
  reply["gpus"] = info.gpus;
  reply["matteGpu"] = info.matte_gpu;
  reply["whisperGpu"] = info.whisper_gpu;
  return reply;
}

std::string app_version_text() {
  return ZORVIK_VERSION;
}

}  // namespace zorvik::app
