#include "shell/file_dialog.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace zorvik::shell {
namespace {

// The user's videos folder when the desktop names one that exists, else the home folder.
std::string default_save_folder() {
  const char* videos = g_get_user_special_dir(G_USER_DIRECTORY_VIDEOS);
  std::error_code error;
  if (videos != nullptr && std::filesystem::is_directory(videos, error)) {
    return videos;
  }
  return g_get_home_dir();
}

// Where an open dialog starts: the folder `default_path` names (a folder chooser's current
// choice), else the folder holding the file it names, else the home folder. GTK's own chooser
// left without a folder starts in "Recent", where a path typed into the location bar is never
// taken: Enter there selects nothing and "Open" stays greyed.
std::string open_start_folder(const std::optional<std::string>& default_path) {
  std::error_code error;
  if (default_path) {
    const std::filesystem::path path(*default_path);
    if (path.is_absolute() && std::filesystem::is_directory(path, error)) {
      return path.string();
    }
    if (path.is_absolute() && path.has_parent_path() &&
        std::filesystem::is_directory(path.parent_path(), error)) {
      return path.parent_path().string();
    }
  }
  return g_get_home_dir();
}

GtkFileChooserNative* create_dialog(const FileDialogRequest& request, GtkWindow* parent) {
  GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
  if (request.save) {
    action = GTK_FILE_CHOOSER_ACTION_SAVE;
  } else if (request.directory) {
    action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
  }
  const char* title = request.title ? request.title->c_str() : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), parent != nullptr);
  if (!request.save) {
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    gtk_file_chooser_set_current_folder(chooser, open_start_folder(request.default_path).c_str());
  } else {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    const std::filesystem::path path(request.default_path.value_or(std::string()));
    if (path.is_absolute() && path.has_parent_path()) {
      gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    } else {
      // Without a folder the chooser would open in the program's working folder.
      gtk_file_chooser_set_current_folder(chooser, default_save_folder().c_str());
    }
    if (path.has_filename()) {
      gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    }
  }
  if (!request.directory || request.save) {
    for (const auto& filter : request.filters) {
      GtkFileFilter* gtk_filter = gtk_file_filter_new();
      gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
      for (const auto& extension : filter.extensions) {
        gtk_file_filter_add_pattern(gtk_filter, ("*." + extension).c_str());
      }
      gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    if (request.filters.empty()) {
      // "*" is what "*.*" means on Windows: every file, with or without an extension.
      GtkFileFilter* all = gtk_file_filter_new();
      gtk_file_filter_set_name(all, "All Files");
      gtk_file_filter_add_pattern(all, "*");
      gtk_file_chooser_add_filter(chooser, all);
    }
  }
  return dialog;
}

// Paths as text: a name that is not UTF-8 has its invalid parts replaced by U+FFFD.
FileDialogResult chosen_paths(GtkFileChooserNative* dialog) {
  GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
  std::vector<std::string> paths;
  for (GSList* item = files; item != nullptr; item = item->next) {
    auto* name = static_cast<char*>(item->data);
    char* valid = g_utf8_make_valid(name, -1);
    paths.emplace_back(valid);
    g_free(valid);
    g_free(name);
  }
  g_slist_free(files);
  if (paths.empty()) {
    return std::nullopt;
  }
  return paths;
}

struct AsyncDialog {
  GtkFileChooserNative* dialog;
  std::function<void(FileDialogResult)> done;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  std::unique_ptr<AsyncDialog> state(static_cast<AsyncDialog*>(data));
  FileDialogResult result;
  if (response == GTK_RESPONSE_ACCEPT) {
    result = chosen_paths(state->dialog);
  }
  gtk_native_dialog_destroy(native);
  g_object_unref(state->dialog);
  state->done(std::move(result));
}

}  // namespace

FileDialogResult run_file_dialog(const FileDialogRequest& request, GtkWindow* parent) {
  GtkFileChooserNative* dialog = create_dialog(request, parent);
  FileDialogResult result;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    result = chosen_paths(dialog);
  }
  gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(dialog));
  g_object_unref(dialog);
  return result;
}

void show_file_dialog(const FileDialogRequest& request, GtkWindow* parent,
                      std::function<void(FileDialogResult)> done) {
  GtkFileChooserNative* dialog = create_dialog(request, parent);
  auto* state = new AsyncDialog{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace zorvik::shell
