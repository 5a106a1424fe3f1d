// `plugin:dialog|open`, `save` and `message`: the system's file chooser and a message box,
// modal to the main window, without holding the event loop.
#include "core/dialog_paths.hpp"
#include "shell/file_dialog.hpp"
#include "shell/shell_core.hpp"

#include <gtk/gtk.h>

namespace zorvik::shell {
namespace {

// A missing key and a value of another type both count as absent, so a malformed option falls back
// to the default instead of throwing.
std::optional<std::string> optional_text(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

bool flag(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

// Reads the page's options leniently; options must be an object. For a save dialog, directory and
// multiple are not read and keep the request's defaults.
FileDialogRequest read_request(const nlohmann::json& options, bool save) {
  FileDialogRequest request;
  request.save = save;
  request.title = optional_text(options, "title");
  request.default_path = optional_text(options, "defaultPath");
  if (!save) {
    request.directory = flag(options, "directory");
    request.multiple = flag(options, "multiple");
  }
  if (const auto filters = options.find("filters");
      filters != options.end() && filters->is_array()) {
    for (const auto& entry : *filters) {
      // Entries that are not objects are skipped, and so are extensions that are not strings. A
      // filter without a name or without extensions is still added, with those parts empty.
      if (!entry.is_object()) {
        continue;
      }
      FileFilter filter;
      filter.name = optional_text(entry, "name").value_or("");
      if (const auto extensions = entry.find("extensions");
          extensions != entry.end() && extensions->is_array()) {
        for (const auto& extension : *extensions) {
          if (extension.is_string()) {
            filter.extensions.push_back(extension.get<std::string>());
          }
        }
      }
      request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

// Carries the reply through GTK's untyped user data. It is allocated when the dialog is built and
// freed by on_message_response.
struct MessageBox {
  PluginReply reply;
};

void on_message_response(GtkDialog* dialog, gint response, gpointer data) {
  // Takes ownership first, so the box is freed when the handler returns. The handler must
  // therefore run only once for each dialog, which destroying the dialog here ensures.
  std::unique_ptr<MessageBox> box(static_cast<MessageBox*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  // Closing the window without pressing a button gives another response code, so it answers false,
  // just like No and Cancel.
  const bool yes = response == GTK_RESPONSE_YES || response == GTK_RESPONSE_OK;
  box->reply(true, yes ? "true" : "false");
}

// Builds the box, shows it and returns at once; the answer comes later through
// on_message_response. An unknown kind is shown as info.
void show_message(ShellCore& core, const nlohmann::json& args, PluginReply reply) {
  const std::string message = optional_text(args, "message").value_or("");
  const auto kind = optional_text(args, "kind").value_or("info");
  const GtkMessageType type = kind == "error"     ? GTK_MESSAGE_ERROR
                              : kind == "warning" ? GTK_MESSAGE_WARNING
                                                  : GTK_MESSAGE_INFO;
  // The text goes through "%s" because GTK takes this argument as a printf format, and a percent
  // sign in the page's message would otherwise be read as a conversion. The box starts without
  // buttons, as they are added below.
  GtkWidget* dialog = gtk_message_dialog_new(core.main_window, GTK_DIALOG_MODAL, type,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  if (const auto title = optional_text(args, "title")) {
    gtk_window_set_title(GTK_WINDOW(dialog), title->c_str());
  }
  const auto buttons = args.find("buttons");
  // An object brings its own labels, with Cancel and OK filling in for missing ones. In the fixed
  // labels below, the underscore marks the mnemonic letter. Any other value, or none, gives a
  // single OK button.
  if (buttons != args.end() && buttons->is_object()) {
    const auto cancel = optional_text(*buttons, "cancel").value_or("Cancel");
    const auto ok = optional_text(*buttons, "ok").value_or("OK");
    gtk_dialog_add_button(GTK_DIALOG(dialog), cancel.c_str(), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), ok.c_str(), GTK_RESPONSE_OK);
  } else if (buttons != args.end() && *buttons == "YesNo") {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_No", GTK_RESPONSE_NO);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Yes", GTK_RESPONSE_YES);
  } else if (buttons != args.end() && *buttons == "OkCancel") {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  } else {
    gtk_dialog_add_button(GTK_DIALOG(dialog), "_OK", GTK_RESPONSE_OK);
  }
  g_signal_connect(dialog, "response", G_CALLBACK(on_message_response),
                   new MessageBox{std::move(reply)});
  gtk_widget_show(dialog);
}

}  // namespace

// Arguments must be an object, or the reply is an error and no dialog appears. The message command
// reads its settings from the top level of the arguments, while the file dialogs read theirs from
// "options". Any command other than message and save is handled as open.
void dialog_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                   PluginReply reply) {
  if (!args.is_object()) {
    reply(false, json_text(invalid_args_text("options", command, "expected an object")));
    return;
  }
  if (command == "message") {
    show_message(core, args, std::move(reply));
    return;
  }
  const bool save = command == "save";
  const auto options = args.find("options");
  const nlohmann::json empty = nlohmann::json::object();
  const FileDialogRequest request =
      read_request(options != args.end() && options->is_object() ? *options : empty, save);
  // Decided before the dialog is shown, because the callback receives only the paths and the shape
  // of the answer depends on what was asked.
  const bool list = !save && request.multiple;
  show_file_dialog(request, core.main_window,
                   [reply = std::move(reply), list, save](FileDialogResult result) {
                     // Paths are recorded before the reply is sent, so the record is already made
                     // when the page learns of them.
                     if (result) {
                       core::record_dialog_paths(
                           *result, save ? core::DialogKind::saved : core::DialogKind::opened);
                     }
                     // No result is answered with null as a success, not as an error. With
                     // multiple set, one chosen file still gives an array, such as ["/a"]; without
                     // it the answer is the plain string "/a".
                     if (!result) {
                       reply(true, "null");
                     } else if (list) {
                       reply(true, nlohmann::json(*result).dump(
                                       -1, ' ', false, nlohmann::json::error_handler_t::replace));
                     } else {
                       reply(true, json_text(result->front()));
                     }
                   });
}

}  // namespace zorvik::shell
