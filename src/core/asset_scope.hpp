// The web view's asset scope: the files and folders the front end may load through the asset
// protocol. Features only ever add to it. The desktop shell installs the real scope at start-up
// (`asset_scope_set.hpp`; the test host installs the same); until one is installed, additions go
// nowhere, so work started without a front end (tests, start-up tasks) needs no scope at all.
#pragma once

#include <filesystem>
#include <memory>

namespace zorvik::core {

// How much of a folder an allowance covers.
enum class DirectoryScope {
  entries = 1,  // the folder's direct entries
  recursive,    // the folder and everything below it, also what is created there later
};

// Implementations are callable from any thread and may throw; the free functions below swallow
// every failure, because no caller may fail because of the scope.
class AssetScope {
 public:
  virtual ~AssetScope() = default;
  virtual void allow_file(const std::filesystem::path& file) = 0;
  virtual void allow_directory(const std::filesystem::path& folder, DirectoryScope scope) = 0;
};

// Installs the process-wide scope; null uninstalls it.
void install_asset_scope(std::shared_ptr<AssetScope> scope);

// The installed scope, or null.
std::shared_ptr<AssetScope> installed_asset_scope();

// Adds to the installed scope, if any. Never fails.
void asset_scope_allow_file(const std::filesystem::path& file);
void asset_scope_allow_directory(const std::filesystem::path& folder, DirectoryScope scope);

}  // namespace zorvik::core
