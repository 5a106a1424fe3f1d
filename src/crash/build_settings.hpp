// The crash reporter's build settings, compiled into one source: the error collector's base
// address and API key, and the crash-report client's endpoint (a DSN; empty turns the client
// and its reporter child off).
#pragma once

#include <string_view>

namespace zorvik::crash::build {

extern const std::string_view kCollectorUrl;
extern const std::string_view kCollectorKey;
extern const std::string_view kReportDsn;

}  // namespace zorvik::crash::build
