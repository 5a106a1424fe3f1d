/*
 * Decides which matting model file a run uses, where it lies and whether it is ready, and
 * downloads it when it is not. The choice starts from the GPU flag, which picks one of two
 * records; the path then comes from the environment override or from the model folder joined with
 * the record's file name. The folder is shared state behind a mutex and has to be set by
 * matte_init_model_dir before a path can be built without the override. The GPU flag is a separate
 * atomic that only goes from false to true. Status and download both go through the same choice,
 * so they speak of the same file.
 */
#include "matte/model_files.hpp"

#include "core/ascii_text.hpp"
#include "core/data_folder.hpp"
#include "core/download_verified.hpp"
#include "core/env.hpp"
#include "core/record.hpp"
#include "matte/matte_texts.hpp"

#include <fmt/format.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLicence =
    "GPL-3.0 — RobustVideoMatting (Peter Lin, Linchao Yang, Imran Saleemi, Soumyadip Sengupta)";
// Ends in a slash because the file name is appended directly. The release tag is part of the
// address, and the sizes and digests below belong to the files of that release.
constexpr const char* kReleaseBase =
    "https://github.com/PeterL1n/RobustVideoMatting/releases/download/v1.0.0/";

// Built on the first call and kept for the life of the process, so references to a record stay
// valid. The order matters: matte_model_for_gpu takes index 0 for the CPU and index 1 for the GPU.
const std::array<MatteModelSpec, 2>& pinned_specs() {
  static const std::array<MatteModelSpec, 2> specs = {{
      {.id = "rvm_mobilenetv3_fp32",
       .file = "rvm_mobilenetv3_fp32.onnx",
       .url = std::string(kReleaseBase) + "rvm_mobilenetv3_fp32.onnx",
       .sha256 = "88d4531297118f595bf2fd60f6f566aec2e559393802d1f436c380f0cbbd2828",
       .licence = kLicence,
       .size = 14'975'696,
       .fp16 = false},
      {.id = "rvm_mobilenetv3_fp16",
       .file = "rvm_mobilenetv3_fp16.onnx",
       .url = std::string(kReleaseBase) + "rvm_mobilenetv3_fp16.onnx",
       .sha256 = "6a0d5ce6cc17702613be548559879b4521ed424cfe14ddc48d1acaa44d616f64",
       .licence = kLicence,
       .size = 7'503'483,
       .fp16 = true},
  }};
  return specs;
}

// Guards model_dir_cell. As function-local statics, the two are created on first use and do not
// depend on the start-up order of other source files.
std::mutex& model_dir_mutex() {
  static std::mutex mutex;
  return mutex;
}
// Hands out a bare reference, so the caller must hold model_dir_mutex for as long as it uses it.
std::optional<fs::path>& model_dir_cell() {
  static std::optional<fs::path> cell;
  return cell;
}

std::atomic<bool>& gpu_unavailable_flag() {
  static std::atomic<bool> flag{false};
  return flag;
}

// Adding one less than the divisor makes the integer division round up: 7,503,483 + 999,999 =
// 8,503,482, which gives 8. Zero stays 0, and an exact million is not raised.
std::uint64_t size_mb_rounded_up(std::uint64_t bytes) {
  return (bytes + 999'999) / 1'000'000;
}

}  // namespace

const std::array<MatteModelSpec, 2>& matte_model_specs() {
  // The hook is a weak symbol, so its address is null unless some object file defines it; calling
  // it without this test would jump to null. A defined hook may still answer null, which falls
  // back to the pinned records.
  if (detail::test_model_specs != nullptr) {
    if (const auto* test = detail::test_model_specs()) {
      return *test;
    }
  }
  return pinned_specs();
}

const MatteModelSpec& matte_model_for_gpu(bool gpu) {
  return matte_model_specs()[gpu ? 1 : 0];
}

void matte_init_model_dir() {
  const std::lock_guard lock(model_dir_mutex());
  // Test and assignment happen under one lock, so two first callers cannot both set the folder.
  // When the data folder cannot be resolved the cell stays empty, and a later call tries again.
  if (!model_dir_cell()) {
    if (auto data = core::app_data_folder()) {
      model_dir_cell() = *data / "matte";
    }
  }
}

// Returns a copy made under the lock, so the caller can use it after the mutex is released.
std::optional<fs::path> matte_model_dir() {
  const std::lock_guard lock(model_dir_mutex());
  return model_dir_cell();
}

std::optional<fs::path> matte_model_env_path() {
  const auto value = core::env_override("MATTE_MODEL");
  if (!value || value->empty()) {
    return std::nullopt;
  }
  const fs::path path(*value);
  std::error_code error;
  // The error_code overload reports a missing or unreadable path as false instead of throwing. It
  // follows links, so the override may be a link to a regular file, which the lstat test for other
  // paths refuses.
  if (!fs::is_regular_file(path, error)) {
    return std::nullopt;
  }
  return path;
}

core::Result<fs::path> matte_model_path(const MatteModelSpec& spec) {
  // The override wins whichever record is asked for, so both records then resolve to the same
  // file.
  if (auto override_path = matte_model_env_path()) {
    return *override_path;
  }
  const auto folder = matte_model_dir();
  if (!folder) {
    return std::unexpected(core::app_error_new("internal", std::string(texts::kNoModelFolder)));
  }
  return *folder / spec.file;
}

bool matte_model_installed(const fs::path& path, std::uint64_t size) {
  if (const auto override_path = matte_model_env_path(); override_path && *override_path == path) {
    return true;
  }
  struct stat info {};
  // lstat looks at the link itself, not its target. The mode is read only after the call has
  // succeeded, since info holds nothing useful otherwise. Only the size is compared here; the
  // digest is checked during the download.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  return static_cast<std::uint64_t>(info.st_size) == size;
}

bool matte_model_is_fp16(const fs::path& path, bool fallback) {
  if (const auto override_path = matte_model_env_path(); override_path && *override_path == path) {
    if (!path.has_filename()) {
      return false;
    }
    // A file the user names has no record to tell its precision, so the name decides:
    // "My_FP16.onnx" becomes "my_fp16.onnx" and counts as half precision.
    return core::ascii_lower(path.filename().string()).find("fp16") != std::string::npos;
  }
  return fallback;
}

bool matte_gpu_unavailable() {
  // Without DirectML the first operand is already true and the flag plays no part.
  return !kMatteDirectMlBuild || gpu_unavailable_flag().load();
}

void set_matte_gpu_unavailable() {
  gpu_unavailable_flag().store(true);
}

const core::record::Table& MatteModelStatus::fields() {
  namespace record = core::record;
  // Both arrays are static because the returned table refers to kFields after this function has
  // returned.
  static constexpr record::Field kFields[] = {
      record::written<&MatteModelStatus::model_installed>("modelInstalled"),
      record::written<&MatteModelStatus::model_path>("modelPath"),
      record::written<&MatteModelStatus::model_size_mb>("modelSizeMb"),
      record::written<&MatteModelStatus::model_license>("modelLicense"),
      record::written<&MatteModelStatus::gpu_provider>("gpuProvider"),
  };
  static constexpr record::Table kTable{"MatteModelStatus", kFields};
  return kTable;
}

MatteModelStatus matte_model_status() {
  const bool gpu = !matte_gpu_unavailable();
  const MatteModelSpec& spec = matte_model_for_gpu(gpu);
  MatteModelStatus status;
  status.gpu_provider = gpu ? "directml" : "cpu";
  // The same figures size_mb_rounded_up gives for the pinned sizes, but written by hand: a
  // replaced model file needs them updated too.
  status.model_size_mb = spec.fp16 ? 8 : 15;
  status.model_license = spec.licence;
  // Without a known folder the path stays null and the model counts as not installed; the status
  // itself does not fail.
  if (auto path = matte_model_path(spec)) {
    status.model_path = path->string();
    status.model_installed = matte_model_installed(*path, spec.size);
  }
  return status;
}

core::Status fetch_matte_model(const MatteModelSpec& spec, const fs::path& destination,
                               const std::function<void(double fraction)>& on_fraction,
                               const core::CancelFlag& cancel) {
  const core::DownloadProgressFn progress = [&on_fraction](std::uint64_t done,
                                                           std::uint64_t total) {
    // A total of zero gives no report, which avoids dividing by zero. The cap keeps the share at
    // 1.0 even if more bytes arrive than announced.
    if (total > 0) {
      on_fraction(std::min(1.0, static_cast<double>(done) / static_cast<double>(total)));
    }
  };
  auto fetched =
      core::download_verified(spec.url, destination, spec.size, spec.sha256, progress, cancel);
  if (!fetched) {
    core::AppError error = std::move(fetched.error());
    // A view into error.code, which stays valid because only the message and the hint are changed
    // below.
    const std::string_view code = error.code;
    if (code == "network" || code == "timeout") {
      error.message =
          fmt::format(fmt::runtime(texts::kModelDownloadNetwork), size_mb_rounded_up(spec.size));
      // The hint came with the message just replaced, so it goes too. Errors with other codes pass
      // through untouched.
      error.hint.reset();
    }
    return std::unexpected(std::move(error));
  }
  return {};
}

core::Result<MatteModelStatus> matte_download_model(const core::JobContext& job) {
  const MatteModelSpec& spec = matte_model_for_gpu(!matte_gpu_unavailable());
  const auto path = matte_model_path(spec);
  if (!path) {
    return std::unexpected(path.error());
  }
  if (!matte_model_installed(*path, spec.size)) {
    auto fetched = fetch_matte_model(
        spec, *path,
        [&job](double fraction) {
          // Scaled to 99 so that 100 is left for "done": half the file reports 49.5.
          job.progress.report("download", 99.0 * fraction, std::string(texts::kDownloadingModel));
        },
        job.cancel);
    if (!fetched) {
      return std::unexpected(std::move(fetched.error()));
    }
  }
  job.progress.report("done", 100);
  // Worked out again after the fetch, so the reply reflects the file now on disk.
  return matte_model_status();
}

}  // namespace zorvik::matte
