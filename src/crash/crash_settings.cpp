/*
 * Keeps the user's choice about crash reporting in two places, a small JSON file that outlives the
 * run and a flag in the crash session state that running code asks. Loading leans towards on, so a
 * damaged file does not silence reports. A change goes to the file first and to the flag after it,
 * and the reply is then read back from the live state.
 */
#include "crash/crash_settings.hpp"

#include "core/atomic_file.hpp"
#include "core/crash_session.hpp"
#include "core/read_file.hpp"
#include "crash/native_reporter.hpp"
#include "crash/panic_file.hpp"

#include <nlohmann/json.hpp>

#include <system_error>

namespace zorvik::crash {
namespace {

// `crash-settings.json`.
struct CrashSettings {
  bool enabled = true;
  static const core::record::Table& fields();
};

const core::record::Table& CrashSettings::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::defaulted<&CrashSettings::enabled>("enabled"),
  };
  static constexpr record::Table kTable{"CrashSettings", kFields};
  return kTable;
}

}  // namespace

bool load_crash_settings(const std::filesystem::path& app_folder) {
  // One switch: a file far larger is none of ours.
  constexpr std::uint64_t kMaxCrashSettingsBytes = 1024 * 1024;
  // A missing file and one that cannot be read are handled alike: there is no recorded choice, so
  // reporting stays on.
  const auto text = core::read_file(app_folder / kCrashSettingsFile, kMaxCrashSettingsBytes);
  if (!text) {
    return true;
  }
  const auto settings = core::record::read_text<CrashSettings>(*text);
  // Off takes a file that parses and says so: {"enabled": false} gives false, while broken text
  // gives no settings and so true.
  return !settings || settings->enabled;
}

std::expected<void, std::string> save_crash_settings(const std::filesystem::path& app_folder,
                                                     bool enabled) {
  std::error_code error;
  // A folder that already exists is no error here, so this also serves every save after the first.
  std::filesystem::create_directories(app_folder, error);
  if (error) {
    return std::unexpected(error.message());
  }
  const std::string text = core::record::write(CrashSettings{enabled}).dump(2);
  const auto written = core::write_file_replace(app_folder / kCrashSettingsFile, text);
  if (!written) {
    const auto& code = written.error().error;
    // The write can fail without a system error code. The message of an empty code would read like
    // success, hence the fixed text.
    return std::unexpected(code ? code.message() : std::string("write failed"));
  }
  return {};
}

bool crash_reporting_active() {
  const core::CrashSessionState* state = core::crash_session_state();
  return state != nullptr && state->enabled.load();
}

const core::record::Table& CrashSettingsReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CrashSettingsReply::enabled>("enabled"),
      record::written<&CrashSettingsReply::active>("active"),
      record::written<&CrashSettingsReply::pending>("pending"),
  };
  static constexpr record::Table kTable{"CrashSettingsReply", kFields};
  return kTable;
}

CrashSettingsReply crash_settings_reply() {
  const core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return {};
  }
  const bool enabled = state->enabled.load();
  // On, but the reporter child of fatal signals is not there: off at this launch's start (it
  // starts at the next launch), or gone and not to be started again in this run.
  const auto native = native_reporter_state();
  // With reporting on and the child skipped or failed, the reply says `enabled` true and `active`
  // false. This lowers only the reply; the flag itself is untouched.
  const bool native_missing =
      native == NativeReporterState::skipped || native == NativeReporterState::failed;
  // Counted from the folder at each call, and also while reporting is off, because files of
  // earlier runs may still be waiting.
  return CrashSettingsReply{.enabled = enabled,
                            .active = enabled && !native_missing,
                            .pending = list_panic_files(state->crash_folder()).size()};
}

std::expected<CrashSettingsReply, std::string> set_crash_reporting_enabled(bool enabled) {
  core::CrashSessionState* state = core::crash_session_state();
  if (state == nullptr) {
    return std::unexpected(std::string(kNotReadyText));
  }
  // The save must come before the flag changes. If it fails, the run goes on with the old choice,
  // which is also what the reply to the user implies.
  if (auto saved = save_crash_settings(state->app_folder, enabled); !saved) {
    return std::unexpected(std::string(kSaveFailedText) + saved.error());
  }
  state->enabled.store(enabled);
  return crash_settings_reply();
}

}  // namespace zorvik::crash
