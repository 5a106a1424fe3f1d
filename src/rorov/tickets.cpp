#include "rorov/tickets.hpp"

#include "core/utf8.hpp"
#include "rorov/errors.hpp"
#include "rorov/identity.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::rorov {

namespace {

using Type = ai::AiErrorKind::Type;

TicketKey ticket_key(std::string_view kind, const std::optional<std::string>& model) {
  return TicketKey{std::string(kind), kind == "llm" ? std::string() : model.value_or("")};
}

bool usable(const Ticket& ticket, std::uint64_t now) {
  return ticket.expires_at > now + 60 && ticket.budget_mc != 0;
}

void set_ticket_owner(TicketCache& cache, const std::string& owner) {
  if (cache.owner != owner) {
    cache.tickets.clear();
    cache.owner = owner;
  }
}

std::optional<Ticket> read_ticket(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto* token = json_at(value, "/token");
  const auto expires = json_unsigned(json_at(value, "/expiresAt"));
  const auto budget = json_unsigned(json_at(value, "/budgetMc"));
  const auto* tier = json_at(value, "/tier");
  if (token == nullptr || !token->is_string() || !expires || !budget || tier == nullptr ||
      !tier->is_string()) {
    return std::nullopt;
  }
  return Ticket{token->get<std::string>(), *expires, *budget, tier->get<std::string>()};
}

// Puts the persisted tickets of `owner` into the cache, keeping those already in memory.
void load_persisted(RorovSession& session, const std::string& owner, const std::string& text) {
  const auto parsed = parse_body(text);
  if (!parsed || !parsed->is_object()) {
    return;
  }
  const auto* stored_owner = json_at(*parsed, "/owner");
  const auto* list = json_at(*parsed, "/tickets");
  if (stored_owner == nullptr || !stored_owner->is_string() || list == nullptr ||
      !list->is_array() || stored_owner->get<std::string>() != owner) {
    return;
  }
  const std::uint64_t now = session.now_unix();
  const std::lock_guard lock(session.ticket_mutex);
  set_ticket_owner(session.ticket_cache, owner);
  for (const auto& element : *list) {
    if (!element.is_array() || element.size() != 3 || !element[0].is_string() ||
        !element[1].is_string()) {
      continue;
    }
    auto ticket = read_ticket(element[2]);
    if (!ticket || !ticket->token.starts_with("t2.") || !usable(*ticket, now)) {
      continue;
    }
    session.ticket_cache.tickets.emplace(
        TicketKey{element[0].get<std::string>(), element[1].get<std::string>()},
        std::move(*ticket));
  }
}

}  // namespace

ai::AiResult<Ticket> rorov_relay_ticket(RorovSession& session,
                                        const ai::ResolvedEndpoints& endpoints,
                                        std::string_view kind,
                                        const std::optional<std::string>& model,
                                        std::uint64_t min_mc, std::uint64_t ceiling_mc) {
  if (ai::rorov_endpoints_are_builtin(endpoints)) {
    return std::unexpected(
        ai::ai_error(ai::AiErrorKind::of(Type::rorov_not_connected), kServiceName));
  }
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  const auto account = session.secret(names.account);
  if (!account) {
    return std::unexpected(not_signed_in_error());
  }
  const std::string owner = base + "|" + token_payload(*account).value_or("");

  bool first_load = false;
  {
    const std::lock_guard lock(session.loaded_owners_mutex);
    first_load = session.loaded_ticket_owners.insert(owner).second;
  }
  if (first_load) {
    if (const auto stored = session.secret(names.tickets)) {
      load_persisted(session, owner, *stored);
    }
  }

  const TicketKey key = ticket_key(kind, model);
  {
    const std::uint64_t now = session.now_unix();
    const std::lock_guard lock(session.ticket_mutex);
    set_ticket_owner(session.ticket_cache, owner);
    const auto found = session.ticket_cache.tickets.find(key);
    if (found != session.ticket_cache.tickets.end()) {
      if (usable(found->second, now)) {
        if (found->second.budget_mc >= min_mc) {
          return found->second;
        }
      } else {
        session.ticket_cache.tickets.erase(found);
      }
    }
  }

  // Members in ascending byte order of their names (a sorted JSON object).
  nlohmann::json body = nlohmann::json::object();
  if (ceiling_mc != 0) {
    body["ceilingMc"] = std::max(ceiling_mc, min_mc);
  }
  body["kind"] = kind;
  if (min_mc != 0) {
    body["minMc"] = min_mc;
  }
  if (model) {
    body["model"] = *model;
  }
  const core::http::ServiceRequest request =
      rorov_request(session, base + "/pellacor/ticket", body, std::nullopt, *account, false);

  auto reply = rorov_send(request);
  if (reply && reply->status == 429 &&
      read_error_body(core::utf8_lossy(reply->body)).code == "inflight") {
    const auto retry_at = read_error_body(core::utf8_lossy(reply->body)).retry_at;
    std::int64_t wait = 5;
    if (retry_at) {
      if (const auto at = parse_utc_timestamp(*retry_at)) {
        wait = std::max<std::int64_t>(0, *at - static_cast<std::int64_t>(session.now_unix()));
      }
    }
    if (wait <= 30) {
      session.sleep_for(std::chrono::seconds(std::max<std::int64_t>(wait, 1)));
      reply = rorov_send(request);
    }
  }
  if (!reply) {
    return std::unexpected(ai::ai_error(std::move(reply.error()), kServiceName));
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    if (is_signed_out_reply(reply->status, text)) {
      return std::unexpected(handle_signed_out(session, base, text));
    }
    return std::unexpected(rorov_error_from_reply(reply->status, text));
  }
  const auto parsed = parse_body(reply->body);
  if (!parsed) {
    return std::unexpected(decode_error());
  }
  const auto token = json_text_at(*parsed, "/ticket");
  const auto expires = json_unsigned(json_at(*parsed, "/expiresAt"));
  if (!token || token->size() < 3 || !token->starts_with("t2.") || !expires) {
    return std::unexpected(decode_error());
  }
  Ticket ticket{*token, *expires, json_count_at(*parsed, "/budget_mc"),
                json_text_at(*parsed, "/tier").value_or("free")};
  {
    const std::lock_guard lock(session.ticket_mutex);
    set_ticket_owner(session.ticket_cache, owner);
    session.ticket_cache.tickets.insert_or_assign(key, ticket);
  }
  persist_tickets(session, base);
  return ticket;
}

bool ticket_rejected(std::uint16_t status, std::string_view body) {
  const std::string code = read_error_body(body).code;
  return (status == 401 && (code == "expired" || code == "ticket")) ||
         (status == 402 && code == "budget");
}

void forget_ticket(RorovSession& session, std::string_view base, std::string_view kind,
                   const std::optional<std::string>& model) {
  {
    const std::lock_guard lock(session.ticket_mutex);
    session.ticket_cache.tickets.erase(ticket_key(kind, model));
  }
  persist_tickets(session, base);
}

void cache_ticket(RorovSession& session, std::string_view base, std::string_view kind,
                  const std::optional<std::string>& model, std::string_view token,
                  std::uint64_t budget_left) {
  {
    const std::lock_guard lock(session.ticket_mutex);
    auto& tickets = session.ticket_cache.tickets;
    const auto found = tickets.find(ticket_key(kind, model));
    if (found != tickets.end() && found->second.token == token) {
      if (budget_left > 0) {
        found->second.budget_mc = budget_left;
      } else {
        tickets.erase(found);
      }
    }
  }
  persist_tickets(session, base);
}

ai::AiError relay_error(RorovSession& session, std::string_view base, const RorovReply& reply) {
  const std::string text = core::utf8_lossy(reply.body);
  if (reply.status != 401) {
    return rorov_error_from_reply(reply.status, text);
  }
  const std::string code = read_error_body(text).code;
  if (code == "signed_out" || code == "account" || is_device_code(code)) {
    return handle_signed_out(session, base, text);
  }
  return rorov_error_from_reply(401, text);
}

void relay_request_headers(core::http::ServiceRequest& request, std::string_view token,
                           std::string_view app, std::optional<std::uint64_t> max_mc) {
  request.headers.push_back({"authorization", "Bearer " + std::string(token)});
  request.headers.push_back({"x-rorov-product", "pellacor"});
  request.headers.push_back({"x-rorov-app", std::string(app)});
  if (max_mc && *max_mc != 0) {
    request.headers.push_back({"x-rorov-max-mc", std::to_string(*max_mc)});
  }
}

void persist_tickets(RorovSession& session, std::string_view base) {
  nlohmann::ordered_json persisted = nlohmann::ordered_json::object();
  {
    const std::uint64_t now = session.now_unix();
    const std::lock_guard lock(session.ticket_mutex);
    if (session.ticket_cache.owner.empty()) {
      return;
    }
    persisted["owner"] = session.ticket_cache.owner;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto& [key, ticket] : session.ticket_cache.tickets) {
      if (!usable(ticket, now)) {
        continue;
      }
      nlohmann::ordered_json object = nlohmann::ordered_json::object();
      object["token"] = ticket.token;
      object["expiresAt"] = ticket.expires_at;
      object["budgetMc"] = ticket.budget_mc;
      object["tier"] = ticket.tier;
      list.push_back(nlohmann::ordered_json::array({key.first, key.second, std::move(object)}));
    }
    persisted["tickets"] = std::move(list);
  }
  try {
    (void)session.store_secret(rorov_secret_names(base).tickets, persisted.dump());
  } catch (const nlohmann::json::exception&) {
    // A ticket text that cannot be written leaves the stored copy as it was.
  }
}

}  // namespace zorvik::rorov
