// Relay tickets: obtained from the account API for the signed-in account, cached per kind and
// model, reused while they have more than a minute to live and enough budget, persisted in the
// key store so that they survive a restart, and presented to the relay in its own headers.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/http_service.hpp"
#include "rorov/exchange.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// A ticket of `kind` ("llm", "tts") with at least `min_mc` budget. Refused with
// `rorov_not_connected` while either endpoint is the built-in one. The request and the wait
// after an "inflight" answer end at once with `cancelled` when `cancel` is set: the call that
// needs the ticket has been stopped.
aicore::AiResult<Ticket> rorov_relay_ticket(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints,
                                            std::string_view kind,
                                            const std::optional<std::string>& model,
                                            std::uint64_t min_mc, std::uint64_t ceiling_mc,
                                            const core::CancelFlag& cancel = {});

// True for 401 "expired" or "ticket" and for 402 "budget".
bool ticket_rejected(std::uint16_t status, std::string_view body);

void forget_ticket(RorovSession& session, std::string_view base, std::string_view kind,
                   const std::optional<std::string>& model);

// Records the budget the relay reported for the cached ticket with `token` (0 drops it).
void cache_ticket(RorovSession& session, std::string_view base, std::string_view kind,
                  const std::optional<std::string>& model, std::string_view token,
                  std::uint64_t budget_left);

// A failed relay reply in the vocabulary; a session the service ended signs out.
aicore::AiError relay_error(RorovSession& session, std::string_view base, const RorovReply& reply);

// authorization, x-rorov-product, x-rorov-app and, for a maximum above 0, x-rorov-max-mc.
void relay_request_headers(core::http::ServiceRequest& request, std::string_view token,
                           std::string_view app, std::optional<std::uint64_t> max_mc);

void persist_tickets(RorovSession& session, std::string_view base);

}  // namespace zorvik::rorov
