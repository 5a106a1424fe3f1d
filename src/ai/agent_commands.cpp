#include "ai/agent_commands.hpp"

#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_request.hpp"

#include <fmt/format.h>

#include <memory>
#include <string>

namespace zorvik::ai {
namespace {

using commands::ArgError;
using commands::CallContext;
using commands::Reply;

Reply llm_agent_command(CallContext& call) {
  auto value = call.required<nlohmann::json>("request");
  if (!value) {
    return value.error();
  }
  auto request = decode_agent_request(*value);
  if (!request) {
    return ArgError{fmt::format("invalid args `request` for command `{}`: {}", call.command(),
                                request.error())};
  }
  auto stream_id = call.required<std::string>("streamId");
  if (!stream_id) {
    return stream_id.error();
  }
  auto channel = call.required<std::shared_ptr<core::Channel>>("onEvent");
  if (!channel) {
    return channel.error();
  }
  auto reply = run_agent_turn(std::move(*request), *stream_id, channel->get());
  if (!reply) {
    return Reply::ai_error(reply.error().code, std::move(reply.error().message));
  }
  return Reply::ok(agent_reply_json(*reply));
}

}  // namespace

void register_ai_agent_commands(commands::CommandRegistry& registry) {
  registry.add_long("llm_agent", llm_agent_command);
}

}  // namespace zorvik::ai
