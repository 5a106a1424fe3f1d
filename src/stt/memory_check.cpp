/*
 * Judges whether a model of a given size fits in the memory the kernel reports. The reader hands
 * the text of /proc/meminfo and the overcommit mode to the parser, which opens no file itself. The
 * final check compares the resulting status with the model's size. A status that could not be
 * obtained travels as an empty optional and lets the model through, so a failed read does not
 * block transcription.
 */
#include "stt/memory_check.hpp"

#include "core/number_text.hpp"
#include "core/read_file.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <string>

namespace zorvik::stt {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

}  // namespace

std::optional<MemoryStatus> memory_status_from(std::string_view meminfo, bool strict_overcommit) {
  std::map<std::string, std::uint64_t, std::less<>> kib;
  while (!meminfo.empty()) {
    const auto newline = meminfo.find('\n');
    std::string_view line = meminfo.substr(0, newline);
    meminfo.remove_prefix(newline == std::string_view::npos ? meminfo.size() : newline + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    std::string_view value = line.substr(colon + 1);
    // An all-blank value makes the search return npos; the minimum turns that into the full
    // length, so `remove_prefix` stays in range.
    value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
    // The number in front of its unit ("8048 kB").
    if (const auto number = core::parse_whole_integer<std::uint64_t>(
            value.substr(0, value.find_first_not_of("0123456789")))) {
      // `emplace` keeps the first of two lines with the same name. Values stay in KiB here and
      // `get` multiplies them: 8048 becomes 8241152 bytes.
      kib.emplace(std::string(line.substr(0, colon)), *number);
    }
  }
  const auto get = [&](std::string_view name) -> std::optional<std::uint64_t> {
    const auto found = kib.find(name);
    if (found == kib.end()) {
      return std::nullopt;
    }
    return found->second * 1024;
  };
  const auto available = get("MemAvailable");
  if (!available) {
    return std::nullopt;
  }
  MemoryStatus out;
  out.available_physical = *available;
  const auto limit = get("CommitLimit");
  const auto committed = get("Committed_AS");
  // More committed than the limit gives 0 instead of a wrapped unsigned number. If either figure
  // is missing, strict mode uses the other sum too.
  if (strict_overcommit && limit && committed) {
    out.available_commit = *limit > *committed ? *limit - *committed : 0;
  } else {
    out.available_commit = *available + get("SwapFree").value_or(0);
  }
  return out;
}

std::optional<MemoryStatus> read_memory_status() {
  // Files of /proc tell no size: a generous cap.
  const auto meminfo = core::read_file("/proc/meminfo", kMiB);
  if (!meminfo) {
    return std::nullopt;
  }
  // An unreadable mode counts as not strict.
  const auto mode = core::read_file("/proc/sys/vm/overcommit_memory", kMiB).value_or("0");
  return memory_status_from(*meminfo, mode.starts_with("2"));
}

core::Status check_memory_for_model(std::uint64_t model_bytes,
                                    const std::optional<MemoryStatus>& status) {
  if (!status) {
    return {};
  }
  const std::uint64_t need = model_bytes + 600 * kMiB;
  const std::uint64_t need_commit = model_bytes + 1368 * kMiB;
  if (status->available_physical >= need && status->available_commit >= need_commit) {
    return {};
  }
  // 1368 is 600 + 768, so taking 768 MiB off the commit figure makes it comparable with `need`. A
  // 1000 MiB model needs 1600 MiB; with 3000 MiB physical and 2000 MiB commit it fails on commit
  // (2368), and the message shows 1232 MiB left, as 1.2 GB.
  const std::uint64_t commit_left =
      status->available_commit > 768 * kMiB ? status->available_commit - 768 * kMiB : 0;
  const double left = static_cast<double>(std::min(status->available_physical, commit_left));
  return std::unexpected(core::error_with_detail(
      core::app_error_new(
          "out_of_memory",
          fmt::format("หน่วยความจำเหลือไม่พอให้ถอดเสียงในเครื่อง (ต้องใช้ราว {:.1f} GB เหลือ {:.1f} GB) "
                      "ปิดโปรแกรมอื่นแล้วกดถอดเสียงใหม่ หรือเปลี่ยนไปถอดเสียงผ่านคลาวด์ที่หน้าตั้งค่า",
                      static_cast<double>(need) / kGiB, left / kGiB)),
      fmt::format("avail_phys={} avail_commit={} need={}", status->available_physical,
                  status->available_commit, need)));
}

}  // namespace zorvik::stt
