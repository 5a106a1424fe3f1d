/*
 * Opens the inference engine's shared library at run time and copies the functions needed here out
 * of its table into an Api structure. The first call of api() runs load(), which finds the entry
 * point, asks for one API version and picks each function by its index. The outcome, table or
 * error text, is kept for the process, so a failed load is not tried again. Calls through the
 * table answer a status, which take_error turns into text and releases.
 */
#include "matte/onnx_api.hpp"

#include <dlfcn.h>

#include <fmt/format.h>

#include <cstring>

namespace zorvik::matte::onnx {
namespace {

// The engine's entry point and the two members of the structure it answers.
struct ApiBase {
  // These two members are read straight from the engine's memory, so their order and signatures
  // must match the engine's. get_api answers null for a version the library does not offer.
  const void* (*get_api)(std::uint32_t version);
  const char* (*version_string)();
};
using GetApiBase = const ApiBase* (*)();

// The table is a structure of function pointers that only ever grows at its end, so a function
// keeps its place in every later version. The places of the functions used here:
enum Slot : std::size_t {
  // Each number counts pointers from the start of the table, from zero, so 2 is the third
  // function. The compiler cannot check them: a wrong number yields a valid-looking pointer to
  // another function, called with the wrong arguments. Gaps are functions not used here.
  kGetErrorMessage = 2,
  kCreateEnv = 3,
  kDisableTelemetryEvents = 6,
  kCreateSession = 7,
  kRun = 9,
  kCreateSessionOptions = 10,
  kSetSessionExecutionMode = 13,
  kDisableMemPattern = 17,
  kSetSessionLogSeverityLevel = 22,
  kSetSessionGraphOptimizationLevel = 23,
  kSetIntraOpNumThreads = 24,
  kSessionGetOutputCount = 31,
  kSessionGetOutputName = 37,
  kCreateTensorAsOrtValue = 48,
  kCreateTensorWithDataAsOrtValue = 49,
  kGetTensorMutableData = 51,
  kGetTensorElementType = 60,
  kGetDimensionsCount = 61,
  kGetDimensions = 62,
  kGetTensorShapeElementCount = 64,
  kGetTensorTypeAndShape = 65,
  kGetValueType = 67,
  kCreateCpuMemoryInfo = 69,
  kAllocatorFree = 76,
  kGetAllocatorWithDefaultOptions = 78,
  kReleaseEnv = 92,
  kReleaseStatus = 93,
  kReleaseMemoryInfo = 94,
  kReleaseSession = 95,
  kReleaseValue = 96,
  kReleaseTensorTypeAndShapeInfo = 99,
  kReleaseSessionOptions = 100,
  kAddSessionConfigEntry = 130,
  kGetExecutionProviderApi = 195,
  kSetUserLoggingFunction = 266,
  kSessionOptionsSetEpSelectionPolicy = 305,
};

using AnyFunction = void (*)();

// Casts the slot to whatever type the target member has. Nothing ties the index to that type, so
// each pair of slot and member in load() must be matched by hand.
template <typename F>
void take(const AnyFunction* table, std::size_t slot, F& out) {
  out = reinterpret_cast<F>(table[slot]);
}

std::expected<Api, std::string> load() {
  // RTLD_NOW resolves the library's symbols at once, so an unmet dependency fails here with a
  // message rather than in the middle of a run. RTLD_LOCAL keeps its symbols from serving
  // libraries loaded later.
  void* library = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror may answer null, which must not reach the formatter as a C string.
    const char* why = ::dlerror();
    return std::unexpected(fmt::format("ONNX Runtime ({}) could not be loaded: {}", kLibraryName,
                                       why != nullptr ? why : "unknown error"));
  }
  // The library stays loaded for the life of the process: sessions and the environment use it.
  void* symbol = ::dlsym(library, "OrtGetApiBase");
  if (symbol == nullptr) {
    return std::unexpected(fmt::format("{} has no OrtGetApiBase", kLibraryName));
  }
  GetApiBase get_base = nullptr;
  // dlsym gives an object pointer, but a function pointer is needed. Copying the bytes avoids a
  // direct cast between the two kinds, and is valid only while both have the same size.
  static_assert(sizeof get_base == sizeof symbol);
  std::memcpy(&get_base, &symbol, sizeof get_base);
  const ApiBase* base = get_base();
  // A null base and a refused version both end as a null table, so one check covers them; the
  // message shows "?" where no version text can be asked for.
  const void* raw = base != nullptr ? base->get_api(kApiVersion) : nullptr;
  if (raw == nullptr) {
    return std::unexpected(fmt::format("{} ({}) does not offer API version {}", kLibraryName,
                                       base != nullptr ? base->version_string() : "?",
                                       kApiVersion));
  }
  // Reads the structure as an array, which works because its members are all function pointers of
  // one size with no padding between them.
  const auto* table = static_cast<const AnyFunction*>(raw);
  Api api;
  take(table, kGetErrorMessage, api.error_message);
  take(table, kReleaseStatus, api.release_status);
  take(table, kCreateEnv, api.create_env);
  take(table, kDisableTelemetryEvents, api.disable_telemetry_events);
  take(table, kReleaseEnv, api.release_env);
  take(table, kCreateSessionOptions, api.create_session_options);
  take(table, kSetSessionExecutionMode, api.set_session_execution_mode);
  take(table, kDisableMemPattern, api.disable_mem_pattern);
  take(table, kSetSessionLogSeverityLevel, api.set_session_log_severity_level);
  take(table, kSetSessionGraphOptimizationLevel, api.set_session_graph_optimization_level);
  take(table, kSetIntraOpNumThreads, api.set_intra_op_num_threads);
  take(table, kAddSessionConfigEntry, api.add_session_config_entry);
  take(table, kSetUserLoggingFunction, api.set_user_logging_function);
  take(table, kSessionOptionsSetEpSelectionPolicy, api.set_ep_selection_policy);
  take(table, kGetExecutionProviderApi, api.get_execution_provider_api);
  take(table, kReleaseSessionOptions, api.release_session_options);
  take(table, kCreateSession, api.create_session);
  take(table, kSessionGetOutputCount, api.session_output_count);
  take(table, kSessionGetOutputName, api.session_output_name);
  take(table, kRun, api.run);
  take(table, kReleaseSession, api.release_session);
  take(table, kGetAllocatorWithDefaultOptions, api.default_allocator);
  take(table, kAllocatorFree, api.allocator_free);
  take(table, kCreateCpuMemoryInfo, api.create_cpu_memory_info);
  take(table, kReleaseMemoryInfo, api.release_memory_info);
  take(table, kCreateTensorAsOrtValue, api.create_tensor);
  take(table, kCreateTensorWithDataAsOrtValue, api.create_tensor_with_data);
  take(table, kGetTensorMutableData, api.tensor_mutable_data);
  take(table, kGetValueType, api.value_type);
  take(table, kGetTensorTypeAndShape, api.tensor_type_and_shape);
  take(table, kGetTensorElementType, api.tensor_element_type);
  take(table, kGetDimensionsCount, api.dimensions_count);
  take(table, kGetDimensions, api.dimensions);
  take(table, kGetTensorShapeElementCount, api.shape_element_count);
  take(table, kReleaseTensorTypeAndShapeInfo, api.release_tensor_info);
  take(table, kReleaseValue, api.release_value);
  // The pointer is kept, not the text; it stays valid because the library is never closed.
  api.version = base->version_string();
  return api;
}

}  // namespace

std::expected<const Api*, std::string> api() {
  // Initialised once even when several threads arrive together; the others wait for the first to
  // finish. Callers get a pointer into this static, so it stays valid until the process ends,
  // while an error is copied for each caller.
  static const std::expected<Api, std::string> loaded = load();
  if (!loaded) {
    return std::unexpected(loaded.error());
  }
  return &*loaded;
}

std::string take_error(const Api& api, Status* status) {
  if (status == nullptr) {
    return {};
  }
  const char* message = api.error_message(status);
  // Copied into a string before the status is released, because the message belongs to the status.
  // An empty message is replaced, since callers read an empty result as success.
  std::string text = message != nullptr && *message != '\0' ? message : "unknown engine error";
  api.release_status(status);
  return text;
}

}  // namespace zorvik::matte::onnx
