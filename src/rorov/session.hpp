// The one Rorov session of the process: the identities every request carries (machine, device
// name, client version), the key store the account's secrets live in, and the separately locked
// state of the client's parts (tickets, enrolment, status and picture caches, throttles, the
// reason of the last sign-out by the service). No lock is ever held across a network exchange
// or a key-store call.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"
#include "secrets/secret_store.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::rorov {

// A relay ticket: a short-lived bearer token with a budget in milli-credits. Stored with the
// account's tickets (tickets.hpp) as {token, expiresAt, budgetMc, tier}.
struct Ticket {
  std::string token;             // always begins with "t2."
  std::uint64_t expires_at = 0;  // seconds since 1970
  std::uint64_t budget_mc = 0;
  std::string tier = "free";

  bool operator==(const Ticket&) const = default;
  static const core::record::Table& fields();
};

// (kind, model); the model is empty for "llm", whose one ticket serves every model.
using TicketKey = std::pair<std::string, std::string>;

struct TicketCache {
  std::string owner;  // "<account-API base>|<account token payload>"
  std::map<TicketKey, Ticket> tickets;
};

// The relay's metering of the account for the day, as the status shows it.
struct TodayUsage {
  std::uint64_t used_mc = 0;
  std::uint64_t reserved_mc = 0;
  std::uint64_t remaining_mc = 0;
  std::uint64_t cap_mc = 0;
  std::optional<std::string> reset_at{};  // written as null when none

  bool operator==(const TodayUsage&) const = default;
  static const core::record::Table& fields();
};

struct RelayAccount {
  std::uint64_t available_mc = 0;
  TodayUsage today{};

  bool operator==(const RelayAccount&) const = default;
  static const core::record::Table& fields();
};

using MonotonicClock = std::chrono::steady_clock;

struct CachedRelayAccount {
  std::string key;  // "<account-API base>|<account payload>"
  MonotonicClock::time_point fetched_at;
  RelayAccount account;
};

struct CachedAvatar {
  std::string picture_url;
  std::string data_url;
};

// The clocks and waits of the session, replaceable in tests so that time-based rules can be
// checked without waiting.
struct SessionClocks {
  std::function<MonotonicClock::time_point()> monotonic = [] { return MonotonicClock::now(); };
  std::function<std::uint64_t()> unix_secs;         // `core::now_unix_secs` unless replaced
  std::function<void(std::chrono::seconds)> sleep;  // a real sleep unless replaced
};

struct RorovSession {
  // The identities, fixed at creation.
  std::string machine_id;      // 64 lower-case hex digits, or empty
  std::string client_version;  // the `x-rorov-app` value
  std::string device_name;     // percent-encoded header form
  std::shared_ptr<secrets::SecretStore> key_store;
  SessionClocks clocks;

  std::uint64_t pow_max_attempts = 60'000'000;
  std::shared_ptr<std::atomic<bool>> pow_cancel = std::make_shared<std::atomic<bool>>(false);

  std::mutex ticket_mutex;
  TicketCache ticket_cache;  // guarded by ticket_mutex
  std::mutex loaded_owners_mutex;
  std::set<std::string> loaded_ticket_owners;  // guarded by loaded_owners_mutex

  // Held by the one enrolment that talks to the service.
  std::mutex enroll_lock;
  std::atomic<bool> enroll_running{false};
  std::atomic<bool> enroll_failed{false};

  std::mutex status_mutex;
  std::optional<CachedRelayAccount> account_status_cache;  // guarded by status_mutex
  std::mutex avatar_mutex;
  std::optional<CachedAvatar> avatar_cache;  // guarded by avatar_mutex
  std::mutex throttle_mutex;
  std::map<std::string, MonotonicClock::time_point> usage_report_throttle;  // throttle_mutex
  std::mutex ping_mutex;
  std::map<std::string, MonotonicClock::time_point> app_ping_throttle;  // guarded by ping_mutex
  std::mutex reason_mutex;
  std::optional<aicore::AiError> sign_out_reason;  // guarded by reason_mutex

  std::uint64_t now_unix() const;
  void sleep_for(std::chrono::seconds wait) const;
  // The same wait, ended early by `cancel`; false when it was.
  bool sleep_for(std::chrono::seconds wait, const core::CancelFlag& cancel) const;

  // Key-store access: a read failure, an absent entry and a blank value all give none.
  std::optional<std::string> secret(std::string_view name) const;
  std::expected<void, std::string> store_secret(std::string_view name,
                                                std::string_view value) const;
  void forget_secret(std::string_view name) const;
};

struct SessionIdentity {
  std::string machine_id;
  std::string client_version;
  std::string device_name;  // already percent-encoded
};

// A session over `key_store` with the given identities (tests make their own).
std::shared_ptr<RorovSession> make_session(SessionIdentity identity,
                                           std::shared_ptr<secrets::SecretStore> key_store);

// The process's session, created on first use over the credential store with this machine's
// identities.
std::shared_ptr<RorovSession> rorov_session();

}  // namespace zorvik::rorov
