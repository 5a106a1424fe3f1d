// The built-in catalogue of Whisper models and engine packs, where their files live in the
// speech-to-text folder, when they count as installed, which model is in effect, and where the
// `whisper-cli` engine is found.
#pragma once

#include "stt/settings.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::stt {

struct ModelSpec {
  std::string id;
  std::string name;
  std::string note;
  std::string file_name;
  std::string sha256;  // pinned, 64 lower-case hexadecimal digits
  std::string dtw_preset;
  std::uint64_t size_bytes = 0;
  bool recommended = false;
  bool retired = false;

  bool operator==(const ModelSpec&) const = default;
};

struct EnginePack {
  std::string id;
  std::string name;
  std::string note;
  std::string download_path;
  std::string sha256;  // empty: no build of this platform is pinned, so it is never downloaded
  std::string build_tag;
  std::uint64_t size_bytes = 0;
  std::uint64_t installed_size_bytes = 0;
  bool gpu = false;

  bool operator==(const EnginePack&) const = default;
};

struct Catalogue {
  std::vector<ModelSpec> models;
  std::vector<EnginePack> packs;  // CPU first
  std::string model_base_url;     // followed directly by `file_name`
  std::string engine_base_url;    // followed directly by `download_path`
};

// The pinned catalogue, or the one a test installed (see test_catalogue.hpp).
const Catalogue& catalogue();
const Catalogue& pinned_catalogue();

// The version of the engine the packs install; the status shows it while no engine is found or
// the one found does not tell its own.
inline constexpr std::string_view kEngineVersion = "1.9.5 (b5454)";
inline constexpr std::string_view kEngineFileName = "whisper-cli";
inline constexpr std::string_view kCpuPackTag = "cpu-b5454";
inline constexpr std::string_view kCudaPackTag = "cuda12-b5454";
// The install record in a pack folder: the digest and name of each of its files.
inline constexpr std::string_view kEngineRecordName = ".installed.sha256";

// Exact, case-sensitive.
std::optional<ModelSpec> find_model(std::string_view id);
std::optional<EnginePack> find_engine_pack(std::string_view id);
const std::vector<EnginePack>& engine_packs();

std::filesystem::path models_folder(const std::filesystem::path& stt_folder);
std::filesystem::path engine_folder(const std::filesystem::path& stt_folder);
std::filesystem::path model_file_path(const std::filesystem::path& stt_folder,
                                      const ModelSpec& model);
// A regular file of exactly `size_bytes`.
bool model_installed(const std::filesystem::path& stt_folder, const ModelSpec& model);
// The selected model when installed, else the first installed one in catalogue order.
std::optional<ModelSpec> effective_model(const std::filesystem::path& stt_folder,
                                         const std::optional<std::string>& selected);

std::filesystem::path engine_pack_dir(const std::filesystem::path& stt_folder,
                                      std::string_view build_tag);
// The engine in the pack folder and the install record its download writes (a folder without
// the record is an unfinished or damaged install, whose run would be refused).
bool engine_pack_installed(const std::filesystem::path& stt_folder, std::string_view build_tag);

struct WhisperLocation {
  std::filesystem::path path;
  std::string source;  // "env", "bundled", "sidecar", "cpu-pack", "gpu-pack", "path"
  std::optional<std::string> backend;
  std::shared_ptr<const WhisperLocation> fallback;
};

// What the locator needs to know of the GPU.
struct GpuFacts {
  bool available = false;  // a CUDA-capable GPU
  std::optional<std::string> kind;
  std::optional<std::string> name;
};
using GpuProbeFn = std::function<GpuFacts()>;

// The platform's cached probe.
GpuFacts gpu_facts();

// Candidates in order: the WHISPER_DIR override, the resource folder's `whisper`, the
// executable's folder and its `whisper`, the installed CPU pack, then PATH; the first regular
// file counts. With `use_gpu` and a CUDA GPU, an installed CUDA pack wins, with that candidate as
// fallback. A pack counts only as `engine_pack_installed` says, so the status and the run agree.
std::optional<WhisperLocation> locate_whisper_cli(const SttPaths& paths, bool use_gpu,
                                                  const GpuProbeFn& probe = gpu_facts);

// The version the engine at `engine` tells with `--version` (its line "whisper.cpp version:
// 1.9.1" gives "1.9.1"), asked once per file (path, size and change time) and within two
// seconds; none when it tells nothing of the kind.
std::optional<std::string> engine_version(const std::filesystem::path& engine);

namespace detail {
// Defined only by the test-catalogue library; unresolved (null) in the app.
[[gnu::weak]] std::shared_ptr<const Catalogue> current_test_catalogue();
}  // namespace detail

}  // namespace zorvik::stt
