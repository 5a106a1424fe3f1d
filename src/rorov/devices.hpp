// The devices of the signed-in account as the account API lists them, this one marked and first,
// and the removal of another device.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/record.hpp"
#include "rorov/session.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::rorov {

// A device as the service lists it and the page shows it: read leniently (an entry whose `id` is
// not a text is left out; a `name`, `current` or `lastUsedAt` of another kind reads as absent),
// then cleaned (see `rorov_devices`).
struct DeviceEntry {
  std::string id;
  std::string name;
  std::optional<std::string> last_used_at{};  // written as null when none
  bool current = false;

  static const core::record::Table& fields();
};

// The reply of GET /pellacor/devices and of the device commands.
struct DeviceList {
  std::uint64_t limit = 3;  // the account's device limit: 3 unless the service says 1 or more
  std::vector<DeviceEntry> devices;

  static const core::record::Table& fields();
};

// The identifier the service knows this device by: the machine identifier when usable, else
// the device token's identifier, else none.
std::optional<std::string> current_device_id(RorovSession& session, std::string_view base);

// The devices of GET /pellacor/devices: names trimmed (at most 80 characters, "เครื่อง" for
// none), this device marked, then this one first, the latest use first, undated ones last.
aicore::AiResult<DeviceList> rorov_devices(RorovSession& session,
                                           const aicore::ResolvedEndpoints& endpoints);
// Removes another device (never this one) and answers the list the service returns.
aicore::AiResult<DeviceList> rorov_device_remove(RorovSession& session,
                                                 const aicore::ResolvedEndpoints& endpoints,
                                                 std::string_view id);

}  // namespace zorvik::rorov
