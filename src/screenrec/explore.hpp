// Explore sessions: a page of a channel's site opened in a hidden browser on the channel's
// profile, always in rehearsal, driven one step at a time, read back as a digest or a picture
// after each. A process-wide registry keeps the open sessions by id; a channel has at most one.
#pragma once

#include "core/app_error.hpp"
#include "screenrec/script.hpp"
#include "screenrec/snapshot.hpp"
#include "screenrec/step.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::screenrec {

struct ExploreOpened {
  std::string session_id;
  PageSnapshot snapshot;
  static const core::record::Table& fields();
};

struct ExploreStepReply {
  bool ok = false;
  std::optional<std::string> error;
  std::optional<StepOutcome> outcome;
  std::optional<PageSnapshot> snapshot;
  static const core::record::Table& fields();
};

core::Result<ExploreOpened> explore_open(const ExploreRequest& request);
core::Result<ExploreStepReply> explore_act(const std::string& session_id, const Step& step);
core::Result<PageSnapshot> explore_snapshot(const std::string& session_id);
// A JPEG data URL of the visible viewport.
core::Result<std::string> explore_screenshot(const std::string& session_id);
void close_explore_session(const std::string& session_id);
// Closes the profile's sessions and waits for every close of one of them to end (one begun
// elsewhere too), so the profile is free for a browser of the caller's when it returns.
void close_profile_sessions(const std::filesystem::path& profile_dir);

// The refusals explore and recordings share: the channel's login browser is open (`busy`), no
// browser is installed (`no_browser`).
core::AppError login_busy_error();
core::AppError no_browser_error();

// Tests only: moves a session's last use into the past, as if it had been idle that long.
void age_explore_session_for_testing(const std::string& session_id, std::chrono::seconds idle_for);
// Tests only: whether the session is still in the registry (it leaves when its close begins).
bool explore_session_listed_for_testing(const std::string& session_id);

}  // namespace zorvik::screenrec
