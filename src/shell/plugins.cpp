// The plug-in commands of the page: the grant check, then the core plug-ins answered here
// (event, app, resources, process) and the others handed to their own files.
#include "core/json.hpp"
#include "shell/plugin_permissions.hpp"
#include "shell/shell_core.hpp"

#include <webkit2/webkit2.h>

namespace zorvik::shell {
namespace {

std::string full_name(std::string_view plugin, std::string_view command) {
  return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

// Reads a required member of the arguments; the error is the rejection text.
template <typename T>
std::expected<T, std::string> argument(const nlohmann::json& args, std::string_view command,
                                       const char* key) {
  const auto found = args.is_object() ? args.find(key) : args.end();
  // An explicit null counts as missing, so the page gets the same rejection whether it left the
  // key out or sent null.
  if (!args.is_object() || found == args.end() || found->is_null()) {
    return std::unexpected(
        invalid_args_text(key, command, "missing required key " + std::string(key)));
  }
  // `get` throws when the JSON type does not fit, such as text where a number is wanted. Catching
  // it here turns the exception into a rejection for the page.
  try {
    return found->get<T>();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(invalid_args_text(key, command, core::json_library_failure(error)));
  }
}

// A missing or null target means any listener. The caller has already read `event` from `args`, so
// `args` is known to be an object here.
std::expected<EventTarget, std::string> read_target(const nlohmann::json& args,
                                                    std::string_view command) {
  const auto found = args.find("target");
  if (found == args.end() || found->is_null()) {
    return EventTarget{};
  }
  const auto kind = found->is_object() ? found->find("kind") : found->end();
  if (!found->is_object() || kind == found->end() || !kind->is_string()) {
    return std::unexpected(invalid_args_text("target", command, "expected an object with `kind`"));
  }
  if (*kind == "Any") {
    return EventTarget{};
  }
  const auto label = found->find("label");
  // `AnyLabel` needs a string label; without one it falls through to the same rejection as an
  // unknown kind.
  if (*kind == "AnyLabel" && label != found->end() && label->is_string()) {
    return EventTarget{EventTarget::Kind::any_label, label->get<std::string>()};
  }
  return std::unexpected(invalid_args_text("target", command, "unknown target"));
}

// Serves the four granted event commands. The event name is read and checked before the branches,
// so all four share its rejections; whatever is neither `listen` nor `unlisten` is treated as an
// emit.
void event_plugin(ShellCore& core, std::string_view command, const nlohmann::json& args,
                  const PluginReply& reply) {
  const auto event = argument<std::string>(args, command, "event");
  if (!event) {
    reply(false, json_text(event.error()));
    return;
  }
  if (!is_valid_event_name(*event)) {
    reply(false, json_text(invalid_args_text("event", command,
                                             "Event name must include only alphanumeric "
                                             "characters, `-`, `/`, `:` and `_`.")));
    return;
  }
  if (command == "listen") {
    const auto target = read_target(args, command);
    const auto handler = argument<std::uint64_t>(args, command, "handler");
    // Both arguments are read first; when both are wrong, the target's error is the one reported.
    if (!target || !handler) {
      reply(false, json_text(!target ? target.error() : handler.error()));
      return;
    }
    // The id goes back as a bare JSON number; the page returns it as `eventId` to unsubscribe.
    reply(true, std::to_string(core.events.listen(*event, *target, *handler)));
    return;
  }
  if (command == "unlisten") {
    const auto id = argument<std::uint64_t>(args, command, "eventId");
    if (!id) {
      reply(false, json_text(id.error()));
      return;
    }
    core.events.unlisten(*event, *id);
    reply(true, "null");
    return;
  }
  // emit / emit_to: the page's own events, to its own subscribers.
  const auto payload = args.find("payload");
  // A missing payload is sent as JSON null. The `replace` handler puts U+FFFD in place of invalid
  // UTF-8, where the default would throw.
  const std::string payload_json =
      payload == args.end()
          ? "null"
          : payload->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Stays empty for `emit` and for an `emit_to` whose target is any listener; just a labelled
  // target fills it.
  std::optional<std::string> label;
  if (command == "emit_to") {
    const auto target = read_target(args, command);
    if (!target) {
      reply(false, json_text(target.error()));
      return;
    }
    if (target->kind == EventTarget::Kind::any_label) {
      label = target->label;
    }
  }
  core.emit(*event, label, payload_json);
  reply(true, "null");
}

void app_plugin(ShellCore& core, std::string_view command, const PluginReply& reply) {
  if (command == "version") {
    reply(true, json_text(core.config.version));
  } else if (command == "name") {
    reply(true, json_text(core.config.product_name));
  } else if (command == "identifier") {
    reply(true, json_text(core.config.identifier));
  } else if (command == "bundle_type") {
    reply(true, "null");  // not installed from a bundle format
  } else if (command == "supports_multiple_windows") {
    reply(true, "true");
  } else if (command == "shell_version") {
    // The version of the WebKitGTK library loaded at run time, joined as major.minor.micro.
    reply(true, json_text(std::to_string(webkit_get_major_version()) + "." +
                          std::to_string(webkit_get_minor_version()) + "." +
                          std::to_string(webkit_get_micro_version())));
  } else {
    reply(false, json_text(command_not_found_text(full_name("app", command))));
  }
}

// `close` is the one granted command of this plug-in, so the command name is fixed and not passed
// in.
void resources_plugin(ShellCore& core, const nlohmann::json& args, const PluginReply& reply) {
  const auto rid = argument<std::uint64_t>(args, "close", "rid");
  if (!rid) {
    reply(false, json_text(rid.error()));
    return;
  }
  // The erased count doubles as the existence test: closing the same id twice succeeds once and is
  // then rejected as invalid.
  if (core.resources.erase(*rid) == 0) {
    reply(false, json_text("resource id " + std::to_string(*rid) + " is invalid"));
    return;
  }
  reply(true, "null");
}

}  // namespace

// Quotes and escapes the text as a JSON string, the form `reply` is given for texts. Invalid UTF-8
// is replaced and does not throw, so error texts that quote page input can still be sent.
std::string json_text(std::string_view text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// For example: invalid args `url` for command `open_url`: expected a string.
std::string invalid_args_text(std::string_view key, std::string_view command,
                              std::string_view failure) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) +
         "`: " + std::string(failure);
}

std::string command_not_found_text(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

// The grant check must stay first, since the branches below do not repeat it. Optional plug-ins
// also have to be registered with the builder; a granted command of an unregistered one drops
// through to the last branch and is reported as not found. The handlers in this file answer before
// they return and borrow `reply`; the others take it over.
void dispatch_plugin_command(ShellCore& core, std::string_view plugin, std::string_view command,
                             const nlohmann::json& args, PluginReply reply,
                             ChannelOpener open_channel) {
  if (!plugin_command_granted(plugin, command)) {
    reply(false, json_text(plugin_not_allowed_text(plugin, command)));
    return;
  }
  if (plugin == "event") {
    event_plugin(core, command, args, reply);
  } else if (plugin == "app") {
    app_plugin(core, command, reply);
  } else if (plugin == "resources") {
    resources_plugin(core, args, reply);
  } else if (plugin == "process" && core.has_plugin(Plugin::process)) {
    // `restart`: the exit runs as for a closed window, then the program starts again.
    core.restart_requested = true;
    // The page is answered before the exit is requested. `request_exit` leaves the destruction of
    // the window to a later turn of the loop, and `AppImpl::run` reads the restart flag once the
    // loop has ended.
    reply(true, "null");
    core.request_exit(0);
  } else if (plugin == "dialog" && core.has_plugin(Plugin::dialog)) {
    dialog_plugin(core, command, args, std::move(reply));
  } else if (plugin == "opener" && core.has_plugin(Plugin::opener)) {
    opener_plugin(core, command, args, std::move(reply));
  } else if (plugin == "updater" && core.has_plugin(Plugin::updater) &&
             core.config.updater.active) {
    // `open_channel` is handed to the updater alone; with `updater.active` off, its commands are
    // answered as not found.
    updater_plugin(core, command, args, std::move(reply), std::move(open_channel));
  } else {
    reply(false, json_text(command_not_found_text(full_name(plugin, command))));
  }
}

}  // namespace zorvik::shell
