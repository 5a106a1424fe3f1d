// The relayed model call: a ticket with a budget estimated from the request, a provider-neutral
// request to the relay, and the provider's own reply (whole or streamed) with the relay's
// metering. One retry with a doubled ceiling follows a reply that rejects the ticket.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "ai/llm/relayed_call.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace zorvik::rorov {

struct RelayBudget {
  std::uint64_t budget_mc = 0;
  std::uint64_t ceiling_mc = 0;

  bool operator==(const RelayBudget&) const = default;
};

inline constexpr std::uint64_t kMaxRelayMc = 6'000'000;

RelayBudget estimate_relay_budget(const ai::LlmRequest& request,
                                  const std::optional<std::string>& model);

using RelayStream = ai::RelayCallStream;

// `request` is prepared (model chosen, pictures loaded). Without `stream` the call is one-shot.
aicore::AiResult<ai::LlmResult> rorov_llm_call(RorovSession& session,
                                               const aicore::ResolvedEndpoints& endpoints,
                                               const ai::LlmRequest& request,
                                               const RelayStream* stream);

}  // namespace zorvik::rorov
