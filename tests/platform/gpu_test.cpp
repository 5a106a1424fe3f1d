/*
 * Checks how graphics adapter names are found, from raw names to the final ranked list. Names come
 * from a made-up sysfs tree first, and the probe is asked only when that tree yields no adapter.
 * The probe tests run a shell script in place of nvidia-smi, which leaves a marker file so that a
 * test can tell whether it ran.
 */
#include "platform/gpu.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

namespace zorvik::platform {
namespace {

using testing::ScopedTempFolder;
using namespace std::chrono_literals;

TEST(GpuNames, FilterDeduplicateAndRank) {
  const struct {
    std::vector<std::string> raw;
    std::vector<std::string> names;
  } cases[] = {
      {{"Microsoft Basic Display Adapter", "Microsoft Remote Display Adapter"}, {}},
      {{"Intel(R) UHD Graphics 630", "NVIDIA GeForce RTX 3060"},
       {"NVIDIA GeForce RTX 3060", "Intel(R) UHD Graphics 630"}},
      {{"  NVIDIA GeForce GTX 1050  ", "nvidia geforce gtx 1050", "   "},
       {"NVIDIA GeForce GTX 1050"}},
      {{"Intel HD 620", "AMD Radeon RX 6800", "Parsec Virtual Display", "Quadro P400",
        "VMware SVGA 3D", "Hyper-V Video", "DisplayLink USB Device"},
       {"AMD Radeon RX 6800", "Quadro P400", "Intel HD 620"}},
      // "amd " needs its space: "AMDGPU" alone does not rank first.
      {{"Intel Arc A770", "AMDGPU thing", "AMD device 0x73bf"},
       {"AMD device 0x73bf", "Intel Arc A770", "AMDGPU thing"}},
  };
  // Names are trimmed, blank ones dropped and repeats matched without regard to case, keeping the
  // first spelling. NVIDIA, Quadro and "AMD " names move to the front, and within each group the
  // input order stays: "AMD Radeon RX 6800" before "Quadro P400", then "Intel HD 620".
  for (const auto& c : cases) {
    EXPECT_EQ(filter_gpu_names(c.raw), c.names);
  }
}

TEST(GpuNames, ReadFromDrmCardsInCardOrder) {
  ScopedTempFolder sysfs;
  const auto card = [&](const std::string& name, const char* vendor, const char* device) {
    const auto folder = sysfs.path() / "class" / "drm" / name / "device";
    std::filesystem::create_directories(folder);
    if (vendor != nullptr) {
      std::ofstream(folder / "vendor") << vendor << "\n";
      std::ofstream(folder / "device") << device << "\n";
    }
  };
  card("card10", "0x10de", "0x1c82");
  card("card2", "0x8086", "0x5917");
  card("card2-HDMI-A-1", "0x1234", "0x1111");  // a connector, not a card
  card("card3", nullptr, nullptr);             // no PCI identifiers
  card("card4", "0x1af4", "0x1050");

  // Cards sort by number, giving 2, 4, 10; sorted as text, card10 would come first.
  const auto devices = read_drm_devices(sysfs.path());
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].vendor, 0x8086);
  EXPECT_EQ(devices[1].vendor, 0x1af4);
  EXPECT_EQ(devices[2].device, 0x1c82);

  int probes = 0;
  const auto probe = [&] {
    ++probes;
    return GpuProbe{"from probe", "cuda", true};
  };
  const auto namer = [](const DrmDevice& device) -> std::optional<std::string> {
    if (device.vendor == 0x8086) {
      return "Intel Corporation HD Graphics 620";
    }
    return std::nullopt;
  };
  // The namer knows only 0x8086. For the others the name is built from the identifiers, with the
  // brand for 0x10de and bare numbers for 0x1af4. Ranking then puts the NVIDIA card first although
  // card10 was read last.
  EXPECT_EQ(gpu_names_from(sysfs.path(), namer, probe),
            (std::vector<std::string>{"NVIDIA device 0x1c82", "Intel Corporation HD Graphics 620",
                                      "vendor 0x1af4 device 0x1050"}));
  EXPECT_EQ(probes, 0);

  // No adapter at all: the probe's name is the only entry, when it has one.
  ScopedTempFolder empty;
  EXPECT_EQ(gpu_names_from(empty.path(), namer, probe), std::vector<std::string>{"from probe"});
  EXPECT_EQ(gpu_names_from(empty.path(), namer, [] { return GpuProbe{}; }),
            std::vector<std::string>{});
}

TEST(GpuNames, LspciMachineReadableLine) {
  EXPECT_EQ(parse_lspci_mm_line(R"(01:00.0 "VGA compatible controller" "NVIDIA Corporation" )"
                                R"("GP107 [GeForce GTX 1050 Ti]" -ra1 "Gigabyte" "Device 372d")"),
            "NVIDIA Corporation GP107 [GeForce GTX 1050 Ti]");
  // A line that ends after the class has no vendor or device to join, so it gives no name.
  EXPECT_EQ(parse_lspci_mm_line("00:02.0 \"VGA\""), std::nullopt);
  EXPECT_EQ(parse_lspci_mm_line(""), std::nullopt);
}

class GpuProbeTest : public ::testing::Test {
 protected:
  // A stand-in nvidia-smi in a folder of its own, which is the whole PATH of the probe.
  void fake_nvidia_smi(const std::string& body) {
    // The marker is written before the body runs, so even a script that fails or hangs leaves a
    // trace.
    const auto script = bin_.path() / "nvidia-smi";
    std::ofstream(script) << "#!/bin/sh\necho run >> '" << marker().string() << "'\n"
                          << body << "\n";
    ::chmod(script.c_str(), 0755);
  }
  core::EnvironmentOptions environment() const {
    // The script's folder comes first, so it wins over an installed nvidia-smi; the system folders
    // let the script find sleep.
    return {
        .inherit = true, .set = {{"PATH", bin_.path().string() + ":/usr/bin:/bin"}}, .unset = {}};
  }
  std::filesystem::path marker() const { return bin_.path() / "ran"; }

  ScopedTempFolder bin_;
};

TEST_F(GpuProbeTest, NameIsTheFirstLineOfNvidiaSmi) {
  const struct {
    std::string body;
    std::optional<std::string> name;
  } cases[] = {
      {R"(printf '  NVIDIA GeForce RTX 4090 \r\nNVIDIA RTX A2000\n')", "NVIDIA GeForce RTX 4090"},
      {"echo '   '", std::nullopt},
      {"echo 'NVIDIA T4'; exit 9", std::nullopt},
  };
  // The first line is trimmed, including its carriage return. A blank line or a non-zero exit
  // loses the name, even when one was printed, but the other two fields stay "cuda" and true.
  for (const auto& c : cases) {
    fake_nvidia_smi(c.body);
    EXPECT_EQ(probe_gpu(true, environment(), 10s), (GpuProbe{c.name, "cuda", true})) << c.body;
  }
}

TEST_F(GpuProbeTest, WithoutTheDriverNothingRuns) {
  fake_nvidia_smi("echo 'NVIDIA T4'");
  EXPECT_EQ(probe_gpu(false, environment(), 10s), GpuProbe{});
  EXPECT_FALSE(std::filesystem::exists(marker()));
}

TEST_F(GpuProbeTest, MissingOrHangingToolLeavesTheNameOut) {
  // Not on the path.
  EXPECT_EQ(
      probe_gpu(true, {.inherit = true, .set = {{"PATH", bin_.path().string()}}, .unset = {}}, 10s),
      (GpuProbe{std::nullopt, "cuda", true}));
  // Hangs: stopped after the time limit.
  fake_nvidia_smi("echo 'NVIDIA T4'; exec sleep 300");
  // The name is printed before the hang, yet a run that is cut off does not count. With exec,
  // sleep takes over the shell's process, so stopping that process ends the sleep too.
  EXPECT_EQ(probe_gpu(true, environment(), 100ms), (GpuProbe{std::nullopt, "cuda", true}));
}

TEST(GpuNames, CachedValuesAreStable) {
  // Only agreement between two calls is checked, as the values depend on the machine.
  EXPECT_EQ(gpu_probe_cached(), gpu_probe_cached());
  EXPECT_EQ(gpu_names(), gpu_names());
}

}  // namespace
}  // namespace zorvik::platform
