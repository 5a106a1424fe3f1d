// The system's file chooser (GtkFileChooserNative, which goes through the desktop portal when
// one runs): open one or several files or folders, or a save path.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWindow GtkWindow;

namespace zorvik::shell {

struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  bool save = false;
  bool directory = false;  // open only
  bool multiple = false;   // open only
  std::optional<std::string> title;
  std::vector<FileFilter> filters;
  // Save: the folder to open in (the parent) and the proposed name (the last component). Open:
  // the folder to start in (the path itself when it is a folder, else its parent).
  std::optional<std::string> default_path;
};

// The chosen paths, or nothing when the user cancelled or no dialog could be shown.
using FileDialogResult = std::optional<std::vector<std::string>>;

// Shows the dialog and waits for it (it runs its own loop); for the dialog child. GTK must be
// initialised.
FileDialogResult run_file_dialog(const FileDialogRequest& request, GtkWindow* parent = nullptr);

// Shows the dialog without blocking the main loop and calls `done` on the main thread.
void show_file_dialog(const FileDialogRequest& request, GtkWindow* parent,
                      std::function<void(FileDialogResult)> done);

}  // namespace zorvik::shell
