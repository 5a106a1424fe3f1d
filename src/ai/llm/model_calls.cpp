#include "ai/llm/model_calls.hpp"

#include "ai/llm/anthropic_provider.hpp"
#include "ai/llm/gemini_provider.hpp"
#include "ai/llm/openai_provider.hpp"
#include "ai/llm/stream_call.hpp"
#include "ai/local/local_provider.hpp"
#include "ai/stream_event.hpp"
#include "ai/stream_registry.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/provider_facts.hpp"
#include "aicore/provider_key.hpp"
#include "aicore/rorov_endpoints.hpp"

namespace zorvik::ai {

namespace {

using Type = aicore::AiErrorKind::Type;

// A call with its settings loaded and its request prepared.
struct PreparedCall {
  aicore::AiConfig config;
  LlmRequest request;
  std::string model;
};

// Settings, model choice, role defaults and pictures, in that order; failures come before any
// registration or event. A request that its adapter's checks will refuse reads no picture.
aicore::AiResult<PreparedCall> prepare_call(LlmRequest request) {
  auto config = aicore::load_ai_settings_for_app();
  if (!config) {
    return std::unexpected(aicore::ai_error(aicore::AiErrorKind::internal(config.error()), ""));
  }
  std::string model = choose_call_model(*config, request);
  apply_role_defaults(*config, request);
  if (!validate_llm_request(request)) {
    if (auto attached = attach_request_images(request); !attached) {
      return std::unexpected(aicore::ai_error(std::move(attached.error()), ""));
    }
  }
  return PreparedCall{std::move(*config), std::move(request), std::move(model)};
}

// What a streamed call gives the local agent: its cancel signal and the sink of its pieces.
struct LocalStream {
  std::optional<core::CancelFlag> cancel;
  local::DeltaSink delta_sink;
};

// The local agent of the settings, found on the search path; failures name the agent.
aicore::AiResult<std::unique_ptr<LlmProvider>> local_call_provider(const PreparedCall& call,
                                                                   LocalStream stream) {
  const aicore::LocalTool tool = call.config.local_brain;
  auto provider = local::local_provider_for(tool, call.model, std::move(stream.cancel),
                                            std::move(stream.delta_sink));
  if (!provider) {
    return std::unexpected(
        aicore::ai_error(std::move(provider.error()), local::local_tool_display_name(tool)));
  }
  return std::move(*provider);
}

// Without the Rorov client's call the relay stays closed.
aicore::AiError relay_unavailable() {
  auto endpoints = aicore::rorov_endpoints_for_app();
  if (!endpoints) {
    return std::move(endpoints.error());
  }
  return aicore::ai_error(aicore::AiErrorKind::of(Type::rorov_not_connected), "Rorov AI");
}

// The adapter of the call's mode. The relay answers its own errors; custom's failures carry the
// brain's display name, the local agent's its own.
aicore::AiResult<std::unique_ptr<LlmProvider>> call_provider(const PreparedCall& call,
                                                             LocalStream local_stream = {}) {
  switch (call.config.mode) {
    case aicore::AiMode::local:
      return local_call_provider(call, std::move(local_stream));
    case aicore::AiMode::rorov:
      return std::unexpected(relay_unavailable());
    case aicore::AiMode::custom:
      break;
  }
  const std::string_view name = aicore::provider_facts(call.config.brain).display_name;
  auto key = aicore::read_provider_key(call.config.brain);
  if (!key) {
    return std::unexpected(aicore::ai_error(std::move(key.error()), name));
  }
  auto provider = provider_for_source(call.config.brain, std::move(*key), call.model);
  if (!provider) {
    return std::unexpected(aicore::ai_error(std::move(provider.error()), name));
  }
  return std::move(*provider);
}

// Mode rorov: the chosen model, the effective endpoints, then the relayed call.
aicore::AiResult<LlmResult> relayed_call(PreparedCall& call, const RelayCall& relay,
                                         const RelayCallStream* stream) {
  if (!relay) {
    return std::unexpected(relay_unavailable());
  }
  call.request.model = call.model;
  auto endpoints = aicore::rorov_endpoints_for_app();
  if (!endpoints) {
    return std::unexpected(std::move(endpoints.error()));
  }
  return relay(*endpoints, call.request, stream);
}

}  // namespace

aicore::AiKindResult<std::unique_ptr<LlmProvider>> provider_for_source(
    aicore::KeyProvider brain, std::string api_key, std::string model,
    std::chrono::milliseconds timeout) {
  CloudCredentials credentials{std::move(api_key), std::move(model), timeout};
  switch (brain) {
    case aicore::KeyProvider::anthropic:
      return std::make_unique<AnthropicProvider>(std::move(credentials));
    case aicore::KeyProvider::openai:
      return std::make_unique<OpenAiProvider>(std::move(credentials));
    case aicore::KeyProvider::gemini:
      return std::make_unique<GeminiProvider>(std::move(credentials));
    default:
      return std::unexpected(aicore::AiErrorKind::internal("brain is not an LLM"));
  }
}

aicore::AiResult<LlmResult> llm_complete(LlmRequest request, const RelayCall& relay) {
  auto call = prepare_call(std::move(request));
  if (!call) {
    return std::unexpected(std::move(call.error()));
  }
  if (call->config.mode == aicore::AiMode::rorov) {
    return relayed_call(*call, relay, nullptr);
  }
  auto provider = call_provider(*call);
  if (!provider) {
    return std::unexpected(std::move(provider.error()));
  }
  return provider_complete(**provider, call->request);
}

aicore::AiResult<LlmResult> llm_stream(LlmRequest request, std::string stream_id,
                                       std::shared_ptr<core::Channel> channel,
                                       const RelayCall& relay) {
  auto call = prepare_call(std::move(request));
  if (!call) {
    return std::unexpected(std::move(call.error()));
  }
  // Kept until the call answers, whatever the outcome.
  const StreamGuard guard = register_stream(std::move(stream_id));
  const bool streaming = !(call->config.mode == aicore::AiMode::local &&
                           call->config.local_brain == aicore::LocalTool::codex);
  send_stream_event(channel.get(), ModeEvent{streaming});
  const OnDelta on_delta = [&channel](std::string_view text) {
    send_stream_event(channel.get(), DeltaEvent{std::string(text)});
  };
  if (call->config.mode == aicore::AiMode::rorov) {
    const RelayCallStream stream{guard.cancel()->flag(), on_delta};
    return relayed_call(*call, relay, &stream);
  }
  auto provider =
      call_provider(*call, LocalStream{guard.cancel()->flag(), local::local_delta_sink(channel)});
  if (!provider) {
    return std::unexpected(std::move(provider.error()));
  }
  return stream_provider_call(**provider, call->request, guard.cancel()->flag(), on_delta);
}

}  // namespace zorvik::ai
