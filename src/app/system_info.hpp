// What the front end learns about the installation: where projects live, the graphics
// adapters, which features run on a GPU, and the application's version.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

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

  // projectsDir, gpus, matteGpu, whisperGpu.
  static const core::record::Table& fields();
};

// Resolves the projects root and runs the adapter and GPU probes (the first call of a process
// may wait for child programs). Fails with the projects root's error text.
storage::TextResult<SystemInfo> collect_system_info();

// The application's version in semantic-version form, "0.1.45" for this release.
std::string app_version_text();

}  // namespace zorvik::app
