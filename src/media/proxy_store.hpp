// The space proxies take across all projects: finding them, removing one, keeping their total
// under a cap by removing the least recently used, and the usage and clearing the settings
// screen shows. Only the finished videos of imported sources count; nothing else is touched.
#pragma once

#include "media/proxy_files.hpp"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace zorvik::media {

inline constexpr std::uint64_t kProxyCapBytes = 5ull * 1024 * 1024 * 1024;

struct ProxyEntry {
  std::filesystem::path folder;  // the source folder holding the video
  std::uint64_t size = 0;
  std::uint64_t last_use = 0;  // milliseconds since 1970
  ProxyTier tier = ProxyTier::full;
};

// The proxy videos below the projects root `root` (<root>/<project>/media/<source>/proxy.mp4 and
// proxy360.mp4), the full tier of a folder before its quick one, in listing order. Every project
// counts once, a folder of the root or a link there to a folder elsewhere (a project all the
// same); inside a project only real folders (no links) are walked, only source folders that hold
// a "source.json", and only regular files are listed. Last use is the later of the metadata's
// `createdAt` and `usedAt`, else the video's modification time.
std::vector<ProxyEntry> list_proxies(const std::filesystem::path& root);

// Removes the tier's metadata, then its video; the video's size when it was removed, else 0.
std::uint64_t remove_proxy(const std::filesystem::path& source_folder, ProxyTier tier);

// Removes the least recently used proxies below the projects root `root` until their total is at
// most `cap`, never one of `current`'s (the same folder, however its path is spelt).
void evict_proxies(const std::filesystem::path& root, const std::filesystem::path& current,
                   std::uint64_t cap = kProxyCapBytes);

struct ProxyUsage {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;

  // {files, bytes, capBytes}.
  static const core::record::Table& fields();
};

// What `list_proxies` finds, counted.
ProxyUsage proxy_usage(const std::filesystem::path& root);

// Removes every proxy below `root`; what was removed.
ProxyUsage clear_proxies(const std::filesystem::path& root);

}  // namespace zorvik::media
