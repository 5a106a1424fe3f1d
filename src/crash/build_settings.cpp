/*
 * Binds three compile-time macros to constants, so code reading them depends on linking, not on
 * the macros.
 */
#include "crash/build_settings.hpp"

namespace zorvik::crash::build {

const std::string_view kCollectorUrl = ZORVIK_CRASH_COLLECTOR_URL;
const std::string_view kCollectorKey = ZORVIK_CRASH_COLLECTOR_KEY;
const std::string_view kReportDsn = ZORVIK_CRASH_REPORT_DSN;

}  // namespace zorvik::crash::build
