// The display adapters and NVIDIA's GPU, as crash reports, the diagnostics, the system
// information command and speech to text need them. Both are probed once per process; callers
// get copies. Callers on the asynchronous runtime move the first call to the blocking pool: it
// may run child programs.
#pragma once

#include "core/subprocess.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::platform {

struct GpuProbe {
  std::optional<std::string> name;     // the first GPU nvidia-smi named
  std::optional<std::string> backend;  // "cuda" when the CUDA driver library is present
  bool cuda_driver = false;

  bool operator==(const GpuProbe&) const = default;
};

// Adapter names without two that are equal ignoring ASCII case, NVIDIA and AMD first; when none
// is found, the GPU probe's name alone (if any).
std::vector<std::string> gpu_names();

GpuProbe gpu_probe_cached();

// ---- Inner steps, exposed so tests can run them on fixtures ----

// A PCI display device behind /sys/class/drm/card<N>, in card order.
struct DrmDevice {
  std::uint16_t vendor = 0;
  std::uint16_t device = 0;
};
std::vector<DrmDevice> read_drm_devices(const std::filesystem::path& sysfs_root);

// "<vendor name> <device name>" from one line of `lspci -mm` output.
std::optional<std::string> parse_lspci_mm_line(std::string_view line);

// Names a device through lspci when it is installed; nothing otherwise.
std::optional<std::string> lspci_device_name(const DrmDevice& device);

// "NVIDIA device 0x1c82" for the vendors the ranking knows, else "vendor 0x1234 device 0x1111".
std::string fallback_device_name(const DrmDevice& device);

// Trims, drops blank names and virtual or remote adapters, removes names equal ignoring ASCII
// case (the first one stays) and moves NVIDIA and AMD names ahead, keeping order otherwise.
std::vector<std::string> filter_gpu_names(const std::vector<std::string>& raw_names);

using DeviceNamer = std::function<std::optional<std::string>(const DrmDevice&)>;
using GpuProbeSource = std::function<GpuProbe()>;
std::vector<std::string> gpu_names_from(const std::filesystem::path& sysfs_root,
                                        const DeviceNamer& namer, const GpuProbeSource& probe);

// Whether libcuda.so.1 is in the usual library folders or can be loaded.
bool cuda_driver_present();

// Runs `nvidia-smi --query-gpu=name --format=csv,noheader` (found on the PATH of `environment`)
// when the driver is present, stopping it after `timeout`.
GpuProbe probe_gpu(bool driver_present, const core::EnvironmentOptions& environment,
                   std::chrono::milliseconds timeout);

}  // namespace zorvik::platform
