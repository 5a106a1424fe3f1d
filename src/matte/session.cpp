/*
 * Builds an engine session for a matting model and reads from the engine's own log where its graph
 * nodes went. A build fetches the engine's API table, takes the one shared environment, then makes
 * an attempt on DirectML, on the CPU, or on the first and then the second. An attempt sets the
 * options, opens the model, lists its outputs and counts the placement lines that the log callback
 * gathered meanwhile. The callback and the attempts share one collector behind a mutex, and it has
 * to outlive the session because the engine holds a plain pointer to it.
 */
#include "matte/session.hpp"

#include "core/app_error.hpp"
#include "core/log.hpp"
#include "core/try.hpp"
#include "media/decimal_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <utility>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;

// Values the engine's options take.
constexpr int kGraphOptimizeLayout = 3;  // below "all" (99), which reorders layouts badly here
// Used with DirectML only, which supports neither parallel execution nor memory patterns.
constexpr int kExecutionSequential = 0;
constexpr int kPolicyMaxEfficiency = 5;
// The lowest severity, asked for so that the node placement lines reach the callback;
// collect_engine_log then drops the rest of the low-severity messages.
constexpr int kVerbose = 0;
constexpr std::uint32_t kDmlPreferHighPerformance = 1;
constexpr std::uint32_t kDmlFilterGpu = 1;
constexpr std::size_t kDmlAppendProvider2Slot = 5;  // its place in the DirectML provider's table

// Handed to the provider by pointer, so the order and the 32-bit width of the fields are part of
// the binary interface and must not change.
struct DmlDeviceOptions {
  std::uint32_t preference;
  std::uint32_t filter;
};
using DmlAppend2 = onnx::Status* (*)(onnx::SessionOptions*, DmlDeviceOptions*);

// The process's engine environment, or why there is none.
std::expected<onnx::Env*, std::string> engine_env(const onnx::Api& api) {
  // A static local, so the first call makes the environment and callers that arrive meanwhile wait
  // for it. The result is kept either way: after a failure each later build gets the same text
  // without a new try, and a change of ORT_LOG after that first call has no effect.
  static const std::expected<onnx::Env*, std::string> env =
      [&api]() -> std::expected<onnx::Env*, std::string> {
    const char* level = std::getenv("ORT_LOG");
    onnx::Env* created = nullptr;
    if (auto failed = onnx::take_error(
            api,
            api.create_env(engine_log_level(level != nullptr ? std::optional<std::string>(level)
                                                             : std::nullopt),
                           "zorvik-matte", &created));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    // Telemetry is off; a failure to say so changes nothing the program relies on.
    (void)onnx::take_error(api, api.disable_telemetry_events(created));
    return created;
  }();
  return env;
}

// Matches the engine's C callback signature. `param` is the collector that session_options
// registered, passed back as an untyped pointer, and a null message becomes an empty view.
void engine_log_callback(void* param, int severity, const char* /*category*/, const char* /*logid*/,
                         const char* /*code_location*/, const char* message) {
  collect_engine_log(*static_cast<LogCollector*>(param), severity,
                     message != nullptr ? std::string_view(message) : std::string_view());
}

// hardware_concurrency may return 0 when the count is unknown, and 4 is used then. Otherwise the
// count is capped at 16: 8 processors give 8 threads, 32 give 16.
int cpu_threads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 4 : static_cast<int>(std::min(processors, 16u));
}

using OwnedOptions = onnx::Owned<onnx::SessionOptions>;

// Makes the options for one attempt. `log` is stored in them as a bare address, so the caller must
// keep the collector alive as long as the options or a session made from them can log.
std::expected<OwnedOptions, std::string> session_options(const onnx::Api& api, bool directml,
                                                         LogCollector& log) {
  onnx::SessionOptions* raw = nullptr;
  if (auto failed = onnx::take_error(api, api.create_session_options(&raw)); !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  // Owned from here on, so each early return below releases the options; `raw` stays as a plain
  // alias for the calls that follow.
  OwnedOptions options(raw, onnx::Releaser<onnx::SessionOptions>{api.release_session_options});
  // Only a preference: an engine that does not take it builds the session all the same.
  (void)onnx::take_error(api, api.set_ep_selection_policy(raw, kPolicyMaxEfficiency));
  // From here each step runs only while `failed` is empty, so the first error is the one reported
  // and no later call overwrites it.
  std::string failed =
      onnx::take_error(api, api.set_session_graph_optimization_level(raw, kGraphOptimizeLayout));
  if (failed.empty()) {
    // With DirectML the graph work is mostly the GPU's, so two threads that sleep when idle are
    // enough; on the CPU the threads do the inference and spin between pieces of work.
    failed = onnx::take_error(api, api.set_intra_op_num_threads(raw, directml ? 2 : cpu_threads()));
  }
  if (failed.empty()) {
    failed = onnx::take_error(
        api,
        api.add_session_config_entry(raw, "session.intra_op.allow_spinning", directml ? "0" : "1"));
  }
  if (failed.empty()) {
    failed = onnx::take_error(api, api.set_session_log_severity_level(raw, kVerbose));
  }
  if (failed.empty()) {
    failed = onnx::take_error(api, api.set_user_logging_function(raw, engine_log_callback, &log));
  }
  if (failed.empty() && directml) {
    // DirectML requires both this and sequential execution, so a failure of either ends the
    // attempt.
    failed = onnx::take_error(api, api.disable_mem_pattern(raw));
    if (failed.empty()) {
      failed = onnx::take_error(api, api.set_session_execution_mode(raw, kExecutionSequential));
    }
  }
  if (!failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  return options;
}

// Must run before the session is created, since the providers are read from the options at that
// point.
std::expected<void, std::string> append_directml(const onnx::Api& api, onnx::SessionOptions* raw) {
  const void* provider_api = nullptr;
  const std::string failed = onnx::take_error(
      api, api.get_execution_provider_api("DML", onnx::kApiVersion, &provider_api));
  if (!failed.empty() || provider_api == nullptr) {
    return std::unexpected("DirectML is not supported in this build of ONNX Runtime");
  }
  using AnyFunction = void (*)();
  // The provider's table is a struct of function pointers, read here as an array of them. The slot
  // number and the DmlAppend2 signature must both agree with the engine's header, as the casts
  // switch off the compiler's checking.
  const auto* table = static_cast<const AnyFunction*>(provider_api);
  const auto append = reinterpret_cast<DmlAppend2>(table[kDmlAppendProvider2Slot]);
  DmlDeviceOptions device{kDmlPreferHighPerformance, kDmlFilterGpu};
  if (auto appended = onnx::take_error(api, append(raw, &device)); !appended.empty()) {
    return std::unexpected(std::move(appended));
  }
  return {};
}

// Copies each name into a string and then gives the engine's buffer back to the allocator that
// made it. A null name is kept as an empty string, so that index i in the list still means output
// i.
std::expected<std::vector<std::string>, std::string> output_names(const onnx::Api& api,
                                                                  const onnx::Session* session) {
  std::size_t count = 0;
  if (auto failed = onnx::take_error(api, api.session_output_count(session, &count));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  onnx::Allocator* allocator = nullptr;
  if (auto failed = onnx::take_error(api, api.default_allocator(&allocator)); !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    if (auto failed = onnx::take_error(api, api.session_output_name(session, i, allocator, &name));
        !failed.empty()) {
      return std::unexpected(std::move(failed));
    }
    names.emplace_back(name != nullptr ? name : "");
    (void)onnx::take_error(api, api.allocator_free(allocator, name));
  }
  return names;
}

// One attempt on one provider: the session, or the engine's message.
std::expected<std::unique_ptr<MatteSession>, std::string> attempt(
    const onnx::Api& api, onnx::Env* env, const fs::path& model, bool directml,
    const std::shared_ptr<LogCollector>& log, bool fp16) {
  {
    const std::lock_guard lock(log->mutex);
    log->lines.clear();  // lines of an earlier attempt must not count
  }
  // TRY leaves this function with the error when the step fails, so nothing below runs on
  // half-made options.
  auto options = TRY(session_options(api, directml, *log));
  if (directml) {
    TRY(append_directml(api, options.get()));
  }
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing, and
  // gives a plainer message than the engine would.
  if (!fs::is_regular_file(model, error)) {
    return std::unexpected(fmt::format("model file not found: {}", model.string()));
  }
  onnx::Session* raw = nullptr;
  if (auto failed =
          onnx::take_error(api, api.create_session(env, model.c_str(), options.get(), &raw));
      !failed.empty()) {
    return std::unexpected(std::move(failed));
  }
  auto session = std::make_unique<MatteSession>();
  // The session shares ownership of the collector, which keeps the callback's pointer valid after
  // the build has returned.
  session->log = log;
  // Owned before output_names is called, so a failure there also releases the engine's session.
  session->session = onnx::Owned<onnx::Session>(raw, {api.release_session});
  session->provider = directml ? "directml" : "cpu";
  session->fp16 = fp16;
  session->source_tensor = onnx::own(api, nullptr);
  session->output_names = TRY(output_names(api, raw));
  std::vector<std::string> lines;
  {
    // Copied under the lock because engine threads may log at any time; the parsing then runs
    // without holding them up.
    const std::lock_guard lock(log->mutex);
    lines = log->lines;
  }
  session->placement = count_placement(lines);
  return session;
}

}  // namespace

// An unset optional compares unequal to each word and falls through to 3. The match is exact, so
// "Verbose" also gives 3.
int engine_log_level(const std::optional<std::string>& value) {
  if (value == "verbose") {
    return 0;
  }
  if (value == "info") {
    return 1;
  }
  if (value == "warning") {
    return 2;
  }
  if (value == "fatal") {
    return 4;
  }
  return 3;
}

// The placement text is tested before the severity, so such a line is collected whatever its level
// and is not printed as an error.
void collect_engine_log(LogCollector& log, int severity, std::string_view message) {
  if (message.find("Node(s) placed on") != std::string_view::npos) {
    const std::lock_guard lock(log.mutex);
    log.lines.emplace_back(message);
  } else if (severity >= 3) {
    core::log(core::LogLevel::error, "matte", "onnxruntime: {}", message);
  }
}

// Adds up the counts of the lines it can read and skips the others. For "Node(s) placed on
// [CPUExecutionProvider]. Number of nodes: 12" the provider is the text between the brackets, the
// count is what follows the last colon, and cpu_nodes grows by 12. Several lines for one provider
// sum.
std::optional<NodePlacement> count_placement(const std::vector<std::string>& lines) {
  constexpr std::string_view kStart = "Node(s) placed on [";
  NodePlacement placement;
  bool counted = false;
  for (const auto& raw : lines) {
    const std::string line = core::trim_unicode(raw);
    if (!std::string_view(line).starts_with(kStart)) {
      continue;
    }
    const std::string_view rest = std::string_view(line).substr(kStart.size());
    const auto close = rest.find(']');
    if (close == std::string_view::npos) {
      continue;
    }
    const std::string_view provider = rest.substr(0, close);
    const std::string_view after = rest.substr(close + 1);
    const auto colon = after.rfind(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string count_text = core::trim_unicode(after.substr(colon + 1));
    // The count may end a sentence: "12." becomes "12" before it is parsed, as the parser is meant
    // for digits.
    while (!count_text.empty() && count_text.back() == '.') {
      count_text.pop_back();
    }
    const auto count = media::parse_decimal_u32(count_text);
    if (!count) {
      continue;
    }
    (provider == "CPUExecutionProvider" ? placement.cpu_nodes : placement.gpu_nodes) += *count;
    counted = true;
  }
  // Tells "no readable line" from a real count of zero: a line that says 0 nodes gives a placement
  // of 0 and 0, not none.
  if (!counted) {
    return std::nullopt;
  }
  return placement;
}

// In automatic mode a failed DirectML attempt is only logged, and the CPU attempt's result is
// returned, so the caller then sees the CPU's error without a prefix. A missing model file
// therefore fails both attempts and is reported by the second.
std::expected<std::unique_ptr<MatteSession>, std::string> matte_build_session(const fs::path& model,
                                                                              DeviceMode mode,
                                                                              bool fp16) {
  const auto api = onnx::api();
  if (!api) {
    return std::unexpected(mode == DeviceMode::gpu ? "directml: " + api.error() : api.error());
  }
  const auto env = engine_env(**api);
  if (!env) {
    return std::unexpected(mode == DeviceMode::gpu ? "directml: " + env.error() : env.error());
  }
  // One collector serves both attempts; this reference also keeps it alive while a failed attempt
  // is being torn down.
  const auto log = std::make_shared<LogCollector>();
  if (mode != DeviceMode::cpu) {
    auto session = attempt(**api, *env, model, true, log, fp16);
    if (session) {
      return session;
    }
    if (mode == DeviceMode::gpu) {
      return std::unexpected("directml: " + session.error());
    }
    core::log(core::LogLevel::warning, "matte", "directml unavailable, using CPU: {}",
              session.error());
  }
  return attempt(**api, *env, model, false, log, fp16);
}

}  // namespace zorvik::matte
