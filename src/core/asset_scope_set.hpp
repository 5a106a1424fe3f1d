// The asset scope that the shell installs, and the test host beside it: the files and folders
// the page may load through the asset scheme, and the rules by which a requested path is let
// through. A requested path is resolved first (absolute, no ".." component, links followed) and
// compared with the scope; the real file is then opened once, through the allowed folder's
// descriptor and without following any link (`open_beneath_without_links`), and only what that
// opened is served. So neither a ".." nor a link inside an allowed folder reaches outside it, and
// a name swapped for a link (or a pipe) between the check and the open is refused instead of
// followed (or waited on). An allowed path is resolved once, when it is allowed: a link
// re-pointed later opens nothing new.
#pragma once

#include "core/asset_scope.hpp"
#include "core/unique_fd.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zorvik::core {

enum class AssetRefusal {
  bad_path = 1,  // not absolute, holds "..", a NUL or an invalid escape
  not_found,     // missing, not a regular file, or changed between its check and its open
  forbidden,     // outside the scope
};

// A file the scope let through, open for reading.
struct OpenedAsset {
  UniqueFd fd;
  std::filesystem::path path;  // the real file, for its media type
  std::uint64_t size = 0;      // as the opened file said
};

class AssetScopeSet final : public AssetScope {
 public:
  void allow_file(const std::filesystem::path& file) override;
  void allow_directory(const std::filesystem::path& folder, DirectoryScope scope) override;

  // The real file behind a request path (the percent-decoded path of the URL), opened, when the
  // scope allows it. The open never blocks (O_NONBLOCK); the descriptor reads a regular file.
  std::expected<OpenedAsset, AssetRefusal> open(std::string_view decoded_path) const;

 private:
  // The allowed folder the real path `real` is served from: its parent for an allowed file or
  // an entry of an allowed folder, the allowed tree that holds it otherwise.
  std::expected<std::filesystem::path, AssetRefusal> allowed_root(
      const std::filesystem::path& real) const;

  // Each holds resolved paths (links followed as far as the path existed when it was allowed),
  // each at most once; all guarded by mutex_.
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> entry_folders_;  // their direct entries
  std::set<std::filesystem::path> tree_folders_;   // everything below them
};

}  // namespace zorvik::core
