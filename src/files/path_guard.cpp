#include "files/path_guard.hpp"

#include "core/ascii_text.hpp"
#include "core/beneath.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "storage/path_text.hpp"
#include "store/store_errors.hpp"

#include <sys/stat.h>

#include <optional>
#include <vector>

namespace zorvik::files {
namespace {

bool is_drive_prefix(std::string_view name) {
  return name.size() == 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// The entry directly in `canonical_base` that `requested` names on its way (a plain name right
// after the first of its leading folders that resolves to the base), as `requested` spells it.
std::optional<std::filesystem::path> entry_below(const std::filesystem::path& requested,
                                                 const std::filesystem::path& canonical_base) {
  const std::vector<std::filesystem::path> names(requested.begin(), requested.end());
  std::filesystem::path prefix;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    prefix /= names[i];
    const auto& next = names[i + 1];
    if (next.empty() || next == "." || next == "..") {
      continue;
    }
    std::error_code ec;
    if (const auto resolved = std::filesystem::canonical(prefix, ec);
        !ec && resolved == canonical_base) {
      return prefix / next;
    }
  }
  return std::nullopt;
}

}  // namespace

TextResult<std::filesystem::path> project_path_guard(const std::filesystem::path& base,
                                                     std::string_view folder) {
  const std::filesystem::path requested(folder);
  if (!requested.is_absolute()) {
    return std::unexpected(std::string(kProjectDirNotAbsolute));
  }
  std::error_code ec;
  const auto canonical_base = std::filesystem::canonical(base, ec);
  if (ec) {
    return std::unexpected(std::string(kDataFolderMissing));
  }
  auto canonical = std::filesystem::canonical(requested, ec);
  if (ec) {
    return std::unexpected(folder_missing_text(folder));
  }
  // The project folder is the entry directly in the base on the way the caller named: one that is
  // itself a link leads elsewhere (wherever the canonical path then lies), and the store neither
  // lists, reads, writes nor deletes through one, so no command works through it either.
  if (const auto entry = entry_below(requested, canonical_base)) {
    struct stat info {};
    if (::lstat(entry->c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return std::unexpected(store::project_folder_link_text(storage::path_text(*entry)));
    }
  }
  if (canonical != canonical_base && core::path_within(canonical, canonical_base)) {
    return canonical;
  }
  return std::unexpected(std::string(kOnlyInProject));
}

TextResult<std::filesystem::path> validate_rel_path(std::string_view rel_path) {
  if (rel_path.empty()) {
    return std::unexpected(std::string(kNoFileName));
  }
  const auto refuse = [&] { return std::unexpected(bad_rel_path_text(rel_path)); };
  if (rel_path.front() == '/' || rel_path.front() == '\\') {
    return refuse();  // a root, or a network share
  }
  std::filesystem::path cleaned;
  std::size_t names = 0;
  bool first = true;
  std::size_t start = 0;
  while (start <= rel_path.size()) {
    const std::size_t stop = rel_path.find_first_of("/\\", start);
    const auto name = rel_path.substr(
        start, stop == std::string_view::npos ? std::string_view::npos : stop - start);
    if (name == ".." || (first && is_drive_prefix(name.substr(0, 2)))) {
      return refuse();
    }
    if (!name.empty() && name != ".") {
      if (name.size() > kMaxRelNameBytes || ++names > kMaxRelPathNames) {
        return refuse();
      }
      cleaned /= std::filesystem::path(name);
    }
    first = false;
    if (stop == std::string_view::npos) {
      break;
    }
    start = stop + 1;
  }
  if (cleaned.empty() || cleaned.native().size() > kMaxRelPathBytes) {
    return refuse();
  }
  return cleaned;
}

std::string path_ext_lower(const std::filesystem::path& path) {
  auto extension = path.filename().extension().native();
  if (extension.empty()) {
    return {};
  }
  return core::ascii_lower(core::utf8_lossy(std::string_view(extension).substr(1)));
}

}  // namespace zorvik::files
