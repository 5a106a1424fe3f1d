// The model-call adapter of the local sources "local-claude" and "local-codex": the turn runs
// through the user's agent on this machine (the runner, on the blocking pool); there is no HTTP
// side. A streamed call gives it the stream's cancel signal and a sink for the reply's pieces.
#pragma once

#include "ai/llm/llm_provider.hpp"
#include "ai/local/cli_output.hpp"
#include "aicore/ai_settings.hpp"
#include "core/channel.hpp"

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::ai::local {

class LocalCliProvider final : public LlmProvider {
 public:
  LocalCliProvider(std::filesystem::path cli_path, std::string model,
                   std::optional<core::CancelFlag> cancel, DeltaSink delta_sink,
                   aicore::LocalTool tool, std::chrono::seconds time_limit);

  std::string_view source_id() const override;
  std::string_view display_name() const override;
  aicore::AiKindResult<aicore::ProviderRequest> build_request(
      const LlmRequest& request) const override;
  aicore::AiKindResult<LlmResult> parse_reply(std::string_view body) const override;
  aicore::AiErrorKind status_error(std::uint16_t status, std::string_view body) const override;
  std::optional<LocalTurn> local_turn(const LlmRequest& request) const override;
  StreamFormat stream_format() const override { return StreamFormat::none; }
  aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const override;

 private:
  std::filesystem::path cli_path_;
  std::string model_;
  std::optional<core::CancelFlag> cancel_;
  DeltaSink delta_sink_;
  aicore::LocalTool tool_;
  std::chrono::seconds time_limit_;
};

// The adapter of `tool` with the agent found on the search path; `not_installed` when it is not.
aicore::AiKindResult<std::unique_ptr<LlmProvider>> local_provider_for(
    aicore::LocalTool tool, std::string model,
    std::optional<core::CancelFlag> cancel = std::nullopt, DeltaSink delta_sink = {});

// Sends each piece of the reply over `channel` as a delta event; a failed send is ignored. The
// sink keeps the channel alive, since the agent may still print after the call has answered.
DeltaSink local_delta_sink(std::shared_ptr<core::Channel> channel);

// "Claude Code" or "Codex".
std::string_view local_tool_display_name(aicore::LocalTool tool);

}  // namespace zorvik::ai::local
