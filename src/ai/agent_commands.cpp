/*
 * Connects the `llm_agent` command to run_agent_turn: it decodes the arguments, runs the turn and
 * turns the outcome into a reply. Arguments are read one after another, and the first that fails
 * is the answer, before any turn has started.
 */
#include "ai/agent_commands.hpp"

#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_request.hpp"

#include <memory>
#include <string>

namespace zorvik::ai {
namespace {

using commands::CallContext;
using commands::Reply;

Reply llm_agent_command(CallContext& call) {
  auto request = call.required_decoded("request", decode_agent_request);
  if (!request) {
    return request.error();
  }
  auto stream_id = call.required<std::string>("streamId");
  if (!stream_id) {
    return stream_id.error();
  }
  auto channel = call.required<std::shared_ptr<core::Channel>>("onEvent");
  if (!channel) {
    return channel.error();
  }
  // The turn gets a plain pointer to the channel; the local `channel` keeps its share of it until
  // the call returns.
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
