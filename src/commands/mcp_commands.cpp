/*
 * Exposes the MCP server to the front end. Status, switch and reply all work on the one
 * process-wide McpState, so a reply reaches the same state that the switch acted on. The
 * registration commands for the desktop and code clients take no arguments and leave that state
 * alone at this level.
 */
#include "commands/mcp_commands.hpp"

#include "mcp/mcp_server.hpp"
#include "mcp/registration.hpp"
#include "mcp/tool_calls.hpp"

#include <cstdint>
#include <optional>
#include <tuple>

namespace zorvik::mcp {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct SetEnabledArgs {
  bool enabled = false;
  static constexpr auto fields() {
    return std::tuple(arg::boolean("enabled", &SetEnabledArgs::enabled));
  }
};

struct ReplyArgs {
  // Says which tool call the reply belongs to, so the page must send back the id unchanged.
  std::uint64_t id = 0;
  bool ok = false;
  std::optional<nlohmann::json> value;
  static constexpr auto fields() {
    return std::tuple(arg::integer("id", &ReplyArgs::id), arg::boolean("ok", &ReplyArgs::ok),
                      arg::any("value", &ReplyArgs::value));
  }
};

McpStatus status() {
  return mcp_status(*McpState::instance());
}

// The call's event sink is the way to the front end when the setup step has not stored one (the
// test host runs no setup step unless asked).
std::expected<McpStatus, std::string> set_enabled(const SetEnabledArgs& args, CallContext& call) {
  return mcp_set_enabled(*McpState::instance(), args.enabled, call.events());
}

void reply(const ReplyArgs& args) {
  // A reply without a value is passed on as JSON null, so mcp_reply gets a json object whether or
  // not the page sent one.
  mcp_reply(*McpState::instance(), args.id, args.ok, args.value.value_or(nlohmann::json()));
}

}  // namespace

void register_mcp_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, McpStatus>("mcp_status", status);
  registry.add_long<SetEnabledArgs, McpStatus>("mcp_set_enabled", set_enabled);
  registry.add_quick<ReplyArgs, void>("mcp_reply", reply);
  // The desktop pair answers with a number, the code pair below with a bool.
  registry.add_quick<NoArgs, std::uint32_t>("mcp_register_desktop",
                                            [] { return mcp_register_desktop(); });
  registry.add_quick<NoArgs, std::uint32_t>("mcp_unregister_desktop",
                                            [] { return mcp_unregister_desktop(); });
  registry.add_long<NoArgs, bool>("mcp_register_code", [] { return mcp_register_code(); });
  registry.add_long<NoArgs, bool>("mcp_unregister_code", [] { return mcp_unregister_code(); });
}

}  // namespace zorvik::mcp
