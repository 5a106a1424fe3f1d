// The asset scope that the shell installs, and the test host beside it: the files and folders
// the page may load through the asset scheme, and the rules by which a requested path is let
// through. A requested path is resolved first
// (absolute, no ".." component, links followed, a regular file) and only then compared with
// the scope, so neither a ".." nor a link inside an allowed folder reaches outside it. An allowed
// path is resolved once, when it is allowed: a link re-pointed later opens nothing new.
#pragma once

#include "core/asset_scope.hpp"

#include <expected>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace zorvik::core {

enum class AssetRefusal {
  bad_path = 1,  // not absolute, holds "..", a NUL or an invalid escape
  not_found,     // missing, or not a regular file once links are followed
  forbidden,     // outside the scope
};

class AssetScopeSet final : public AssetScope {
 public:
  void allow_file(const std::filesystem::path& file) override;
  void allow_directory(const std::filesystem::path& folder, DirectoryScope scope) override;

  // The real file behind a request path (the percent-decoded path of the URL), when the scope
  // allows it.
  std::expected<std::filesystem::path, AssetRefusal> resolve(std::string_view decoded_path) const;

 private:
  // Each holds resolved paths (links followed as far as the path existed when it was allowed),
  // each at most once; all guarded by mutex_.
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> files_;
  std::set<std::filesystem::path> entry_folders_;  // their direct entries
  std::set<std::filesystem::path> tree_folders_;   // everything below them
};

}  // namespace zorvik::core
