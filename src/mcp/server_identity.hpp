// What the server says of itself in `initialize` and `server/discover`: its `serverInfo` (name,
// version, web site, icon), its capabilities (tools only) and the instructions for the model.
#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace zorvik::mcp {

const nlohmann::json& server_info();
const nlohmann::json& server_capabilities();
const std::string& server_instructions();

// The application icon, a 64 by 64 RGBA PNG, as built in.
std::string_view server_icon_png();

}  // namespace zorvik::mcp
