// The inference engine's C API, opened at run time: `libonnxruntime.so.1` is loaded with dlopen
// on first use and its function table of API version 24 is taken through `OrtGetApiBase`. Only
// the functions the matting uses are declared, each by its place in that table, so the program
// builds without the engine's headers and runs without the engine until a session is asked for.
// Engine objects stay opaque; `Owned` releases each through its own release function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace zorvik::matte::onnx {

inline constexpr const char* kLibraryName = "libonnxruntime.so.1";
inline constexpr std::uint32_t kApiVersion = 24;

// Opaque engine objects.
struct Env;
struct Status;
struct SessionOptions;
struct Session;
struct Value;
struct MemoryInfo;
struct TensorInfo;
struct Allocator;
struct RunOptions;

// The engine's element types that the matting meets, by their numbers in the engine.
inline constexpr int kElementFloat = 1;
inline constexpr int kElementFloat16 = 10;

// The engine's value kinds (ONNXType): 1 is a tensor.
inline constexpr int kValueTensor = 1;

using LoggingFunction = void (*)(void* param, int severity, const char* category, const char* logid,
                                 const char* code_location, const char* message);

// The functions the matting calls, with the engine's argument order. A null status is success.
struct Api {
  const char* (*error_message)(const Status* status);
  void (*release_status)(Status* status);

  Status* (*create_env)(int log_level, const char* logid, Env** out);
  Status* (*disable_telemetry_events)(const Env* env);
  void (*release_env)(Env* env);

  Status* (*create_session_options)(SessionOptions** out);
  Status* (*set_session_execution_mode)(SessionOptions* options, int mode);
  Status* (*disable_mem_pattern)(SessionOptions* options);
  Status* (*set_session_log_severity_level)(SessionOptions* options, int level);
  Status* (*set_session_graph_optimization_level)(SessionOptions* options, int level);
  Status* (*set_intra_op_num_threads)(SessionOptions* options, int threads);
  Status* (*add_session_config_entry)(SessionOptions* options, const char* key, const char* value);
  Status* (*set_user_logging_function)(SessionOptions* options, LoggingFunction function,
                                       void* param);
  Status* (*set_ep_selection_policy)(SessionOptions* options, int policy);
  Status* (*get_execution_provider_api)(const char* provider, std::uint32_t version,
                                        const void** out);
  void (*release_session_options)(SessionOptions* options);

  Status* (*create_session)(const Env* env, const char* model_path, const SessionOptions* options,
                            Session** out);
  Status* (*session_output_count)(const Session* session, std::size_t* out);
  Status* (*session_output_name)(const Session* session, std::size_t index, Allocator* allocator,
                                 char** out);
  Status* (*run)(Session* session, const RunOptions* options, const char* const* input_names,
                 const Value* const* inputs, std::size_t input_count,
                 const char* const* output_names, std::size_t output_count, Value** outputs);
  void (*release_session)(Session* session);

  Status* (*default_allocator)(Allocator** out);
  Status* (*allocator_free)(Allocator* allocator, void* pointer);
  Status* (*create_cpu_memory_info)(int allocator_type, int memory_type, MemoryInfo** out);
  void (*release_memory_info)(MemoryInfo* info);

  Status* (*create_tensor)(Allocator* allocator, const std::int64_t* shape, std::size_t shape_len,
                           int element_type, Value** out);
  Status* (*create_tensor_with_data)(const MemoryInfo* info, void* data, std::size_t data_bytes,
                                     const std::int64_t* shape, std::size_t shape_len,
                                     int element_type, Value** out);
  Status* (*tensor_mutable_data)(Value* value, void** out);
  Status* (*value_type)(const Value* value, int* out);
  Status* (*tensor_type_and_shape)(const Value* value, TensorInfo** out);
  Status* (*tensor_element_type)(const TensorInfo* info, int* out);
  Status* (*dimensions_count)(const TensorInfo* info, std::size_t* out);
  Status* (*dimensions)(const TensorInfo* info, std::int64_t* out, std::size_t count);
  Status* (*shape_element_count)(const TensorInfo* info, std::size_t* out);
  void (*release_tensor_info)(TensorInfo* info);
  void (*release_value)(Value* value);

  // The engine's own version text ("1.30.0").
  const char* version = nullptr;
};

// The loaded table, or why the engine cannot be used: the library missing ("libonnxruntime.so.1
// could not be loaded: ..."), no `OrtGetApiBase` in it, or no API version 24. Loaded once per
// process; the answer (also a failure) is kept.
std::expected<const Api*, std::string> api();

// The message of a failed call, releasing its status; empty for success (a null status).
std::string take_error(const Api& api, Status* status);

// An engine object released through its own release function when it goes.
template <typename T>
struct Releaser {
  void (*release)(T*) = nullptr;
  void operator()(T* object) const {
    if (object != nullptr && release != nullptr) {
      release(object);
    }
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser<T>>;

inline Owned<Value> own(const Api& api, Value* value) {
  return Owned<Value>(value, Releaser<Value>{api.release_value});
}

}  // namespace zorvik::matte::onnx
