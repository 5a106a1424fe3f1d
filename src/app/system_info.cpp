/*
 * Gathers the installation facts and names their JSON keys. The projects root is resolved first,
 * and its failure is the only one reported, before any GPU probe runs.
 */
#include "app/system_info.hpp"

#include "platform/gpu.hpp"
#include "storage/data_dir.hpp"
#include "storage/path_text.hpp"

namespace zorvik::app {

storage::TextResult<SystemInfo> collect_system_info() {
  auto root = storage::projects_root();
  if (!root)
    return std::unexpected(std::move(root.error()));
  // `matte_gpu` is not set below: it keeps the default from its declaration.
  SystemInfo info;
  info.projects_dir = storage::path_text(*root);
  info.gpus = platform::gpu_names();
  // Reports that the CUDA driver was found, not that a GPU run was tried.
  info.whisper_gpu = platform::gpu_probe_cached().cuda_driver;
  return info;
}

const core::record::Table& SystemInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&SystemInfo::projects_dir>("projectsDir"),
      record::written<&SystemInfo::gpus>("gpus"),
      record::written<&SystemInfo::matte_gpu>("matteGpu"),
      record::written<&SystemInfo::whisper_gpu>("whisperGpu"),
  };
  static constexpr record::Table kTable{"SystemInfo", kFields};
  return kTable;
}

std::string app_version_text() {
  return ZORVIK_VERSION;
}

}  // namespace zorvik::app
