/*
 * Decides at process start whether this process becomes the reporter child, starts native crash
 * capture or does neither. The child is recognised before the settings are read, since it must run
 * whatever they say.
 */
#include "crash/crash_client.hpp"

#include "core/ascii_text.hpp"
#include "core/data_folder.hpp"
#include "crash/build_settings.hpp"
#include "crash/crash_settings.hpp"
#include "crash/native_reporter.hpp"

#include <cstdio>
#include <cstdlib>

namespace zorvik::crash {

void crash_reporting_init() {
  if (core::trim_ascii_space(build::kReportDsn).empty()) {
    return;
  }
  const auto app_folder = core::app_data_folder();
  if (!app_folder) {
    return;
  }
  if (is_crash_reporter_process()) {
    const int status = run_crash_reporter();
    // _Exit skips static destructors and exit handlers, so buffered output is flushed by hand
    // first.
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (!load_crash_settings(*app_folder)) {
    skip_native_crash_reporting();
    return;
  }
  start_native_crash_reporting();
}

}  // namespace zorvik::crash
