// zorvik-crash-probe: stands in for the application in the native crash tests. Like the app's
// entry it gives the reporter role to a child started with the reporter's socket variable; as
// the application it starts crash reporting and the crash session in its data folder, then:
//   segv       waits for its reporter, adds a breadcrumb and writes through a null pointer
//   hold       prints "ready" and waits for the end of its standard input (tests kill it)
//   watched    the same once its reporter is connected (tests send it a fatal signal)
//   terminate  lets an exception escape a thread
//   reporter   prints "child <pid>" once its reporter is connected, then takes lines on its
//              standard input: "next <pid>" waits for a reporter other than that one and prints
//              "child <pid>" or "none", then "settings <the settings reply>"; "segv" adds a
//              breadcrumb and writes through a null pointer
//   switch-on  prints the settings reply, turns reporting on and prints the reply again
#include "core/breadcrumbs.hpp"
#include "core/data_folder.hpp"
#include "core/record.hpp"
#include "crash/crash_client.hpp"
#include "crash/crash_settings.hpp"
#include "crash/native_reporter.hpp"
#include "crash/session_start.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
  using namespace zorvik;
  if (crash::is_crash_reporter_process()) {
    return crash::run_crash_reporter();
  }
  crash::crash_reporting_init();
  const auto folder = core::app_data_folder();
  if (!folder) {
    return 2;
  }
  crash::start_crash_session(*folder, ZORVIK_BUNDLE_ID);
  const std::string_view action = argc > 1 ? argv[1] : "";
  if (action == "segv") {
    if (!crash::wait_for_native_reporter(std::chrono::seconds(60))) {
      return 3;
    }
    core::add_breadcrumb("about to fault");
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
    return 4;
  }
  if (action == "hold" || action == "watched") {
    if (action == "watched" && !crash::wait_for_native_reporter(std::chrono::seconds(60))) {
      return 3;
    }
    std::puts("ready");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
  }
  if (action == "reporter") {
    if (!crash::wait_for_native_reporter(std::chrono::seconds(60))) {
      return 3;
    }
    std::cout << "child " << *crash::native_reporter_child() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
      if (line.starts_with("next ")) {
        const pid_t gone = std::stoi(line.substr(5));
        if (crash::wait_for_native_reporter(std::chrono::seconds(60), gone)) {
          std::cout << "child " << *crash::native_reporter_child() << std::endl;
        } else {
          std::cout << "none" << std::endl;
        }
        std::cout << "settings " << core::record::write(crash::crash_settings_reply()).dump()
                  << std::endl;
      } else if (line == "segv") {
        core::add_breadcrumb("about to fault");
        volatile int* volatile nowhere = nullptr;
        *nowhere = 1;
      }
    }
    return 0;
  }
  if (action == "switch-on") {
    std::cout << core::record::write(crash::crash_settings_reply()).dump() << std::endl;
    const auto on = crash::set_crash_reporting_enabled(true);
    std::cout << (on ? core::record::write(*on).dump() : on.error()) << std::endl;
    return 0;
  }
  if (action == "terminate") {
    if (!crash::wait_for_native_reporter(std::chrono::seconds(60))) {
      return 3;
    }
    std::thread([] { throw std::runtime_error("escaped"); }).join();
    return 4;
  }
  return 2;
}
