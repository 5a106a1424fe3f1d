// The application and system facts that crash events and the diagnostics report carry.
// Built at every call; the system version inside it is probed once per process.
#pragma once

#include "core/record.hpp"

#include <optional>
#include <string>

namespace zorvik::platform {

struct EnvironmentInfo {
  std::string version;                     // the application's version
  std::string app_identifier;              // the bundle identifier
  std::optional<std::string> o_s_version;  // `os_version_text`
  std::string o_s_name;
  std::string architecture;
  bool debug_build = false;

  bool operator==(const EnvironmentInfo&) const = default;
  // "version", "app_identifier", "o_s_version" (null when unknown), "o_s_name", "architecture",
  // "debug_build".
  static const core::record::Table& fields();
};

// The identifier is the crash session state's copy of the application's identifier once that
// state is set, the built-in bundle identifier before.
EnvironmentInfo environment_info();

}  // namespace zorvik::platform
