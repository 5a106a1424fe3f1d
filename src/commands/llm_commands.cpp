/*
 * Connects the model-call commands to the language model layer. Completion and streaming both pass
 * in relay_through_rorov as a callback, so that layer can reach the relay without depending on the
 * Rorov client itself. A stream is known by the id the page chose: the same id that starts it is
 * the one a later cancel call has to name.
 */
#include "commands/llm_commands.hpp"

#include "ai/llm/key_check.hpp"
#include "ai/llm/llm_request.hpp"
#include "ai/llm/model_calls.hpp"
#include "ai/stream_registry.hpp"
#include "rorov/relay_call.hpp"
#include "rorov/session.hpp"

#include <memory>
#include <string>
#include <tuple>

namespace zorvik::ai {
namespace {

namespace arg = commands::arg;

struct CompleteArgs {
  // Decoded by the function given in fields(), so a change to the request's shape belongs in
  // decode_llm_request.
  LlmRequest request;
  static constexpr auto fields() {
    return std::tuple(arg::object("request", &CompleteArgs::request, decode_llm_request));
  }
};

struct StreamArgs {
  LlmRequest request;
  std::string stream_id;
  // Shared ownership: the handler moves this reference into llm_stream, which then decides how
  // long the channel is kept.
  std::shared_ptr<core::Channel> on_event;
  static constexpr auto fields() {
    return std::tuple(arg::object("request", &StreamArgs::request, decode_llm_request),
                      arg::path("streamId", &StreamArgs::stream_id),
                      arg::channel("onEvent", &StreamArgs::on_event));
  }
};

struct CancelArgs {
  std::string stream_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("streamId", &CancelArgs::stream_id));
  }
};

struct TestKeyArgs {
  std::string provider;
  static constexpr auto fields() {
    return std::tuple(arg::text("provider", &TestKeyArgs::provider));
  }
};

// Mode `rorov` answers through the Rorov client's relayed call, on the process's one session.
aicore::AiResult<LlmResult> relay_through_rorov(const aicore::ResolvedEndpoints& endpoints,
                                                const LlmRequest& request,
                                                const RelayCallStream* stream) {
  return rorov::rorov_llm_call(*rorov::rorov_session(), endpoints, request, stream);
}

// Takes its arguments by value so that the request can be moved on instead of copied; the stream
// handler does the same.
aicore::AiResult<LlmResult> llm_complete_command(CompleteArgs args) {
  return llm_complete(std::move(args.request), relay_through_rorov);
}

aicore::AiResult<LlmResult> llm_stream_command(StreamArgs args) {
  return llm_stream(std::move(args.request), std::move(args.stream_id), std::move(args.on_event),
                    relay_through_rorov);
}

bool llm_stream_cancel_command(const CancelArgs& args) {
  return cancel_stream(args.stream_id);
}

// Fails with a plain text, unlike the completion and stream handlers, which answer with an
// AiResult.
std::expected<KeyTestReply, std::string> ai_test_key_command(const TestKeyArgs& args) {
  return test_provider_key(args.provider);
}

}  // namespace

void register_ai_llm_commands(commands::CommandRegistry& registry) {
  registry.add_long<CompleteArgs, LlmResult>("llm_complete", llm_complete_command);
  registry.add_long<StreamArgs, LlmResult>("llm_stream", llm_stream_command);
  registry.add_quick<CancelArgs, bool>("llm_stream_cancel", llm_stream_cancel_command);
  registry.add_long<TestKeyArgs, KeyTestReply>("ai_test_key", ai_test_key_command);
}

}  // namespace zorvik::ai
