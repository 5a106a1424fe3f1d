/*
 * Gives the session its field tables, clocks, key-store access and creation. Time calls go through
 * replaceable functions and fall back to the real clock and sleep; secret calls go straight to the
 * key store, so a session needs one before they are used. `rorov_session` builds the shared
 * instance on the first call and then hands out the same pointer.
 */
#include "rorov/session.hpp"

#include "core/clock.hpp"
#include "rorov/build_settings.hpp"
#include "rorov/identity.hpp"

#include <thread>

namespace zorvik::rorov {

// These names are also the stored form. All four members are required, so renaming one would leave
// tickets already stored unreadable.
const core::record::Table& Ticket::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Ticket::token>("token"),
      record::required<&Ticket::expires_at>("expiresAt"),
      record::required<&Ticket::budget_mc>("budgetMc"),
      record::required<&Ticket::tier>("tier"),
  };
  static constexpr record::Table kTable{"RorovTicket", kFields};
  return kTable;
}

const core::record::Table& TodayUsage::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&TodayUsage::used_mc>("usedMc"),
      record::written<&TodayUsage::reserved_mc>("reservedMc"),
      record::written<&TodayUsage::remaining_mc>("remainingMc"),
      record::written<&TodayUsage::cap_mc>("capMc"),
      record::written<&TodayUsage::reset_at>("resetAt"),
  };
  static constexpr record::Table kTable{"RorovTodayUsage", kFields};
  return kTable;
}

const core::record::Table& RelayAccount::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RelayAccount::available_mc>("availableMc"),
      record::written<&RelayAccount::today>("today"),
  };
  static constexpr record::Table kTable{"RorovRelayAccount", kFields};
  return kTable;
}

std::uint64_t RorovSession::now_unix() const {
  return clocks.unix_secs ? clocks.unix_secs() : core::now_unix_secs();
}

void RorovSession::sleep_for(std::chrono::seconds wait) const {
  if (clocks.sleep) {
    clocks.sleep(wait);
  } else {
    std::this_thread::sleep_for(wait);
  }
}

bool RorovSession::sleep_for(std::chrono::seconds wait, const core::CancelFlag& cancel) const {
  // A replaced sleep is not interrupted: the flag is read after it has run, so a cancel set before
  // or during the wait still gives false.
  if (clocks.sleep) {
    clocks.sleep(wait);
    return !cancel.is_set();
  }
  return !cancel.wait_for(wait);
}

std::optional<std::string> RorovSession::secret(std::string_view name) const {
  return key_store->read(name);
}

std::expected<void, std::string> RorovSession::store_secret(std::string_view name,
                                                            std::string_view value) const {
  return key_store->write(name, value);
}

void RorovSession::forget_secret(std::string_view name) const {
  key_store->forget(name);
}

std::shared_ptr<RorovSession> make_session(SessionIdentity identity,
                                           std::shared_ptr<secrets::SecretStore> key_store) {
  // Made in place and then filled in, because its mutexes and atomics make a session neither
  // copyable nor movable. Clocks and limits keep their defaults, so a test replaces them on the
  // returned session.
  auto session = std::make_shared<RorovSession>();
  session->machine_id = std::move(identity.machine_id);
  session->client_version = std::move(identity.client_version);
  session->device_name = std::move(identity.device_name);
  session->key_store = std::move(key_store);
  return session;
}

std::shared_ptr<RorovSession> rorov_session() {
  // A function-local static: creation happens once even when several tasks ask at once.
  static const std::shared_ptr<RorovSession> session = make_session(
      SessionIdentity{machine_id(), std::string(client_version()), percent_encode(device_name())},
      std::make_shared<secrets::KeychainSecretStore>());
  return session;
}

}  // namespace zorvik::rorov
