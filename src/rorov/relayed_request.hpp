// One request of a feature's own through the relay (the voice's speech), on a ticket of its kind
// and model: the ticket fetched, presented in the relay's headers, the request sent, and one retry
// with a doubled budget after a reply that rejects the ticket. The feature judges a successful
// reply's body; the relay's metering comes back with it.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/cancel.hpp"
#include "core/http_service.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

struct RorovSession;

// Whether the session holds the signed-in account's token for the account API `base`.
bool relay_signed_in(const RorovSession& session, std::string_view base);

struct RelayedRequest {
  std::string kind;  // the ticket's kind, "tts"
  std::string model;
  std::uint64_t estimate_mc = 0;  // the ticket's least budget
  std::uint64_t budget_mc = 0;    // its ceiling; doubled for the retry, up to `max_budget_mc`
  std::uint64_t max_budget_mc = 0;
  core::http::ServiceRequest request;  // the relay's headers are added to it
  std::string body;
};

struct RelayedReply {
  std::string body;
  std::optional<std::string> content_type;
  std::uint64_t charged_mc = 0;  // x-rorov-charged-mc, 0 without it
};

// Judges a successful reply before the ticket's budget left is recorded: an error ends the call.
using RelayAccept = std::function<std::optional<aicore::AiError>(const RelayedReply&)>;

// Fails with the ticket's error, the exchange's kind under the service's name, `accept`'s error,
// or a failed reply in the service's vocabulary (`relay_error`). A set `cancel` stops the ticket's
// request, its wait and the request itself.
aicore::AiResult<RelayedReply> send_relayed(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints,
                                            RelayedRequest relayed, const RelayAccept& accept,
                                            const core::CancelFlag& cancel);

// After a feature's relayed requests: the account's status is read afresh at its next look, as
// its budget has moved.
void relay_spent(RorovSession& session);

}  // namespace zorvik::rorov
