// The one temporary folder: a folder that lives as long as its owner and is removed, with all it
// holds, when the owner drops it (through core's descriptor walk, which never follows a link out
// of it). Made fresh under a name nobody holds, or taken over from a caller that made it.
#pragma once

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zorvik::core {

class TempFolder {
 public:
  // A fresh folder "<parent>/<prefix>XXXXXX" (mkdtemp: a name nobody else holds, mode 0700);
  // `parent` must exist. The system's error.
  static std::expected<TempFolder, std::error_code> create_in(const std::filesystem::path& parent,
                                                              std::string_view prefix);
  // Owns `folder`, which the caller made.
  static TempFolder adopt(std::filesystem::path folder) { return TempFolder(std::move(folder)); }

  TempFolder(TempFolder&& other) noexcept;
  TempFolder& operator=(TempFolder&& other) noexcept;
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder();

  // Empty once moved from or removed.
  const std::filesystem::path& path() const { return path_; }

  // Removes the folder now, as the drop would; the first failure, if any (what failed to go
  // stays, and is no longer this object's).
  std::error_code remove();

 private:
  explicit TempFolder(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace zorvik::core
