#include "app/pick_dialog_child.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
#include "shell/file_dialog.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>

namespace zorvik::app {
namespace {

std::string read_all_input() {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR)
      continue;
    if (read <= 0)
      break;  // a read failure keeps what was read so far
    text.append(buffer, static_cast<std::size_t>(read));
  }
  return text;
}

bool write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::string pick_reply_line(const std::optional<std::vector<std::string>>& paths) {
  return core::record::write(PickReply{paths})
             .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
         "\n";
}

int run_dialog_child() {
  std::string text = read_all_input();
  if (!core::is_valid_utf8(text)) {
    text.clear();
  }
  const auto options = parse_pick_options(text);
  if (!options) {
    return kUnreadableRequestStatus;
  }
  std::optional<std::vector<std::string>> paths;
  // No display: the dialog cannot be shown, which counts as a cancelled one.
  if (gtk_init_check(nullptr, nullptr)) {
    shell::FileDialogRequest request;
    request.save = options->kind == "save";
    request.directory = options->directory;
    request.multiple = options->multiple;
    request.title = options->title;
    request.default_path = options->default_path;
    for (const auto& filter : options->filters) {
      request.filters.push_back(shell::FileFilter{filter.name, filter.extensions});
    }
    // FIXME: `owner` names a Windows window handle; on X11 the dialog opens without an owner
    // until the application passes its own window id.
    paths = shell::run_file_dialog(request);
  }
  return write_all(pick_reply_line(paths)) ? 0 : kReplyNotWrittenStatus;
}

}  // namespace zorvik::app
