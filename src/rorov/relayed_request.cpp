/*
 * Sends a feature's request through the relay in a loop of at most two attempts: get a ticket, add
 * its token to a copy of the request, send, then sort the reply. A success goes past `accept` and
 * updates the cached ticket; a rejected ticket is forgotten and the loop runs once more with a
 * larger budget; other outcomes become errors.
 */
#include "rorov/relayed_request.hpp"

#include "core/utf8.hpp"
#include "rorov/account.hpp"
#include "rorov/exchange.hpp"
#include "rorov/identity.hpp"
#include "rorov/session.hpp"
#include "rorov/tickets.hpp"

#include <algorithm>
#include <utility>

namespace zorvik::rorov {

bool relay_signed_in(const RorovSession& session, std::string_view base) {
  return session.secret(rorov_secret_names(base).account).has_value();
}

aicore::AiResult<RelayedReply> send_relayed(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints,
                                            RelayedRequest relayed, const RelayAccept& accept,
                                            const core::CancelFlag& cancel) {
  const std::string& base = endpoints.account_api;
  std::uint64_t budget_mc = relayed.budget_mc;
  for (int attempt = 1;; ++attempt) {
    // Only the ceiling grows, not the estimate: with a budget of 400 and a maximum of 600 the
    // second ticket asks for min(800, 600) = 600.
    if (attempt > 1) {
      budget_mc = std::min(budget_mc * 2, relayed.max_budget_mc);
    }
    // A cancel stops the ticket's request and its wait as it stops the request itself.
    const auto ticket = rorov_relay_ticket(session, endpoints, relayed.kind, relayed.model,
                                           relayed.estimate_mc, budget_mc, cancel);
    if (!ticket) {
      return std::unexpected(ticket.error());
    }
    // A fresh copy for each attempt, so the retry does not carry the headers made for the first
    // ticket.
    core::http::ServiceRequest request = relayed.request;
    relay_request_headers(request, ticket->token, session.client_version, std::nullopt);
    const auto reply = rorov_send_text(request, relayed.body, kMaxReplyBytes, cancel);
    if (!reply) {
      return std::unexpected(aicore::ai_error(reply.error(), kServiceName));
    }
    if (is_success(reply->status)) {
      RelayedReply answer{reply->body, find_header(reply->headers, "content-type"),
                          header_u64(reply->headers, "x-rorov-charged-mc").value_or(0)};
      if (auto refused = accept(answer)) {
        return std::unexpected(std::move(*refused));
      }
      if (const auto left = header_u64(reply->headers, "x-rorov-budget-left-mc")) {
        cache_ticket(session, base, relayed.kind, relayed.model, ticket->token, *left);
      }
      return answer;
    }
    // Forgetting comes before the retry so that the next lookup does not find the rejected ticket.
    // A second rejection is forgotten too, then reported through `relay_error`.
    if (ticket_rejected(reply->status, core::utf8_lossy(reply->body))) {
      forget_ticket(session, base, relayed.kind, relayed.model);
      if (attempt < 2) {
        continue;
      }
    }
    return std::unexpected(relay_error(session, base, *reply));
  }
}

void relay_spent(RorovSession& session) {
  clear_account_status_cache(session);
}

}  // namespace zorvik::rorov
