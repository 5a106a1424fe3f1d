/*
 * Decides which Whisper model and which `whisper-cli` file a job uses, from a catalogue built once
 * and from what is on disk now. The lookups go through `catalogue()`, so a test's catalogue
 * reaches them all, while `pinned_catalogue()` bypasses it. Installed state is not remembered:
 * each question looks at the files again, so an install or removal shows at the next call. The GPU
 * facts come from the platform's cached probe, and engine versions are kept in a table guarded by
 * a mutex.
 */
#include "stt/catalogue.hpp"

#include "core/ascii_text.hpp"
#include "core/env.hpp"
#include "core/subprocess.hpp"
#include "platform/gpu.hpp"

#include <sys/stat.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;

// The order of both lists matters: `effective_model` falls back to the first installed model, so
// with both turbo files on disk and nothing selected, the compressed one is taken.
Catalogue make_pinned() {
  Catalogue out;
  out.model_base_url = "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/";
  out.engine_base_url = "https://github.com";
  out.models = {
      {.id = "large-v3-turbo-q5_0",
       .name = "Large v3 Turbo (บีบอัด)",
       .note = "แนะนำสำหรับภาษาไทย แม่นใกล้ตัวเต็มแต่ไฟล์เล็กกว่าเกือบ 3 เท่า",
       .file_name = "ggml-large-v3-turbo-q5_0.bin",
       .sha256 = "394221709cd5ad1f40c46e6031ca61bce88931e6e088c188294c6d5a55ffa7e2",
       .dtw_preset = "large.v3.turbo",
       .size_bytes = 574041195,
       .recommended = true,
       .retired = false},
      {.id = "large-v3-turbo",
       .name = "Large v3 Turbo (ตัวเต็ม)",
       .note = "ตัวเต็ม ความแม่นใกล้เคียงแบบบีบอัด ใช้พื้นที่และหน่วยความจำมากกว่า",
       .file_name = "ggml-large-v3-turbo.bin",
       .sha256 = "1fc70f774d38eb169993ac391eea357ef47c88757ef72ee5943879b7e8e2bc69",
       .dtw_preset = "large.v3.turbo",
       .size_bytes = 1624555275,
       .recommended = false,
       .retired = false},
      {.id = "small",
       .name = "Small",
       .note = "เล็กและเร็ว แต่ภาษาไทยผิดบ่อย เหมาะกับเครื่องที่สเปกต่ำ",
       .file_name = "ggml-small.bin",
       .sha256 = "1be3a9b2063867b937e64e2ec7483364a79917e157fa98c5d94b5c1fffea987b",
       .dtw_preset = "small",
       .size_bytes = 487601967,
       .recommended = false,
       .retired = true},
  };
  // The published packs are Windows builds: this platform keeps their entries (and the whole
  // install path) but pins no digest it could verify, so neither is ever downloaded here. The
  // engine itself comes with the app's set-up, which builds whisper-cli onto PATH.
  out.packs = {
      {.id = "engine-cpu",
       .name = "ตัวถอดเสียง Whisper",
       .note = "บน Linux ตัวถอดเสียงมากับแอป ไม่ต้องดาวน์โหลดชุดนี้ ถ้ายังไม่พบ ให้รันขั้นติดตั้งของแอปอีกครั้ง "
               "หรือตั้ง ZORVIK_WHISPER_DIR",
       .download_path = "/ggml-org/whisper.cpp/releases/download/b5454/whisper-bin-x64.zip",
       .sha256 = "",
       .build_tag = std::string(kCpuPackTag),
       .size_bytes = 8928640,
       .installed_size_bytes = 12000000,
       .gpu = false},
      {.id = "engine-cuda",
       .name = "ชุดเร่งความเร็วการ์ดจอ NVIDIA (CUDA)",
       .note = "ยังไม่มีชุดเร่งความเร็ว CUDA ที่ตรวจสอบแล้วสำหรับ Linux",
       .download_path =
           "/ggml-org/whisper.cpp/releases/download/b5454/whisper-bin-win-cuda-12.4.0-x64.zip",
       .sha256 = "",
       .build_tag = std::string(kCudaPackTag),
       .size_bytes = 684913404,
       .installed_size_bytes = 1210000000,
       .gpu = true},
  };
  return out;
}

// The `error_code` overload does not throw, so a missing or unreadable path is simply false and a
// search can go on to the next candidate.
bool regular_file(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

const Catalogue& pinned_catalogue() {
  static const Catalogue pinned = make_pinned();
  return pinned;
}

// With a test catalogue the reference points into `held`, which belongs to the calling thread and
// is replaced at that thread's next call. Copy what must outlive that; the pinned one stays for
// the whole process.
const Catalogue& catalogue() {
  // The weak function's address is null unless the test library is linked, so it must be compared
  // before the call.
  if (detail::current_test_catalogue != nullptr) {
    // Kept alive for the process: a test installs one catalogue and keeps it.
    static thread_local std::shared_ptr<const Catalogue> held;
    if (auto test = detail::current_test_catalogue()) {
      held = std::move(test);
      return *held;
    }
  }
  return pinned_catalogue();
}

// Returns a copy, so the result stays valid even if the catalogue behind it is replaced.
std::optional<ModelSpec> find_model(std::string_view id) {
  for (const auto& model : catalogue().models) {
    if (model.id == id) {
      return model;
    }
  }
  return std::nullopt;
}

std::optional<EnginePack> find_engine_pack(std::string_view id) {
  for (const auto& pack : catalogue().packs) {
    if (pack.id == id) {
      return pack;
    }
  }
  return std::nullopt;
}

const std::vector<EnginePack>& engine_packs() {
  return catalogue().packs;
}

fs::path models_folder(const fs::path& stt_folder) {
  return stt_folder / "models";
}
fs::path engine_folder(const fs::path& stt_folder) {
  return stt_folder / "engine";
}

fs::path model_file_path(const fs::path& stt_folder, const ModelSpec& model) {
  return models_folder(stt_folder) / model.file_name;
}

bool model_installed(const fs::path& stt_folder, const ModelSpec& model) {
  // `stat` follows links, so a link to a complete model file counts too. The size must match to
  // the byte and the digest is not computed here: a download cut short at 400 MB of 574041195
  // bytes is not installed.
  struct stat info {};
  if (::stat(model_file_path(stt_folder, model).c_str(), &info) != 0) {
    return false;
  }
  return S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) == model.size_bytes;
}

std::optional<ModelSpec> effective_model(const fs::path& stt_folder,
                                         const std::optional<std::string>& selected) {
  // An unknown id and a known model whose file is absent are treated alike: both fall through to
  // the first installed model instead of giving none.
  if (selected) {
    if (auto model = find_model(*selected); model && model_installed(stt_folder, *model)) {
      return model;
    }
  }
  for (const auto& model : catalogue().models) {
    if (model_installed(stt_folder, model)) {
      return model;
    }
  }
  return std::nullopt;
}

fs::path engine_pack_dir(const fs::path& stt_folder, std::string_view build_tag) {
  return engine_folder(stt_folder) / build_tag;
}

bool engine_pack_installed(const fs::path& stt_folder, std::string_view build_tag) {
  const fs::path folder = engine_pack_dir(stt_folder, build_tag);
  return regular_file(folder / kEngineFileName) && regular_file(folder / kEngineRecordName);
}

GpuFacts gpu_facts() {
  const auto probe = platform::gpu_probe_cached();
  GpuFacts out;
  // `available` means the CUDA driver alone; `kind` and `name` are copied whatever it says, so
  // they may describe a GPU that cannot run the CUDA pack.
  out.available = probe.cuda_driver;
  out.kind = probe.backend;
  out.name = probe.name;
  return out;
}

std::optional<WhisperLocation> locate_whisper_cli(const SttPaths& paths, bool use_gpu,
                                                  const GpuProbeFn& probe) {
  // Each path is paired with the source name reported for it. The order of insertion is the order
  // of preference, as the first regular file ends the search.
  std::vector<std::pair<fs::path, std::string>> candidates;
  // The override only goes first. If its folder holds no engine, the later candidates are still
  // tried.
  if (const auto dir = core::env_override("WHISPER_DIR")) {
    candidates.emplace_back(fs::path(*dir) / kEngineFileName, "env");
  }
  if (paths.resource_folder) {
    candidates.emplace_back(*paths.resource_folder / "whisper" / kEngineFileName, "bundled");
  }
  if (paths.executable_folder) {
    candidates.emplace_back(*paths.executable_folder / kEngineFileName, "sidecar");
    candidates.emplace_back(*paths.executable_folder / "whisper" / kEngineFileName, "bundled");
  }
  if (engine_pack_installed(paths.stt_folder, kCpuPackTag)) {
    candidates.emplace_back(engine_pack_dir(paths.stt_folder, kCpuPackTag) / kEngineFileName,
                            "cpu-pack");
  }
  if (const char* path_value = std::getenv("PATH")) {
    std::string_view rest(path_value);
    while (true) {
      const auto colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      // An empty PATH entry means the current folder, by POSIX custom: "/a::/b" gives "/a", "."
      // and "/b".
      candidates.emplace_back(fs::path(entry.empty() ? "." : std::string(entry)) / kEngineFileName,
                              "path");
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  // The CPU engine is searched for even when the GPU is wanted, since it becomes the fallback of
  // the CUDA pack.
  std::optional<WhisperLocation> cpu;
  for (auto& [path, source] : candidates) {
    if (regular_file(path)) {
      cpu = WhisperLocation{.path = path, .source = source, .backend = {}, .fallback = {}};
      break;
    }
  }
  if (use_gpu) {
    // The probe is called only when the GPU is wanted, so a CPU run never waits for it.
    const auto facts = probe();
    const auto gpu_engine = engine_pack_dir(paths.stt_folder, kCudaPackTag) / kEngineFileName;
    if (facts.available && engine_pack_installed(paths.stt_folder, kCudaPackTag)) {
      WhisperLocation out{
          .path = gpu_engine, .source = "gpu-pack", .backend = "cuda", .fallback = {}};
      // Without a CPU engine the fallback stays null, and a caller must check it before use.
      if (cpu) {
        out.fallback = std::make_shared<const WhisperLocation>(std::move(*cpu));
      }
      return out;
    }
  }
  return cpu;
}

namespace {

// What identifies one engine file: a new build in the same place is asked again.
using EngineIdentity = std::tuple<std::string, dev_t, ino_t, off_t, std::int64_t, long>;

// Longer text is refused whole, not cut.
constexpr std::size_t kMaxVersionText = 64;

// The text after "version:" on the first line that has one, when it is short printable ASCII.
std::optional<std::string> version_in(std::string_view output) {
  // The first line holding "version:" decides: if its text is empty, too long or not printable,
  // later lines are not tried. In "whisper.cpp version: 1.9.1" the marker is at 12, so the text
  // from 20 on is trimmed to "1.9.1".
  while (!output.empty()) {
    const auto end = output.find('\n');
    const std::string_view line = output.substr(0, end);
    // A last line without a newline uses up the rest, which ends the loop.
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);
    const auto at = line.find("version:");
    if (at == std::string_view::npos) {
      continue;
    }
    const auto text = core::trim_ascii_space(line.substr(at + std::string_view("version:").size()));
    if (text.empty() || text.size() > kMaxVersionText ||
        std::ranges::any_of(text, [](char c) { return c < 0x20 || c > 0x7e; })) {
      return std::nullopt;
    }
    return std::string(text);
  }
  return std::nullopt;
}

}  // namespace

// An engine that gives no version is remembered as such and not run again until its identity
// changes. A failed `stat` is not remembered.
std::optional<std::string> engine_version(const fs::path& engine) {
  struct stat info {};
  if (::stat(engine.c_str(), &info) != 0) {
    return std::nullopt;
  }
  const EngineIdentity identity{engine.string(), info.st_dev,         info.st_ino,
                                info.st_size,    info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
  static std::mutex mutex;
  static std::map<EngineIdentity, std::optional<std::string>> known;
  {
    // The lock covers only the table, not the run below, so a slow engine does not hold up
    // questions about others. Two threads may therefore ask the same new file at once; the later
    // answer is stored over the earlier.
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(identity); found != known.end()) {
      return found->second;
    }
  }
  core::SubprocessOptions options;
  options.program = engine.string();
  options.args = {"--version"};
  options.stdout_options = core::OutputOptions::captured(4096);
  options.stderr_options = core::OutputOptions::captured(4096);
  options.timeout = std::chrono::seconds(2);
  // No grace after the time limit, so a hanging engine adds no further wait.
  options.kill_grace = std::chrono::milliseconds(0);
  std::optional<std::string> version;
  if (const auto ran = core::run(std::move(options)); ran && !ran->timed_out) {
    version = version_in(ran->stdout_text);
    // The exit code is not looked at, and standard error is read only when standard output tells
    // no version.
    if (!version) {
      version = version_in(ran->stderr_text);
    }
  }
  const std::lock_guard lock(mutex);
  known.insert_or_assign(identity, version);
  return version;
}

}  // namespace zorvik::stt
