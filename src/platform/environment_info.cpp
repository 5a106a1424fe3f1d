/*
 * Gathers the facts from build-time constants, the crash session state and the system version
 * probe, and names the keys they are written under. Nothing is kept between calls here.
 */
#include "platform/environment_info.hpp"

#include "core/crash_session.hpp"
#include "platform/os_version.hpp"

namespace zorvik::platform {

EnvironmentInfo environment_info() {
  EnvironmentInfo info;
  info.version = ZORVIK_VERSION;
  const core::CrashSessionState* state = core::crash_session_state();
  // The state may not exist yet, so the pointer is tested at every call; an early report still
  // carries an identifier.
  info.app_identifier = state != nullptr ? state->bundle_identifier : ZORVIK_BUNDLE_ID;
  info.o_s_version = os_version_text();
  info.o_s_name = "linux";
  info.architecture = "x86_64";
  info.debug_build = false;
  return info;
}

const core::record::Table& EnvironmentInfo::fields() {
  namespace record = core::record;
  // The keys are spelled out beside the members, so renaming a member leaves the written key as it
  // was.
  static constexpr record::Field kFields[] = {
      record::written<&EnvironmentInfo::version>("version"),
      record::written<&EnvironmentInfo::app_identifier>("app_identifier"),
      record::written<&EnvironmentInfo::o_s_version>("o_s_version"),
      record::written<&EnvironmentInfo::o_s_name>("o_s_name"),
      record::written<&EnvironmentInfo::architecture>("architecture"),
      record::written<&EnvironmentInfo::debug_build>("debug_build"),
  };
  static constexpr record::Table kTable{"EnvironmentInfo", kFields};
  return kTable;
}

}  // namespace zorvik::platform
