/*
 * Answers the app's model-call commands. Each handler reads its arguments from the `CallContext`,
 * replies with the first argument error it meets, and otherwise runs the call and turns the
 * outcome into a `Reply`. Control enters through `register_ai_llm_commands`, which ties the
 * command names to the handlers. `llm_stream` and `llm_stream_cancel` are linked only by the
 * `streamId` the caller sends to both.
 */
#include "ai/llm_commands.hpp"

#include "ai/llm/key_check.hpp"
#include "ai/llm/llm_request.hpp"
#include "ai/llm/model_calls.hpp"
#include "ai/stream_registry.hpp"

namespace zorvik::ai {
namespace {

using commands::CallContext;
using commands::Reply;

Reply ai_error_reply(AiError error) {
  return Reply::ai_error(error.code, std::move(error.message));
}

Reply result_reply(AiResult<LlmResult> result) {
  if (!result) {
    return ai_error_reply(std::move(result.error()));
  }
  return Reply::ok(llm_result_json(*result));
}

Reply llm_complete_command(CallContext& call) {
  auto request = call.required_decoded("request", decode_llm_request);
  if (!request) {
    return request.error();
  }
  return result_reply(llm_complete(std::move(*request)));
}

// The arguments are checked before `llm_stream` runs, so a missing id or channel starts no model
// call.
Reply llm_stream_command(CallContext& call) {
  auto request = call.required_decoded("request", decode_llm_request);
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
  return result_reply(llm_stream(std::move(*request), std::move(*stream_id), std::move(*channel)));
}

Reply llm_stream_cancel_command(CallContext& call) {
  auto stream_id = call.required<std::string>("streamId");
  if (!stream_id) {
    return stream_id.error();
  }
  return Reply::ok(cancel_stream(*stream_id));
}

Reply ai_test_key_command(CallContext& call) {
  auto provider = call.required<std::string>("provider");
  if (!provider) {
    return provider.error();
  }
  // A failed test carries plain text instead of an `AiError`, so it can't go through
  // `ai_error_reply`.
  auto reply = test_provider_key(*provider);
  if (!reply) {
    return Reply::text_error(std::move(reply.error()));
  }
  return Reply::ok(key_test_reply_json(*reply));
}

}  // namespace

void register_ai_llm_commands(commands::CommandRegistry& registry) {
  registry.add_long("llm_complete", llm_complete_command);
  registry.add_long("llm_stream", llm_stream_command);
  // A cancel is of use only while the `llm_stream` call with the same id still runs.
  registry.add_quick("llm_stream_cancel", llm_stream_cancel_command);
  registry.add_long("ai_test_key", ai_test_key_command);
}

}  // namespace zorvik::ai
