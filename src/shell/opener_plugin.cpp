// `plugin:opener|open_url`: an address inside the opener scope opens in the system browser
// (xdg-open); anything else is refused.
#include "shell/shell_core.hpp"
#include "shell/url_scope.hpp"

#include "core/desktop_open.hpp"

namespace zorvik::shell {

// Validates in three steps, argument shape, scope, launch, and each failure answers the page and
// returns, so `reply` runs once on each path.
void opener_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                   PluginReply reply) {
  if (command != "open_url") {
    reply(false, json_text(command_not_found_text("plugin:opener|" + std::string(command))));
    return;
  }
  const auto url = args.is_object() ? args.find("url") : args.end();
  // The object test comes first, so `url` is not dereferenced for arguments of another type; a
  // missing `url` and a non-string one get the same rejection.
  if (!args.is_object() || url == args.end() || !url->is_string()) {
    reply(false, json_text(invalid_args_text("url", command, "expected a string")));
    return;
  }
  const std::string address = url->get<std::string>();
  // The scope check has to stay ahead of the launch, which hands the address to another program.
  if (!url_in_scope(address, core.config.opener_scope)) {
    reply(false, json_text("Not allowed to open url " + address));
    return;
  }
  if (auto opened = core::open_with_desktop(address); !opened) {
    reply(false, json_text("Failed to open url " + address + ": " + opened.error().message()));
    return;
  }
  reply(true, "null");
}

}  // namespace zorvik::shell
