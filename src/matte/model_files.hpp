// The matting model files: the two pinned records (full precision for the CPU, half precision
// for the GPU), the folder "matte" in the data folder that holds them, the ZORVIK_MATTE_MODEL
// override, the installed and precision tests, the process-wide `matte_gpu_unavailable` flag,
// the status reply and the model download.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::matte {

struct MatteModelSpec {
  std::string id;
  std::string file;    // its name in the model folder
  std::string url;     // where it is downloaded from
  std::string sha256;  // of the complete file, lower-case hexadecimal
  std::string licence;
  std::uint64_t size = 0;  // exact bytes
  bool fp16 = false;
};

// The two records, full precision first.
const std::array<MatteModelSpec, 2>& matte_model_specs();

// The record a device uses: half precision for the GPU, full precision for the CPU.
const MatteModelSpec& matte_model_for_gpu(bool gpu);

// Records, once per process, the data folder's "matte" as the model folder; a data folder that
// cannot be resolved leaves it unset. Creates nothing; later calls change nothing.
void matte_init_model_dir();
std::optional<std::filesystem::path> matte_model_dir();

// ZORVIK_MATTE_MODEL when it names an existing regular file.
std::optional<std::filesystem::path> matte_model_env_path();

// The override when set, else the model folder joined with the record's file; `internal`
// "ยังไม่ได้กำหนดโฟลเดอร์โมเดลตัดพื้นหลัง" when the folder is not known.
core::Result<std::filesystem::path> matte_model_path(const MatteModelSpec& spec);

// The override path counts as installed whatever its size; any other file only as a regular
// file (not a link) of exactly `size` bytes.
bool matte_model_installed(const std::filesystem::path& path, std::uint64_t size);

// For the override path: whether its lower-cased file name holds "fp16"; otherwise `fallback`.
bool matte_model_is_fp16(const std::filesystem::path& path, bool fallback);

// DirectML, the only GPU provider the engine is asked for, is a Windows component: a build for
// any other system runs the model on the CPU alone.
#if defined(_WIN32)
inline constexpr bool kMatteDirectMlBuild = true;
#else
inline constexpr bool kMatteDirectMlBuild = false;
#endif

// True on a build without DirectML, and once a run's GPU session has failed (never cleared
// while the process runs): the CPU and its full-precision model are then the only choice.
bool matte_gpu_unavailable();
void set_matte_gpu_unavailable();

// The reply of `matte_status` and `matte_download_model`.
struct MatteModelStatus {
  bool model_installed = false;
  std::optional<std::string> model_path;  // null when the model folder is not known
  std::uint64_t model_size_mb = 0;        // 8 or 15
  std::string model_license;
  std::string gpu_provider = "directml";  // the provider a run would use: "directml" or "cpu"
  static const core::record::Table& fields();
};

// The status of the record `matte_gpu_unavailable` chooses.
MatteModelStatus matte_model_status();

// Downloads a record's file to `destination` (verified size and digest). `on_fraction` gets the
// share received, 0 to 1. A `network` or `timeout` failure keeps its code and detail under the
// model's own message.
core::Status fetch_matte_model(const MatteModelSpec& spec, const std::filesystem::path& destination,
                               const std::function<void(double fraction)>& on_fraction,
                               const core::CancelFlag& cancel);

// `matte_download_model` once its job is open: the chosen record's file fetched unless installed,
// progress "download" 0..99 with "กำลังดาวน์โหลดโมเดลตัดพื้นหลัง", then "done" 100, and the status.
core::Result<MatteModelStatus> matte_download_model(const core::JobContext& job);

namespace detail {
// Test builds replace the pinned records (tests/…/test_models); null otherwise.
[[gnu::weak]] const std::array<MatteModelSpec, 2>* test_model_specs();
}  // namespace detail

}  // namespace zorvik::matte
