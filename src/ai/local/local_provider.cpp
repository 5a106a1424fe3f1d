/*
 * Presents the local agents through the same provider interface as other model sources, without
 * any HTTP request. local_provider_for finds the agent's program and builds the adapter;
 * local_turn then packs the adapter's settings and the request into a callable that ends in
 * run_local_cli. The two request builders refuse with an internal error, while parse_reply and
 * status_error hand their input to the parsers and the classifier for agent output.
 */
#include "ai/local/local_provider.hpp"

#include "ai/local/local_runner.hpp"
#include "ai/local/local_status.hpp"
#include "ai/stream_event.hpp"
#include "platform/tool_path.hpp"

namespace zorvik::ai::local {

namespace {
constexpr std::string_view kNoHttp = "Local mode does not use HTTP";
}

LocalCliProvider::LocalCliProvider(std::filesystem::path cli_path, std::string model,
                                   std::optional<core::CancelFlag> cancel, DeltaSink delta_sink,
                                   aicore::LocalTool tool, std::chrono::seconds time_limit)
    : cli_path_(std::move(cli_path)),
      model_(std::move(model)),
      cancel_(std::move(cancel)),
      delta_sink_(std::move(delta_sink)),
      tool_(tool),
      time_limit_(time_limit) {}

std::string_view LocalCliProvider::source_id() const {
  return tool_ == aicore::LocalTool::codex ? "local-codex" : "local-claude";
}

std::string_view LocalCliProvider::display_name() const {
  return local_tool_display_name(tool_);
}

aicore::AiKindResult<aicore::ProviderRequest> LocalCliProvider::build_request(
    const LlmRequest&) const {
  return std::unexpected(aicore::AiErrorKind::internal(std::string(kNoHttp)));
}

aicore::AiKindResult<aicore::ProviderRequest> LocalCliProvider::build_stream_request(
    const LlmRequest&) const {
  return std::unexpected(aicore::AiErrorKind::internal(std::string(kNoHttp)));
}

// The body stands for the agent's standard output; there is no error output to pass along, so that
// argument is empty.
aicore::AiKindResult<LlmResult> LocalCliProvider::parse_reply(std::string_view body) const {
  return tool_ == aicore::LocalTool::codex ? parse_codex_output(body, "", model_)
                                           : parse_claude_output(body, "", model_);
}

aicore::AiErrorKind LocalCliProvider::status_error(std::uint16_t status,
                                                   std::string_view body) const {
  return classify_cli_error(body, status);
}

std::optional<LocalTurn> LocalCliProvider::local_turn(const LlmRequest& request) const {
  // Everything the turn needs is copied: the adapter may be gone while the job runs.
  LocalRun run{tool_, cli_path_, model_, time_limit_, cancel_, delta_sink_};
  // Nothing has started at this point: the agent runs when the returned callable is invoked, and
  // it works on its own copy of the request.
  return LocalTurn([run = std::move(run), request]() { return run_local_cli(run, request); });
}

aicore::AiKindResult<std::unique_ptr<LlmProvider>> local_provider_for(
    aicore::LocalTool tool, std::string model, std::optional<core::CancelFlag> cancel,
    DeltaSink delta_sink) {
  // A missing agent is reported here, before an adapter exists, so local_turn can rely on a path
  // that was found.
  auto path = platform::find_tool_on_path(local_tool_facts(tool).program);
  if (!path) {
    return std::unexpected(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::not_installed));
  }
  return std::make_unique<LocalCliProvider>(std::move(*path), std::move(model), std::move(cancel),
                                            std::move(delta_sink), tool, kCallTimeLimit);
}

DeltaSink local_delta_sink(std::shared_ptr<core::Channel> channel) {
  return [channel = std::move(channel)](std::string_view text) {
    // The piece arrives as a view, so its text is copied into the event.
    send_stream_event(channel.get(), DeltaEvent{std::string(text)});
  };
}

std::string_view local_tool_display_name(aicore::LocalTool tool) {
  return local_tool_facts(tool).display_name;
}

}  // namespace zorvik::ai::local
