#include "crash/session_start.hpp"

#include "core/breadcrumbs.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/program_files.hpp"
#include "core/read_file.hpp"
#include "crash/crash_settings.hpp"
#include "crash/panic_file.hpp"

#include <pthread.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace zorvik::crash {
namespace {

constexpr std::string_view kStartBreadcrumb = "app start " ZORVIK_VERSION;
// The session record is small: a file far larger is none of ours.
constexpr std::uint64_t kMaxSessionFileBytes = 1024 * 1024;

[[noreturn]] void heartbeat() {
  for (;;) {
    std::this_thread::sleep_for(kHeartbeatInterval);
    const core::CrashSessionState* state = core::crash_session_state();
    if (state == nullptr) {
      pthread_exit(nullptr);
    }
    // Failures are ignored; after the clean exit the marker refuses every write.
    (void)core::write_crash_session(state->crash_folder(), state->started_millis,
                                    core::crash_trail_snapshot());
  }
}

}  // namespace

void start_crash_session(const std::filesystem::path& app_folder,
                         const std::string& bundle_identifier) {
  const bool enabled = load_crash_settings(app_folder);
  const auto crash_folder = app_folder / core::kCrashFolder;

  std::optional<core::Session> earlier;
  if (const auto text =
          core::read_file(crash_folder / core::kSessionFileName, kMaxSessionFileBytes)) {
    if (auto parsed = core::parse_session(*text)) {
      earlier = std::move(*parsed);
    }
  }

  const auto pid = static_cast<std::uint32_t>(::getpid());
  const std::uint64_t now = core::unix_millis_now();
  core::Session session;
  session.version = ZORVIK_VERSION;
  session.pid = pid;
  session.started = now;
  session.last = now;
  session.memory = core::memory_status_text();
  (void)core::save_crash_session(crash_folder, session);

  // Only a marker of this very version left by another process tells of an unclean exit.
  std::optional<core::Session> previous;
  if (earlier && earlier->version == ZORVIK_VERSION && earlier->pid != pid) {
    previous = std::move(earlier);
  }
  core::set_crash_session_state(
      core::CrashSessionSetup{app_folder, bundle_identifier, enabled, now, std::move(previous)});

  install_panic_hook();
  try {
    std::thread thread(heartbeat);
    pthread_setname_np(thread.native_handle(), "crash-heartbeat");
    thread.detach();
  } catch (const std::system_error&) {
    // Without the heartbeat the marker is only refreshed by breadcrumbs.
  }
  core::add_breadcrumb(kStartBreadcrumb);
}

}  // namespace zorvik::crash
