/*
 * Gets relay tickets for the signed-in account and keeps them in the session's cache and in one
 * key-store entry. A request merges the stored tickets the first time it sees an owner, then looks
 * in the cache, and only then asks the account API, caching and persisting what comes back. The
 * cache belongs to one owner at a time, the API base joined with the account token's payload, so a
 * change of either empties it. The cache is read and changed under the ticket mutex, and the key
 * store is written after that lock is released.
 */
#include "rorov/tickets.hpp"

#include "core/utf8.hpp"
#include "rorov/errors.hpp"
#include "rorov/identity.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::rorov {

namespace {

namespace record = core::record;
using Type = aicore::AiErrorKind::Type;

// The key of an "llm" ticket drops the model, so one ticket serves them all: "llm" with "m1" gives
// {"llm", ""}, while "tts" with "m1" gives {"tts", "m1"}. For other kinds a missing model becomes
// the empty string.
TicketKey ticket_key(std::string_view kind, const std::optional<std::string>& model) {
  return TicketKey{std::string(kind), kind == "llm" ? std::string() : model.value_or("")};
}

// With now = 1000, a ticket that expires at 1060 is refused and one that expires at 1061 passes.
// Whether the budget covers a particular call is checked separately, in rorov_relay_ticket.
bool usable(const Ticket& ticket, std::uint64_t now) {
  return ticket.expires_at > now + 60 && ticket.budget_mc != 0;
}

// The caller must hold ticket_mutex. It runs before a lookup or an insert, so that tickets
// obtained for one account are not handed to another.
void set_ticket_owner(TicketCache& cache, const std::string& owner) {
  if (cache.owner != owner) {
    cache.tickets.clear();
    cache.owner = owner;
  }
}

// The request of POST /pellacor/ticket, its members in byte order of their names (a sorted JSON
// object); the ones without a value are left out.
struct TicketRequest {
  std::optional<std::uint64_t> ceiling_mc{};
  // A view of the caller's text, so the request must be written out while that text still exists.
  std::string_view kind;
  std::optional<std::uint64_t> min_mc{};
  std::optional<std::string> model{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&TicketRequest::ceiling_mc>("ceilingMc", record::Empty::omit),
        record::written<&TicketRequest::kind>("kind"),
        record::written<&TicketRequest::min_mc>("minMc", record::Empty::omit),
        record::written<&TicketRequest::model>("model", record::Empty::omit),
    };
    static constexpr record::Table kTable{"TicketRequest", kFields};
    return kTable;
  }
};

// The reply of POST /pellacor/ticket.
struct TicketReply {
  std::optional<std::string> ticket{};
  std::optional<std::uint64_t> expires_at{};
  std::uint64_t budget_mc = 0;
  std::optional<std::string> tier{};

  static const record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&TicketReply::ticket, read_some_text>("ticket"),
        record::defaulted<&TicketReply::expires_at, read_some_unsigned>("expiresAt"),
        record::defaulted<&TicketReply::budget_mc, read_count>("budget_mc"),
        record::defaulted<&TicketReply::tier, read_some_text>("tier"),
    };
    static constexpr record::Table kTable{"TicketReply", kFields};
    return kTable;
  }
};

// One stored ticket: the list [kind, model, ticket].
struct StoredTicket {
  std::string kind;
  std::string model;
  Ticket ticket;

  static const record::Table& fields() {
    // The order matters: stored_ticket_lists writes each entry as [kind, model, ticket], and the
    // list form carries no names to match by.
    static constexpr record::Field kFields[] = {
        record::required<&StoredTicket::kind>("kind"),
        record::required<&StoredTicket::model>("model"),
        record::required<&StoredTicket::ticket>("ticket"),
    };
    static constexpr record::Table kTable{"StoredTicket", kFields, record::Form::object_or_list};
    return kTable;
  }
};

// The entries that read as stored tickets (lists, as they are written); the others are left
// out.
record::Read<void> add_readable_ticket(const nlohmann::json& item, void* out) {
  if (item.is_array()) {
    if (auto entry = record::read<StoredTicket>(item)) {
      // The cast is unchecked: `out` has to be the vector that read_stored_tickets passes in.
      static_cast<std::vector<StoredTicket>*>(out)->push_back(std::move(*entry));
    }
  }
  // Success is returned for a skipped entry too, so that one damaged ticket does not cost the
  // account its others.
  return {};
}

record::Read<std::vector<StoredTicket>> read_stored_tickets(const nlohmann::json& value) {
  std::vector<StoredTicket> out;
  if (auto each = record::read_each(value, &out, &add_readable_ticket); !each) {
    return std::unexpected(std::move(each.error()));
  }
  return out;
}

// The key-store entry of an account's tickets: {owner, tickets: [[kind, model, ticket], ...]}.
struct StoredTickets {
  std::string owner;  // "<account-API base>|<account token payload>"
  std::vector<StoredTicket> tickets;

  static const record::Table& fields();
};

// The entries as lists of their values, as the store has always held them.
record::OrderedJson stored_ticket_lists(const StoredTickets& stored) {
  record::OrderedJson list = record::OrderedJson::array();
  for (const auto& entry : stored.tickets) {
    list.push_back(
        record::OrderedJson::array({entry.kind, entry.model, record::write(entry.ticket)}));
  }
  return list;
}

const record::Table& StoredTickets::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&StoredTickets::owner>("owner"),
      // Read here, written as lists just below.
      record::Field{.name = "tickets",
                    .presence = record::Presence::required,
                    .read = &record::read_into<&StoredTickets::tickets, &read_stored_tickets>,
                    .type = &record::type_of<std::vector<StoredTicket>>},
      record::computed<&stored_ticket_lists>("tickets"),
  };
  static constexpr record::Table kTable{"StoredTickets", kFields};
  return kTable;
}

// Puts the persisted tickets of `owner` into the cache, keeping those already in memory.
void load_persisted(RorovSession& session, const std::string& owner, const std::string& text) {
  // Text that does not read, or tickets saved under another account or API base, leave the cache
  // as it is.
  const auto stored = record::read_text<StoredTickets>(text);
  if (!stored || stored->owner != owner) {
    return;
  }
  const std::uint64_t now = session.now_unix();
  const std::lock_guard lock(session.ticket_mutex);
  set_ticket_owner(session.ticket_cache, owner);
  for (const auto& entry : stored->tickets) {
    // Tickets may have run out while the program was closed, so each one is tested again before it
    // enters the cache.
    if (!entry.ticket.token.starts_with("t2.") || !usable(entry.ticket, now)) {
      continue;
    }
    // emplace leaves an existing key alone, unlike the insert_or_assign used for a freshly issued
    // ticket.
    session.ticket_cache.tickets.emplace(TicketKey{entry.kind, entry.model}, entry.ticket);
  }
}

}  // namespace

// No lock is held across the requests or the wait between them, so other threads can use the cache
// meanwhile. Failures to connect, replies that end the session, other error replies and unreadable
// replies each return their own error, and none of them puts a ticket in the cache.
aicore::AiResult<Ticket> rorov_relay_ticket(RorovSession& session,
                                            const aicore::ResolvedEndpoints& endpoints,
                                            std::string_view kind,
                                            const std::optional<std::string>& model,
                                            std::uint64_t min_mc, std::uint64_t ceiling_mc,
                                            const core::CancelFlag& cancel) {
  if (aicore::rorov_endpoints_are_builtin(endpoints)) {
    return std::unexpected(
        aicore::ai_error(aicore::AiErrorKind::of(Type::rorov_not_connected), kServiceName));
  }
  const std::string& base = endpoints.account_api;
  const RorovSecretNames names = rorov_secret_names(base);
  const auto account = session.secret(names.account);
  if (!account) {
    return std::unexpected(not_signed_in_error());
  }
  // The payload keeps two accounts on the same base apart. A token without one gives an owner that
  // ends in "|".
  const std::string owner = base + "|" + token_payload(*account).value_or("");

  bool first_load = false;
  {
    const std::lock_guard lock(session.loaded_owners_mutex);
    // `second` is true just for the call that adds the owner, so later calls skip the key store
    // and rely on the cache.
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
        // A usable ticket with too little budget stays cached, since it can still serve a smaller
        // call until a new one takes its key. One that is no longer usable is erased.
        if (found->second.budget_mc >= min_mc) {
          return found->second;
        }
      } else {
        session.ticket_cache.tickets.erase(found);
      }
    }
  }

  TicketRequest asked{.kind = kind, .model = model};
  // Zero means that no limit was given and leaves the member out. A ceiling below the minimum is
  // raised to it: ceiling 100 with minimum 250 asks for 250.
  if (ceiling_mc != 0) {
    asked.ceiling_mc = std::max(ceiling_mc, min_mc);
  }
  if (min_mc != 0) {
    asked.min_mc = min_mc;
  }
  const core::http::ServiceRequest request =
      rorov_request(session, base + "/pellacor/ticket", nlohmann::json(record::write(asked)),
                    std::nullopt, *account, false);

  auto reply = rorov_send(request, kMaxReplyBytes, cancel);
  // An "inflight" answer is tried again once. A retry time 12 seconds ahead waits 12 seconds, one
  // already past gives 0 and is raised to 1, and a missing or unreadable one means 5. If the wait
  // would be over 30 seconds, the 429 goes on to the error handling below.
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
      if (!session.sleep_for(std::chrono::seconds(std::max<std::int64_t>(wait, 1)), cancel)) {
        return std::unexpected(
            aicore::ai_error(aicore::AiErrorKind::of(Type::cancelled), kServiceName));
      }
      reply = rorov_send(request, kMaxReplyBytes, cancel);
    }
  }
  if (!reply) {
    return std::unexpected(aicore::ai_error(std::move(reply.error()), kServiceName));
  }
  if (!is_success(reply->status)) {
    const std::string text = core::utf8_lossy(reply->body);
    // This test comes before the general mapping because such a reply must also pass through
    // handle_signed_out, which needs the session.
    if (is_signed_out_reply(reply->status, text)) {
      return std::unexpected(handle_signed_out(session, base, text));
    }
    return std::unexpected(rorov_error_from_reply(reply->status, text));
  }
  const auto parsed = read_reply<TicketReply>(reply->body);
  if (!parsed || !parsed->ticket || parsed->ticket->size() < 3 ||
      !parsed->ticket->starts_with("t2.") || !parsed->expires_at) {
    return std::unexpected(decode_error());
  }
  // A missing tier is not an error and is stored as "free", whereas a missing ticket or expiry was
  // refused above.
  Ticket ticket{*parsed->ticket, *parsed->expires_at, parsed->budget_mc,
                parsed->tier.value_or("free")};
  {
    const std::lock_guard lock(session.ticket_mutex);
    // The owner is set again because the lock was free during the request, and another call may
    // have given the cache to a different account.
    set_ticket_owner(session.ticket_cache, owner);
    session.ticket_cache.tickets.insert_or_assign(key, ticket);
  }
  persist_tickets(session, base);
  return ticket;
}

// The code is compared as well as the status, because a 401 can also mean that the session has
// ended, which relay_error deals with.
bool ticket_rejected(std::uint16_t status, std::string_view body) {
  const std::string code = read_error_body(body).code;
  return (status == 401 && (code == "expired" || code == "ticket")) ||
         (status == 402 && code == "budget");
}

// Erases by key, whichever token is stored there, and then rewrites the key-store entry so that
// the ticket does not return after a restart.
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
    // The token must still match: another call may have replaced the ticket, and the reported
    // budget belongs to the old one.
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

// Just a 401 can end the session here. Its account and device codes go through handle_signed_out,
// and other 401 codes become ordinary errors that leave the sign-in alone.
aicore::AiError relay_error(RorovSession& session, std::string_view base, const RorovReply& reply) {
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

// Headers are appended without a look at those already present, so a second call on the same
// request would send them twice.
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
  StoredTickets stored;
  {
    const std::uint64_t now = session.now_unix();
    const std::lock_guard lock(session.ticket_mutex);
    // Without an owner there is no account to file the tickets under, so the stored copy is left
    // alone. An owner with no usable tickets does get written, as an empty list, which clears out
    // the old ones.
    if (session.ticket_cache.owner.empty()) {
      return;
    }
    stored.owner = session.ticket_cache.owner;
    for (const auto& [key, ticket] : session.ticket_cache.tickets) {
      if (usable(ticket, now)) {
        stored.tickets.push_back({key.first, key.second, ticket});
      }
    }
  }
  // dump() throws when a text is not valid UTF-8. The result of the store is dropped because the
  // tickets in memory keep working without the saved copy.
  try {
    (void)session.store_secret(rorov_secret_names(base).tickets, record::write(stored).dump());
  } catch (const nlohmann::json::exception&) {
    // A ticket text that cannot be written leaves the stored copy as it was.
  }
}

}  // namespace zorvik::rorov
