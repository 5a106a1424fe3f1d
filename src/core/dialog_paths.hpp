// The paths the file dialogs returned during this run, with the kind of dialog that returned
// them: the shell's open and save dialogs and the dialog child of `pick_dialog` record here, and
// a feature that may only touch what the user picked asks here (a file read for the page from
// anywhere on disk, an export written where the user chose). Forgotten when the process ends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace zorvik::core {

enum class DialogKind : std::uint8_t {
  opened = 1,  // an open dialog (files or folders)
  saved,       // a save dialog
};

// Records each path, absolute and lexically normal; relative or empty ones are dropped. At most
// the latest 4096 paths are kept.
void record_dialog_paths(std::span<const std::string> paths, DialogKind kind);

// True when a dialog of `kind` returned `path` (compared absolute and lexically normal) during
// this run.
bool dialog_returned(const std::filesystem::path& path, DialogKind kind);

// Tests only: forgets every recorded path.
void forget_dialog_paths_for_testing();

}  // namespace zorvik::core
