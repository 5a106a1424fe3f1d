// One application run per data folder: an exclusive lock on `instance.lock` in the folder, held
// for as long as the process lives. The kernel lets go of it when the process ends, however it
// ends, and the descriptor never reaches a child program (a child that outlives the run must not
// hold the folder). The application takes it after the former folder is carried over and before
// anything else writes there; the dialog child, the MCP bridge and the crash reporter never do.
#pragma once

#include "core/unique_fd.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::app {

inline constexpr std::string_view kDataFolderLockName = "instance.lock";

// A run that closed its window may still be ending (the exit handling waits up to 3 s for the
// analytics): a new start waits this long for it before it gives up.
inline constexpr std::chrono::milliseconds kDataFolderLockWait{5000};

struct DataFolderLockError {
  bool held_elsewhere = false;  // another run holds the folder (else the file failed)
  std::string message;          // an English sentence
};

class DataFolderLock {
 public:
  // Creates the lock file when it is missing (0600, never through a link) and locks it, waiting
  // at most `wait` for another process to let go.
  static std::expected<DataFolderLock, DataFolderLockError> acquire(
      const std::filesystem::path& data_folder,
      std::chrono::milliseconds wait = kDataFolderLockWait);

 private:
  explicit DataFolderLock(core::UniqueFd fd) : fd_(std::move(fd)) {}
  core::UniqueFd fd_;
};

}  // namespace zorvik::app
