/*
 * Turns a recording request into a finished folder of files in two calls. The checking half
 * gathers the cleaned address, the profile folder and the browser into one value, and the
 * recording half works from that value and its job alone. The recording half makes the folder,
 * opens the session on the pool while watching the cancel flag, fills a plan for run_recording and
 * closes the browser when the run returns. From the moment the folder exists, failures go through
 * one helper that removes it again, and a finished folder is opened to the asset scope as the last
 * step.
 */
#include "screenrec/record_screen.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/asset_scope.hpp"
#include "core/folder_walk.hpp"
#include "files/beneath.hpp"
#include "media/tool_location.hpp"
#include "screenrec/explore.hpp"
#include "screenrec/frame_card.hpp"
#include "screenrec/login.hpp"
#include "screenrec/page_session.hpp"
#include "screenrec/pool_task.hpp"
#include "screenrec/screenrec_texts.hpp"

#include <fmt/format.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <memory>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
// The pause between two looks at the cancel flag while the browser opens, so a cancel is noticed
// within about 25 ms.
constexpr auto kOpenLook = 25ms;
constexpr int kFolderNameTries = 8;

// The recording's own folder, made afresh below "screenrec" (never one that exists already) and
// reached through the project's checked folder, so a link cannot lead it out of the project.
struct RecordingFolder {
  // Kept open for as long as the recording needs the folder: removal works from this descriptor,
  // while path() gives the text that ffmpeg and the file writers need.
  files::FolderBeneath parent;
  std::string name;
  std::filesystem::path path() const { return parent.path() / name; }
  void remove() const { (void)core::remove_tree_at(parent.fd(), name); }
};

core::Result<RecordingFolder> make_recording_folder(const std::filesystem::path& project) {
  auto parent = files::open_folder_beneath(project, "screenrec", true);
  if (!parent) {
    return std::unexpected(files::folder_beneath_error(parent.error(), texts::kMakeRecordFolder));
  }
  // mkdirat creates the folder or fails in one step, so two recordings that draw the same name
  // cannot both get it. A taken name (EEXIST) is tried again with a new one, at most eight times
  // (attempts 0 to 7); another error ends the loop at once.
  for (int attempt = 0;; ++attempt) {
    std::string name = timestamped_id("rec");
    if (::mkdirat(parent->fd(), name.c_str(), 0777) == 0) {
      return RecordingFolder{std::move(*parent), std::move(name)};
    }
    // Copied at once, because a later library call may overwrite errno.
    const int error = errno;
    if (error != EEXIST || attempt + 1 == kFolderNameTries) {
      return std::unexpected(core::app_error_io(texts::kMakeRecordFolder,
                                                std::error_code(error, std::generic_category())));
    }
  }
}

using OpenedSession = std::expected<std::unique_ptr<PageSession>, std::string>;

// The page session, raced against the cancel flag. A cancelled opening is left to finish on the
// pool; its browser goes with the session it makes, released there.
core::Result<std::shared_ptr<const PageSession>> open_session_or_cancel(
    const PageSessionRequest& request, const core::CancelFlag& cancel) {
  // The request is captured by value: after a cancel this function returns while the work may
  // still be reading it.
  auto done = run_on_pool<OpenedSession>([request] { return open_page_session(request); });
  while (done.wait_for(kOpenLook) != std::future_status::ready) {
    if (cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
  }
  OpenedSession opened;
  // get() throws again whatever the work threw; it becomes a plain text here, so both kinds of
  // failure reach the caller as one "browser" error.
  try {
    opened = done.get();
  } catch (const std::exception& error) {
    opened = std::unexpected(std::string(error.what()));
  }
  if (!opened) {
    return std::unexpected(core::app_error_new("browser", std::move(opened.error())));
  }
  // Shared from here on, because a step left behind on the pool needs its own hold on the session.
  return std::shared_ptr<const PageSession>(std::move(*opened));
}

}  // namespace

std::uint32_t clamp_fps(std::uint32_t fps) {
  return std::clamp<std::uint32_t>(fps, 10, 60);
}

std::string new_recording_job_id() {
  return timestamped_id("screenrec");
}

core::Result<PreparedRecording> prepare_recording(const std::filesystem::path& project,
                                                  RecordParams params) {
  auto start = url_guard_check(params.url);
  if (!start) {
    return std::unexpected(std::move(start.error()));
  }
  // Real mode asks for the host to be given back as a confirmation. Case and surrounding spaces do
  // not matter: " Shop.Example " confirms shop.example. A missing confirmation counts as a
  // refusal.
  if (params.mode == RecordMode::real) {
    const std::string host = core::ascii_lower(start->host);
    const bool confirmed =
        params.confirm_host && core::ascii_lower(core::trim_unicode(*params.confirm_host)) == host;
    if (!confirmed) {
      return std::unexpected(
          core::app_error_new("confirm_required", fmt::format(texts::kConfirmHostFirst, host)));
    }
  }
  // The other way round from the checks around it: a value here is the text of a refusal, and an
  // empty answer means the script may run.
  if (auto refused = validate_steps(params.steps)) {
    return std::unexpected(core::app_error_new("invalid_request", std::move(*refused)));
  }
  auto profile_dir = web::browser_profile_dir(params.profile);
  if (!profile_dir) {
    return std::unexpected(std::move(profile_dir.error()));
  }
  // Comes before the sessions are closed, so a request refused because of a login browser leaves
  // the profile's open sessions alone.
  if (login_browser_registered(*profile_dir)) {
    return std::unexpected(login_busy_error());
  }
  // Chromium lets one running browser use a profile folder at a time, so sessions on this profile
  // have to go before the recording starts its own.
  close_profile_sessions(*profile_dir);
  auto browser = web::find_browser();
  if (!browser) {
    return std::unexpected(no_browser_error());
  }
  return PreparedRecording{project, std::move(params), std::move(*start), std::move(*profile_dir),
                           std::move(*browser)};
}

core::Result<RecordResult> record_prepared(const PreparedRecording& prepared,
                                           const core::JobContext& job) {
  const RecordParams& params = prepared.params;
  // Looked up here just to fail early, before a folder is made or a browser started; run_recording
  // asks for the path again when it needs it.
  if (auto ffmpeg = media::ffmpeg_path(); !ffmpeg) {
    return std::unexpected(std::move(ffmpeg.error()));
  }
  auto folder = make_recording_folder(prepared.project);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  // The folder exists from here on. A new early return below must use this helper too, or a failed
  // recording would leave its folder behind.
  const auto fail = [&](core::AppError error) -> core::Result<RecordResult> {
    folder->remove();
    return std::unexpected(std::move(error));
  };

  PageSessionRequest request;
  request.scope =
      build_site_scope(prepared.start.url, params.extra_origins, params.mode == RecordMode::real);
  request.start = prepared.start;
  request.layout = record_layout(params.layout);
  request.browser_path = prepared.browser.path;
  request.profile_dir = prepared.profile_dir;
  request.paced = true;

  RecordingPlan plan{.job = job};
  plan.url = prepared.start.url;
  plan.host = prepared.start.host;
  plan.mode = params.mode;
  plan.steps = params.steps;
  plan.folder = folder->path();
  plan.video_path = plan.folder / "recording.mp4";
  plan.card_path = plan.folder / "card.png";
  plan.bg_from = color_or_default(params.bg_from, kDefaultBgFrom);
  plan.bg_to = color_or_default(params.bg_to, kDefaultBgTo);
  plan.layout = request.layout;
  // A missing rate becomes 30 before clamping; a given 5 becomes 10 and a given 120 becomes 60.
  plan.fps = clamp_fps(params.fps.value_or(30));

  job.progress.report("launch", 2, std::string(texts::kOpeningBrowser));
  auto session = open_session_or_cancel(request, job.cancel);
  if (!session) {
    return fail(std::move(session.error()));
  }
  plan.session = *session;
  auto recorded = run_recording(plan);
  // Closed by hand, whether the run succeeded or not: a step abandoned by a cancel may still hold
  // a share of the session, so dropping ours would not be sure to end the browser. It also comes
  // before the folder is removed.
  web::close_browser(*(*session)->browser);
  std::error_code ignored;
  // The card was an input of the encoder and has no use after the run. A failure to delete it is
  // ignored, since the video is not affected.
  std::filesystem::remove(plan.card_path, ignored);
  if (!recorded) {
    return fail(std::move(recorded.error()));
  }
  // Reached by a successful run alone, so the folder of a failed one is never added to the scope.
  core::asset_scope_allow_directory(plan.folder, core::DirectoryScope::entries);
  return recorded;
}

}  // namespace zorvik::screenrec
