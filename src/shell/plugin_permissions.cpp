/*
 * Splits a page command name into plug-in and command, and decides from a fixed compile-time table
 * whether the pair may run. `dispatch_plugin_command` asks `plugin_command_granted` before it
 * chooses a handler and answers a refusal with `plugin_not_allowed_text`. The functions keep no
 * state, so the answer for a pair is the same throughout a run.
 */
#include "shell/plugin_permissions.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace zorvik::shell {
namespace {

// One permitted pair. The views refer to string literals, which live as long as the program, so
// the table owns no text.
struct Grant {
  std::string_view plugin;
  std::string_view command;
};

// The default sets of the core plug-ins, the dialog and updater plug-ins' default sets, `restart`
// of the process plug-in and `open_url` of the opener plug-in.
constexpr std::array kGrant = std::to_array<Grant>({
    {"app", "bundle_type"},
    {"app", "identifier"},
    {"app", "name"},
    {"app", "register_listener"},
    {"app", "remove_listener"},
    {"app", "supports_multiple_windows"},
    {"app", "version"},
    {"app", "shell_version"},
    {"dialog", "message"},
    {"dialog", "open"},
    {"dialog", "save"},
    {"event", "emit"},
    {"event", "emit_to"},
    {"event", "listen"},
    {"event", "unlisten"},
    {"image", "from_bytes"},
    {"image", "from_path"},
    {"image", "new"},
    {"image", "rgba"},
    {"image", "size"},
    {"menu", "append"},
    {"menu", "create_default"},
    {"menu", "get"},
    {"menu", "insert"},
    {"menu", "is_checked"},
    {"menu", "is_enabled"},
    {"menu", "items"},
    {"menu", "new"},
    {"menu", "popup"},
    {"menu", "prepend"},
    {"menu", "remove"},
    {"menu", "remove_at"},
    {"menu", "set_accelerator"},
    {"menu", "set_as_app_menu"},
    {"menu", "set_as_help_menu_for_nsapp"},
    {"menu", "set_as_window_menu"},
    {"menu", "set_as_windows_menu_for_nsapp"},
    {"menu", "set_checked"},
    {"menu", "set_enabled"},
    {"menu", "set_icon"},
    {"menu", "set_text"},
    {"menu", "text"},
    {"opener", "open_url"},
    {"path", "basename"},
    {"path", "dirname"},
    {"path", "extname"},
    {"path", "is_absolute"},
    {"path", "join"},
    {"path", "normalize"},
    {"path", "resolve"},
    {"path", "resolve_directory"},
    {"process", "restart"},
    {"resources", "close"},
    {"tray", "get_by_id"},
    {"tray", "new"},
    {"tray", "remove_by_id"},
    {"tray", "set_icon"},
    {"tray", "set_icon_as_template"},
    {"tray", "set_icon_with_as_template"},
    {"tray", "set_menu"},
    {"tray", "set_show_menu_on_left_click"},
    {"tray", "set_temp_dir_path"},
    {"tray", "set_title"},
    {"tray", "set_tooltip"},
    {"tray", "set_visible"},
    {"updater", "check"},
    {"updater", "download"},
    {"updater", "download_and_install"},
    {"updater", "install"},
    {"webview", "get_all_webviews"},
    {"webview", "internal_toggle_devtools"},
    {"webview", "webview_position"},
    {"webview", "webview_size"},
    {"window", "activity_name"},
    {"window", "available_monitors"},
    {"window", "current_monitor"},
    {"window", "cursor_position"},
    {"window", "get_all_windows"},
    {"window", "inner_position"},
    {"window", "inner_size"},
    {"window", "internal_toggle_maximize"},
    {"window", "is_always_on_top"},
    {"window", "is_closable"},
    {"window", "is_decorated"},
    {"window", "is_enabled"},
    {"window", "is_focused"},
    {"window", "is_fullscreen"},
    {"window", "is_maximizable"},
    {"window", "is_maximized"},
    {"window", "is_minimizable"},
    {"window", "is_minimized"},
    {"window", "is_resizable"},
    {"window", "is_visible"},
    {"window", "monitor_from_point"},
    {"window", "outer_position"},
    {"window", "outer_size"},
    {"window", "primary_monitor"},
    {"window", "scale_factor"},
    {"window", "scene_identifier"},
    {"window", "theme"},
    {"window", "title"},
});
// Adding or removing a grant fails to compile until this count is changed too, which makes a
// change to the page's rights a deliberate one. The header's comment repeats the number.
static_assert(kGrant.size() == 101);

constexpr std::string_view kPrefix = "plugin:";

}  // namespace

// The name splits at the first bar after the prefix, so `plugin:a|b|c` gives plug-in `a` and
// command `b|c`. The result owns copies, so it may outlive `name`.
std::optional<PluginCommand> parse_plugin_command(std::string_view name) {
  if (!name.starts_with(kPrefix)) {
    return std::nullopt;
  }
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  // Both halves must be non-empty: `plugin:|listen` has its bar at 0, and in `plugin:event|` the
  // bar is at 5 of 6 characters, so 5 + 1 equals the size.
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == name.size()) {
    return std::nullopt;
  }
  return PluginCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

// Both parts must match exactly, letter case included; there are no wildcards. A grant does not
// promise a handler: the `menu` commands pass here, yet the dispatcher has no branch for that
// plug-in and answers that the command is not found.
bool plugin_command_granted(std::string_view plugin, std::string_view command) {
  return std::ranges::any_of(kGrant, [&](const Grant& grant) {
    return grant.plugin == plugin && grant.command == command;
  });
}

std::string plugin_not_allowed_text(std::string_view plugin, std::string_view command) {
  std::string text = "plugin:";
  text += plugin;
  text += '|';
  text += command;
  text += " not allowed";
  return text;
}

}  // namespace zorvik::shell
