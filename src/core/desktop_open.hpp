// Handing an address or a folder to the desktop's own opener (xdg-open), which shows it in the
// user's browser or file manager.
#pragma once

#include "core/subprocess.hpp"

#include <expected>
#include <string_view>

namespace zorvik::core {

// Starts the opener for `target` and returns once it has started; only a failure to start it is
// reported. The opener may stay until the browser has taken the address: it is left to end by
// itself and collected in the background, so that it leaves no zombie.
std::expected<void, SpawnError> open_with_desktop(std::string_view target);

}  // namespace zorvik::core
