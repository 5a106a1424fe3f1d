/*
 * Ties the llm_agent command to run_agent_turn, with AgentArgs describing the request, stream id
 * and event channel to decode.
 */
#include "commands/agent_commands.hpp"

#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_request.hpp"

#include <memory>
#include <string>
#include <tuple>

namespace zorvik::ai {
namespace {

namespace arg = commands::arg;

struct AgentArgs {
  AgentRequest request;
  std::string stream_id;
  std::shared_ptr<core::Channel> on_event;
  static constexpr auto fields() {
    return std::tuple(arg::object("request", &AgentArgs::request, decode_agent_request),
                      arg::path("streamId", &AgentArgs::stream_id),
                      arg::channel("onEvent", &AgentArgs::on_event));
  }
};

// Taken by value so the request can be moved on, while args still owns the channel, which keeps
// the raw pointer valid until run_agent_turn returns.
aicore::AiResult<AgentReply> llm_agent_command(AgentArgs args) {
  return run_agent_turn(std::move(args.request), args.stream_id, args.on_event.get());
}

}  // namespace

void register_ai_agent_commands(commands::CommandRegistry& registry) {
  registry.add_long<AgentArgs, AgentReply>("llm_agent", llm_agent_command);
}

}  // namespace zorvik::ai
