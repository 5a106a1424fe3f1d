// An inference session on a matting model: the engine's options for DirectML or the CPU, the
// engine's log collected while the session is built, and the count of graph nodes the engine
// placed on the GPU and on the CPU. The environment is the process's one engine environment,
// made by the first build and kept until the process ends.
#pragma once

#include "matte/onnx_api.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::matte {

// The device a session is built for.
enum class DeviceMode : std::uint8_t {
  automatic = 0,  // DirectML, and the CPU when that fails (a line on standard error says so)
  gpu = 1,        // DirectML only
  cpu = 2,        // the CPU provider only
};

struct NodePlacement {
  std::uint32_t gpu_nodes = 0;
  std::uint32_t cpu_nodes = 0;
  bool operator==(const NodePlacement&) const = default;
};

// The lines the engine logs while a session is built that tell where nodes went. Filled by the
// engine's log callback from any thread; read by the build only.
struct LogCollector {
  std::mutex mutex;
  std::vector<std::string> lines;  // guarded by `mutex`
};

// An opened model. Members go in reverse order, so the collector the engine's callback writes to
// outlives the session.
struct MatteSession {
  std::shared_ptr<LogCollector> log;
  onnx::Owned<onnx::Session> session;
  std::string provider;  // "directml" or "cpu"
  // The reusable input image tensor of the recurrent step; empty after the build.
  onnx::Owned<onnx::Value> source_tensor;
  std::optional<NodePlacement> placement;  // none when the engine logged no placement line
  bool fp16 = false;                       // the model takes and gives 16-bit floats
  std::vector<std::string> output_names;   // the model's outputs, in its order
};

// Builds a session on `model` (blocking). The failure is a plain text meant as an error's
// detail: in mode `gpu` "directml: " and the engine's message, otherwise the engine's message.
std::expected<std::unique_ptr<MatteSession>, std::string> matte_build_session(
    const std::filesystem::path& model, DeviceMode mode, bool fp16);

// The engine's log level from the ORT_LOG variable's value: "verbose" 0, "info" 1, "warning" 2,
// "fatal" 4, anything else (or unset) 3, the error level.
int engine_log_level(const std::optional<std::string>& value);

// The placement told by the collected lines (" Node(s) placed on [Provider]. Number of nodes:
// N"): CPUExecutionProvider counts as CPU, any other provider as GPU; none when no line counted.
std::optional<NodePlacement> count_placement(const std::vector<std::string>& lines);

// What the engine's log callback does with one message: lines about node placement go to
// `log`; other messages of severity error or fatal (3 and above) to standard error.
void collect_engine_log(LogCollector& log, int severity, std::string_view message);

}  // namespace zorvik::matte
