// The devices of the signed-in account as the account API lists them, this one marked and first,
// and the removal of another device.
#pragma once

#include "ai/ai_error.hpp"
#include "ai/rorov_endpoints.hpp"
#include "rorov/session.hpp"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// The identifier the service knows this device by: the machine identifier when usable, else
// the device token's identifier, else none.
std::optional<std::string> current_device_id(RorovSession& session, std::string_view base);

// The device list JSON text of GET /pellacor/devices.
ai::AiResult<std::string> rorov_devices(RorovSession& session,
                                        const ai::ResolvedEndpoints& endpoints);
// Removes another device (never this one) and answers the list the service returns.
ai::AiResult<std::string> rorov_device_remove(RorovSession& session,
                                              const ai::ResolvedEndpoints& endpoints,
                                              std::string_view id);

}  // namespace zorvik::rorov
