#include "media/proxy_store.hpp"

#include "core/clock.hpp"
#include "media/source_manifest.hpp"
#include "storage/paths.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <algorithm>
#include <optional>
#include <utility>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// A folder as the system tells it apart: a project reached twice (as itself and through a link)
// is one project, and the current source is known however its path was spelt.
using FolderIdentity = std::pair<dev_t, ino_t>;

std::optional<FolderIdentity> folder_identity(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  return FolderIdentity{info.st_dev, info.st_ino};
}

// A real folder, not a link to one: inside a project the walk never leaves it.
bool is_real_folder(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory && !error;
}

bool is_real_file(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular && !error;
}

std::vector<fs::path> folder_entries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) {
    return entries;
  }
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) {
      break;
    }
    entries.push_back(it->path());
  }
  return entries;
}

void add_entry(std::vector<ProxyEntry>& out, const fs::path& source, ProxyTier tier) {
  const fs::path video = source / proxy_file_names(tier).video;
  if (!is_real_file(video)) {
    return;
  }
  std::error_code error;
  const auto size = fs::file_size(video, error);
  if (error) {
    return;
  }
  std::uint64_t last_use = 0;
  if (const auto meta = read_proxy_meta(source, tier)) {
    last_use = std::max(meta->created_at, meta->used_at);
  }
  if (last_use == 0) {
    const auto written = fs::last_write_time(video, error);
    if (error) {
      return;
    }
    last_use = core::unix_millis(written);
  }
  out.push_back(ProxyEntry{source, size, last_use, tier});
}

}  // namespace

std::vector<ProxyEntry> list_proxies(const fs::path& root) {
  std::vector<ProxyEntry> out;
  // The root's project folders only (a real folder holding the store's document): a folder of the
  // user's in a root they chose, or a link to a folder elsewhere, is none, and nothing of it is
  // counted or removed.
  for (const auto& id : storage::list_project_dirs(root)) {
    const fs::path project = root / id;
    if (!is_real_folder(project / "media")) {
      continue;
    }
    for (const auto& source : folder_entries(project / "media")) {
      // A proxy is a file the import's folder owns; anything else of that name is the user's.
      if (!is_real_folder(source) || !is_real_file(source / kManifestFileName)) {
        continue;
      }
      add_entry(out, source, ProxyTier::full);
      add_entry(out, source, ProxyTier::quick);
    }
  }
  return out;
}

std::uint64_t remove_proxy(const fs::path& source_folder, ProxyTier tier) {
  const auto names = proxy_file_names(tier);
  const fs::path video = source_folder / names.video;
  std::error_code error;
  auto size = fs::file_size(video, error);
  if (error) {
    size = 0;
  }
  fs::remove(source_folder / names.meta, error);
  if (!fs::remove(video, error) || error) {
    return 0;
  }
  return size;
}

void evict_proxies(const fs::path& root, const fs::path& current, std::uint64_t cap) {
  const auto current_identity = folder_identity(current);
  auto entries = list_proxies(root);
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    total += entry.size;
  }
  if (total <= cap) {
    return;
  }
  std::stable_sort(entries.begin(), entries.end(), [](const ProxyEntry& a, const ProxyEntry& b) {
    return a.last_use < b.last_use;
  });
  for (const auto& entry : entries) {
    if (total <= cap) {
      break;
    }
    // The walk reaches a linked project through its link, the request through its target.
    if (entry.folder == current ||
        (current_identity && folder_identity(entry.folder) == current_identity)) {
      continue;
    }
    remove_proxy(entry.folder, entry.tier);
    total -= std::min(total, entry.size);
  }
}

ProxyUsage proxy_usage(const fs::path& root) {
  ProxyUsage usage;
  for (const auto& entry : list_proxies(root)) {
    ++usage.files;
    usage.bytes += entry.size;
  }
  return usage;
}

ProxyUsage clear_proxies(const fs::path& root) {
  ProxyUsage removed;
  for (const auto& entry : list_proxies(root)) {
    if (const auto freed = remove_proxy(entry.folder, entry.tier); freed > 0) {
      ++removed.files;
      removed.bytes += freed;
    }
  }
  return removed;
}

namespace {

std::uint64_t proxy_cap_bytes(const ProxyUsage& /*usage*/) {
  return kProxyCapBytes;
}

}  // namespace

const core::record::Table& ProxyUsage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProxyUsage::files>("files"),
      record::written<&ProxyUsage::bytes>("bytes"),
      record::computed<&proxy_cap_bytes>("capBytes"),
  };
  static constexpr record::Table kTable{"ProxyUsage", kFields};
  return kTable;
}

}  // namespace zorvik::media
