// What the front end learns about the installation: where projects live, the graphics
// adapters, which features run on a GPU, and the application's version.
#pragma once

#include "storage/text_result.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zorvik::app {

// The execution path of background matting on this platform: ONNX Runtime's CPU provider.
inline constexpr char kMatteGpu[] = "cpu";

struct SystemInfo {
  std::string projects_dir;  // the projects root as text (invalid bytes become U+FFFD)
  std::vector<std::string> gpus;
  std::string matte_gpu = kMatteGpu;
  bool whisper_gpu = false;  // NVIDIA's CUDA driver library is installed
};

// Resolves the projects root and runs the adapter and GPU probes (the first call of a process
// may wait for child programs). Fails with the projects root's error text.
storage::TextResult<SystemInfo> collect_system_info();

// {"projectsDir","gpus","matteGpu","whisperGpu"} in that order.
nlohmann::ordered_json system_info_json(const SystemInfo& info);

// The application's version in semantic-version form, "0.1.45" for this release.
std::string app_version_text();

}  // namespace zorvik::app
