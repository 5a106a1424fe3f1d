/*
 * Holds the process-wide crash state and keeps the marker file in step with the life of the
 * process. The state is published once through an atomic pointer, so readers take no lock. Marker
 * writes and the final removal share one mutex and an "ended" flag: `write_crash_session` fills a
 * record and passes it to `save_crash_session`, which writes nothing after `end_crash_session` has
 * run. The memory text in that record comes from /proc/meminfo by way of `memory_figures`.
 */
#include "core/crash_session.hpp"

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/json.hpp"
#include "core/program_files.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

namespace zorvik::core {
namespace {

constexpr const char* kVersion = ZORVIK_VERSION;

// Only serialises setters, so that the check for null and the store act as one step; readers go
// through the atomic cell.
std::mutex& state_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::atomic<CrashSessionState*>& state_cell() {
  static std::atomic<CrashSessionState*> cell{nullptr};
  return cell;
}

// The heartbeat and the breadcrumbs both rewrite the marker; one temporary name is shared, so
// the writers of this process take turns. The clean exit takes its turn too.
std::mutex& writers_mutex() {
  static std::mutex* mutex = new std::mutex();  // never destroyed: writers may outlive statics
  return *mutex;
}

bool& ended_flag() {
  static bool ended = false;  // guarded by writers_mutex()
  return ended;
}

}  // namespace

// Maps each member to its JSON name for both directions: `session_to_text` writes and
// `parse_session` reads through this one table, so renaming an entry makes markers from earlier
// runs unreadable or drops their value.
const record::Table& Session::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Session::version>("version"),
      record::required<&Session::pid>("pid"),
      record::required<&Session::started>("started"),
      record::required<&Session::last>("last"),
      record::defaulted<&Session::trail>("trail"),
      record::optional<&Session::memory>("memory", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Session", kFields};
  return kTable;
}

std::string session_to_text(const Session& session) {
  return record::write(session).dump();
}

std::expected<Session, std::string> parse_session(std::string_view text) {
  return record::message_of(record::read_text<Session>(text));
}

CrashSessionState::CrashSessionState(CrashSessionSetup setup)
    : app_folder(std::move(setup.app_folder)),
      bundle_identifier(std::move(setup.bundle_identifier)),
      started_millis(setup.started_millis),
      enabled(setup.enabled),
      previous_(std::move(setup.previous)) {}

std::filesystem::path CrashSessionState::crash_folder() const {
  return app_folder / kCrashFolder;
}

std::optional<Session> CrashSessionState::previous_session() const {
  std::lock_guard lock(previous_mutex_);
  return previous_;
}

std::optional<Session> CrashSessionState::take_previous_session() {
  std::lock_guard lock(previous_mutex_);
  // Moving out of an optional leaves it holding an emptied record. The exchange resets it to
  // nothing, so under the lock just one caller receives the record.
  return std::exchange(previous_, std::nullopt);
}

bool set_crash_session_state(CrashSessionSetup setup) {
  std::lock_guard lock(state_mutex());
  if (state_cell().load() != nullptr) {
    return false;
  }
  // Never freed: threads may read it until the very end of the process.
  state_cell().store(new CrashSessionState(std::move(setup)), std::memory_order_release);
  return true;
}

CrashSessionState* crash_session_state() {
  return state_cell().load(std::memory_order_acquire);
}

std::expected<void, std::error_code> save_crash_session(const std::filesystem::path& crash_folder,
                                                        const Session& session) {
  std::lock_guard lock(writers_mutex());
  // Tested with the mutex held through the write below. A check made before locking could pass
  // just before the clean exit and let the marker come back.
  if (ended_flag()) {
    return std::unexpected(std::make_error_code(std::errc::operation_canceled));
  }

  const auto written =
      write_file_replace(crash_folder / kSessionFileName, session_to_text(session));
  if (!written) {
    const auto& error = written.error().error;
    // The failure may carry no system code. An empty `error_code` would read as success to a
    // caller that tests it, so a general I/O error takes its place.
    return std::unexpected(error ? error : std::make_error_code(std::errc::io_error));
  }
  return {};
}

std::expected<void, std::error_code> write_crash_session(const std::filesystem::path& crash_folder,
                                                         std::uint64_t started_millis,
                                                         std::vector<std::string> trail) {
  Session session;
  session.version = kVersion;
  session.pid = static_cast<std::uint32_t>(::getpid());
  session.started = started_millis;
  session.last = unix_millis_now();
  session.trail = std::move(trail);
  // Absent when the figures cannot be read; the record is then saved without the `memory` member.
  session.memory = memory_status_text();
  return save_crash_session(crash_folder, session);
}

void end_crash_session(const std::filesystem::path& crash_folder) {
  std::lock_guard lock(writers_mutex());
  // Set even if the removal below fails, so from here on later saves are refused.
  ended_flag() = true;
  std::error_code ignored;
  std::filesystem::remove(crash_folder / kSessionFileName, ignored);
}

bool crash_session_ended() {
  std::lock_guard lock(writers_mutex());
  return ended_flag();
}

// Picks four lines out of the text by exact name and ignores the rest, so their order does not
// matter. A wanted line whose number cannot be read counts as missing, and if a name appears twice
// the last readable value wins.
std::optional<MemoryFigures> memory_figures_from(std::string_view meminfo) {
  std::optional<std::uint64_t> total_kib;
  std::optional<std::uint64_t> available_kib;
  std::optional<std::uint64_t> commit_limit_kib;
  std::optional<std::uint64_t> committed_kib;
  std::istringstream lines{std::string(meminfo)};
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) {
      continue;
    }
    const std::string name = line.substr(0, colon);
    std::optional<std::uint64_t>* target = name == "MemTotal"       ? &total_kib
                                           : name == "MemAvailable" ? &available_kib
                                           : name == "CommitLimit"  ? &commit_limit_kib
                                           : name == "Committed_AS" ? &committed_kib
                                                                    : nullptr;
    if (target == nullptr) {
      continue;
    }
    std::uint64_t value = 0;
    // Extraction skips the padding and stops at the unit: "MemAvailable:   2048 kB" gives 2048,
    // which becomes 2'097'152 bytes below.
    std::istringstream number(line.substr(colon + 1));
    if (number >> value) {
      *target = value;
    }
  }
  if (!available_kib || !commit_limit_kib || !committed_kib) {
    return std::nullopt;
  }
  constexpr std::uint64_t kBytesPerKib = 1024;
  // Committed memory can exceed the limit when the kernel overcommits, and the unsigned difference
  // would then wrap. A limit of 100 with 120 committed gives room 0; with 70 committed it gives 30
  // KiB, or 30'720 bytes.
  return MemoryFigures{
      .total_bytes = total_kib ? std::optional(*total_kib * kBytesPerKib) : std::nullopt,
      .available_bytes = *available_kib * kBytesPerKib,
      .commit_room_bytes =
          (*commit_limit_kib > *committed_kib ? *commit_limit_kib - *committed_kib : 0) *
          kBytesPerKib,
  };
}

std::optional<MemoryFigures> memory_figures() {
  std::ifstream file("/proc/meminfo", std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  // Copied until the stream ends, because files in /proc report no useful size to allocate from.
  std::stringstream text;
  text << file.rdbuf();
  return memory_figures_from(text.str());
}

namespace {

std::optional<std::string> status_text_of(const std::optional<MemoryFigures>& figures) {
  if (!figures) {
    return std::nullopt;
  }
  // The divisor is binary although the text says GB: 8'589'934'592 bytes prints as "8.0".
  constexpr double kBytesPerGib = 1024.0 * 1024.0 * 1024.0;
  return fmt::format("ram {:.1f} GB, commit {:.1f} GB",
                     static_cast<double>(figures->available_bytes) / kBytesPerGib,
                     static_cast<double>(figures->commit_room_bytes) / kBytesPerGib);
}

}  // namespace

std::optional<std::string> memory_status_text_from(std::string_view meminfo) {
  return status_text_of(memory_figures_from(meminfo));
}

std::optional<std::string> memory_status_text() {
  return status_text_of(memory_figures());
}

}  // namespace zorvik::core
