#include "platform/environment_info.hpp"

#include "core/crash_session.hpp"
#include "platform/os_version.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::platform {

EnvironmentInfo environment_info() {
  EnvironmentInfo info;
  info.version = ZORVIK_VERSION;
  const core::CrashSessionState* state = core::crash_session_state();
  info.app_identifier = state != nullptr ? state->bundle_identifier : ZORVIK_BUNDLE_ID;
  info.o_s_version = os_version_text();
  info.o_s_name = "linux";
  info.architecture = "x86_64";
  info.debug_build = false;
  return info;
}

void to_json(nlohmann::ordered_json& json, const EnvironmentInfo& info) {
  json = nlohmann::ordered_json::object();
  json["version"] = info.version;
  json["app_identifier"] = info.app_identifier;
  json["o_s_version"] =
      info.o_s_version ? nlohmann::ordered_json(*info.o_s_version) : nlohmann::ordered_json();
  json["o_s_name"] = info.o_s_name;
  json["architecture"] = info.architecture;
  json["debug_build"] = info.debug_build;
}

}  // namespace zorvik::platform
