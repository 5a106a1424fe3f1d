// Test-only control of the analytics build settings. Only test binaries link the library that
// defines these; nothing a user runs can change the build's secret.
#pragma once

#include <optional>
#include <string>

namespace zorvik::analytics::testing {

// Puts `secret` in place of the build's API secret; nothing restores the build's.
void set_api_secret(std::optional<std::string> secret);

}  // namespace zorvik::analytics::testing
