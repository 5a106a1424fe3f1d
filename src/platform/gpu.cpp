/*
 * Builds a ranked list of display adapter names and, separately, finds out whether NVIDIA's CUDA
 * driver is installed. Names start as PCI identifier pairs from sysfs, become text through lspci
 * or a generic fallback, and are then filtered and sorted. When that leaves nothing, the list
 * takes its name from the GPU probe, which looks for the driver library before it runs nvidia-smi.
 * Function-local statics hold both results for the life of the process, so an empty or partial
 * result stays cached too.
 */
#include "platform/gpu.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/number_text.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <dlfcn.h>
#include <algorithm>
#include <array>
#include <fstream>
#include <map>

namespace zorvik::platform {
namespace {

// An nvidia-smi that hangs (a wedged driver) must not hold the first caller forever.
constexpr std::chrono::milliseconds kNvidiaSmiTimeout{10'000};
constexpr std::chrono::milliseconds kLspciTimeout{10'000};
// Just the first line of either tool's output is used, so this limit bounds memory, not the
// answer.
constexpr std::size_t kToolOutputLimitBytes = 64 * 1024;

// Software, remote and virtual adapters say nothing about the machine's graphics.
constexpr std::array<std::string_view, 9> kSkippedWords = {
    "basic display", "basic render", "remote display", "virtual display", "indirect display",
    "parsec",        "displaylink",  "hyper-v",        "vmware svga"};

// Matched as substrings of lower-cased names, so entries must be lower case. The trailing space
// keeps "amd " from matching inside a longer word such as "amd64".
constexpr std::array<std::string_view, 5> kDiscreteVendorWords = {"nvidia", "geforce", "quadro",
                                                                  "radeon", "amd "};

// sysfs holds text such as "0x10de" and a newline: extraction stops at the newline, the prefix is
// cut and the rest is parsed in base 16. A missing or empty file gives nothing.
std::optional<std::uint16_t> read_hex_id(const std::filesystem::path& file) {
  std::ifstream stream(file);
  std::string text;
  if (!(stream >> text)) {
    return std::nullopt;
  }
  std::string_view digits = text;
  if (digits.starts_with("0x") || digits.starts_with("0X")) {
    digits.remove_prefix(2);
  }
  return core::parse_whole_integer<std::uint16_t>(digits, 16);
}

// The number N of a "card<N>" entry; connectors such as "card0-HDMI-A-1" are not cards.
std::optional<unsigned> card_number(std::string_view name) {
  if (!name.starts_with("card") || name.size() == 4) {
    return std::nullopt;
  }
  return core::parse_whole_integer<unsigned>(name.substr(4));
}

}  // namespace

std::vector<DrmDevice> read_drm_devices(const std::filesystem::path& sysfs_root) {
  // Directory entries come in no fixed order. The numeric key puts card2 before card10, which
  // sorting by name would not.
  std::map<unsigned, DrmDevice> cards;
  std::error_code error;
  std::filesystem::directory_iterator entries(sysfs_root / "class" / "drm", error);
  // A machine without this folder has no adapters to report; that is an empty list, not a failure.
  if (error) {
    return {};
  }
  for (const auto& entry : entries) {
    const auto number = card_number(entry.path().filename().string());
    if (!number) {
      continue;
    }
    // Cards without PCI identifiers (a firmware frame buffer) name no adapter.
    const auto device_folder = entry.path() / "device";
    const auto vendor = read_hex_id(device_folder / "vendor");
    const auto device = read_hex_id(device_folder / "device");
    if (vendor && device) {
      cards.emplace(*number, DrmDevice{*vendor, *device});
    }
  }
  std::vector<DrmDevice> devices;
  for (const auto& [number, device] : cards) {
    devices.push_back(device);
  }
  return devices;
}

std::optional<std::string> parse_lspci_mm_line(std::string_view line) {
  // slot "class" "vendor" "device" [-rXX] [-pXX] "subsystem vendor" "subsystem"
  std::vector<std::string> quoted;
  std::size_t pos = 0;
  // Three quoted fields are enough, so the slot before them and the flags and subsystem after them
  // are passed over. An unclosed quote ends the scan and the line is rejected.
  while (quoted.size() < 3) {
    const auto open = line.find('"', pos);
    if (open == std::string_view::npos) {
      break;
    }
    const auto close = line.find('"', open + 1);
    if (close == std::string_view::npos) {
      break;
    }
    quoted.emplace_back(line.substr(open + 1, close - open - 1));
    pos = close + 1;
  }
  if (quoted.size() < 3) {
    return std::nullopt;
  }
  // quoted[0] is the device class and stays out of the name. Two empty fields join to a single
  // space, which trims to nothing.
  const std::string name = core::trim_unicode(quoted[1] + " " + quoted[2]);
  if (name.empty()) {
    return std::nullopt;
  }
  return name;
}

std::optional<std::string> lspci_device_name(const DrmDevice& device) {
  core::SubprocessOptions options;
  options.program = "lspci";
  // The filter takes bare hex digits: vendor 0x10de and device 0x1c82 become "10de:1c82".
  options.args = {"-mm", "-d", fmt::format("{:04x}:{:04x}", device.vendor, device.device)};
  options.stdout_options = core::OutputOptions::captured(kToolOutputLimitBytes);
  options.timeout = kLspciTimeout;
  options.kill_grace = std::chrono::milliseconds(0);
  const auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    return std::nullopt;
  }
  const std::string text = core::utf8_lossy(result->stdout_text);
  // Two cards of one model give two lines that differ in the slot but not in the names, so the
  // first line will do.
  return parse_lspci_mm_line(std::string_view(text).substr(0, text.find('\n')));
}

// The vendor word also decides the order: filter_gpu_names finds "nvidia" or "amd " in this text,
// so a card that lspci could not name keeps its rank.
std::string fallback_device_name(const DrmDevice& device) {
  switch (device.vendor) {
    case 0x10de:
      return fmt::format("NVIDIA device 0x{:04x}", device.device);
    case 0x1002:
      return fmt::format("AMD device 0x{:04x}", device.device);
    case 0x8086:
      return fmt::format("Intel device 0x{:04x}", device.device);
    default:
      return fmt::format("vendor 0x{:04x} device 0x{:04x}", device.vendor, device.device);
  }
}

std::vector<std::string> filter_gpu_names(const std::vector<std::string>& raw_names) {
  std::vector<std::string> names;
  // Runs parallel to names until the sort, so that duplicates are found without lowering earlier
  // names again.
  std::vector<std::string> lowered;
  for (const auto& raw : raw_names) {
    std::string name = core::trim_unicode(raw);
    if (name.empty()) {
      continue;
    }
    std::string lower = core::ascii_lower(name);
    const bool skipped = std::any_of(kSkippedWords.begin(), kSkippedWords.end(), [&](auto word) {
      return lower.find(word) != std::string::npos;
    });
    if (skipped || std::find(lowered.begin(), lowered.end(), lower) != lowered.end()) {
      continue;
    }
    names.push_back(std::move(name));
    lowered.push_back(std::move(lower));
  }
  // Rank 0 sorts ahead of 1. The name is lowered afresh because the sort moves names but leaves
  // lowered as it was.
  const auto rank = [](const std::string& name) {
    const std::string lower = core::ascii_lower(name);
    return std::any_of(kDiscreteVendorWords.begin(), kDiscreteVendorWords.end(),
                       [&](auto word) { return lower.find(word) != std::string::npos; })
               ? 0
               : 1;
  };
  // Stability keeps card order within a rank: "Intel A", "NVIDIA B", "Radeon C" becomes "NVIDIA
  // B", "Radeon C", "Intel A".
  std::stable_sort(names.begin(), names.end(),
                   [&](const auto& a, const auto& b) { return rank(a) < rank(b); });
  return names;
}

std::vector<std::string> gpu_names_from(const std::filesystem::path& sysfs_root,
                                        const DeviceNamer& namer, const GpuProbeSource& probe) {
  std::vector<std::string> raw;
  for (const auto& device : read_drm_devices(sysfs_root)) {
    auto name = namer(device);
    raw.push_back(name ? std::move(*name) : fallback_device_name(device));
  }
  auto names = filter_gpu_names(raw);
  // The probe may start nvidia-smi, so it is called just when no adapter name survived the filter.
  // Its name is added unfiltered.
  if (names.empty()) {
    if (auto found = probe().name) {
      names.push_back(std::move(*found));
    }
  }
  return names;
}

std::vector<std::string> gpu_names() {
  // Initialising a local static is thread-safe: simultaneous first callers wait for one run
  // instead of each starting child programs.
  static const std::vector<std::string> cached =
      gpu_names_from("/sys", lspci_device_name, gpu_probe_cached);
  return cached;
}

bool cuda_driver_present() {
  constexpr std::array<std::string_view, 6> kFolders = {
      "/usr/lib/x86_64-linux-gnu", "/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib",
      "/usr/local/cuda/lib64",     "/usr/lib/wsl/lib"};
  // Looking for the file first avoids loading the library. The check follows symbolic links, and
  // with an error_code an unreadable folder counts as "not here" instead of throwing.
  for (const auto folder : kFolders) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(folder) / "libcuda.so.1", error)) {
      return true;
    }
  }
  // Folders listed in the loader's configuration: ask the loader itself.
  if (void* handle = ::dlopen("libcuda.so.1", RTLD_LAZY | RTLD_LOCAL)) {
    ::dlclose(handle);
    return true;
  }
  return false;
}

GpuProbe probe_gpu(bool driver_present, const core::EnvironmentOptions& environment,
                   std::chrono::milliseconds timeout) {
  GpuProbe probe;
  if (!driver_present) {
    return probe;
  }
  // Set before nvidia-smi runs, so when the tool is missing, fails or times out the caller still
  // learns that the driver is there, just without a name.
  probe.backend = "cuda";
  probe.cuda_driver = true;

  core::SubprocessOptions options;
  options.program = "nvidia-smi";
  options.args = {"--query-gpu=name", "--format=csv,noheader"};
  options.environment = environment;
  options.stdout_options = core::OutputOptions::captured(kToolOutputLimitBytes);
  options.timeout = timeout;
  options.kill_grace = std::chrono::milliseconds(0);
  const auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    return probe;
  }
  const std::string text = core::utf8_lossy(result->stdout_text);
  // nvidia-smi prints one line per GPU. With no newline, find returns npos and the whole text is
  // taken; the view points into text, which must outlive it.
  std::string_view first_line = std::string_view(text).substr(0, text.find('\n'));
  if (first_line.ends_with('\r')) {
    first_line.remove_suffix(1);
  }
  std::string name = core::trim_unicode(first_line);
  if (!name.empty()) {
    probe.name = std::move(name);
  }
  return probe;
}

GpuProbe gpu_probe_cached() {
  static const GpuProbe cached = probe_gpu(cuda_driver_present(), {}, kNvidiaSmiTimeout);
  return cached;
}

}  // namespace zorvik::platform
