/*
 * Binds the screen recorder's command names to the functions that do the work. Each argument
 * struct's fields() pairs the names a caller sends with struct members, a thin handler unpacks the
 * struct into a plain call, and the registration at the end ties name, struct, reply type and
 * handler together. The handlers keep no state between calls, so login calls carry a profile and
 * explore calls after the opening one carry a session id. Recording alone does more here: it
 * resolves the project folder, prepares the request, opens a job and then records under that job's
 * context.
 */
#include "commands/screenrec_commands.hpp"

#include "commands/project_job.hpp"
#include "screenrec/explore.hpp"
#include "screenrec/login.hpp"
#include "screenrec/record_screen.hpp"
#include "screenrec/url_guard.hpp"
#include "web/browser.hpp"

#include <optional>
#include <string>
#include <tuple>

namespace zorvik::screenrec {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct CheckUrlArgs {
  std::string url;
  static constexpr auto fields() { return std::tuple(arg::path("url", &CheckUrlArgs::url)); }
};

struct ProfileArgs {
  std::string profile;
  static constexpr auto fields() { return std::tuple(arg::path("profile", &ProfileArgs::profile)); }
};

struct LoginOpenArgs {
  std::string profile;
  std::string url;
  static constexpr auto fields() {
    return std::tuple(arg::path("profile", &LoginOpenArgs::profile),
                      arg::path("url", &LoginOpenArgs::url));
  }
};

struct ExploreOpenArgs {
  ExploreRequest request;
  static constexpr auto fields() {
    return std::tuple(arg::object("request", &ExploreOpenArgs::request));
  }
};

// The step is decoded by decode_step, while ExploreOpenArgs names no decoder for its request, so a
// new form of step is taught to that function and not to this struct.
struct ExploreActArgs {
  std::string session_id;
  Step step;
  static constexpr auto fields() {
    return std::tuple(arg::path("sessionId", &ExploreActArgs::session_id),
                      arg::object("step", &ExploreActArgs::step, decode_step));
  }
};

struct SessionArgs {
  std::string session_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("sessionId", &SessionArgs::session_id));
  }
};

// Only jobId may be left out; on_record then gets an id from new_recording_job_id.
struct RecordArgs {
  std::string project_dir;
  RecordParams request;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RecordArgs::project_dir),
                      arg::object("request", &RecordArgs::request, decode_record_params),
                      arg::path("jobId", &RecordArgs::job_id));
  }
};

web::BrowserStatus on_status() {
  return web::browser_status();
}

core::Result<CheckedUrl> on_check_url(const CheckUrlArgs& args) {
  return check_url(args.url);
}

core::Status on_login_open(const LoginOpenArgs& args) {
  return login_open(args.profile, args.url);
}

core::Result<LoginState> on_login_state(const ProfileArgs& args) {
  return login_state(args.profile);
}

core::Status on_login_finish(const ProfileArgs& args) {
  return login_finish(args.profile);
}

core::Status on_profile_clear(const ProfileArgs& args) {
  return profile_clear(args.profile);
}

core::Result<ExploreOpened> on_explore_open(const ExploreOpenArgs& args) {
  return explore_open(args.request);
}

core::Result<ExploreStepReply> on_explore_act(const ExploreActArgs& args) {
  return explore_act(args.session_id, args.step);
}

core::Result<PageSnapshot> on_explore_snapshot(const SessionArgs& args) {
  return explore_snapshot(args.session_id);
}

core::Result<std::string> on_explore_screenshot(const SessionArgs& args) {
  return explore_screenshot(args.session_id);
}

// Returns nothing, so the caller gets no failure from a close, whatever state the session was in.
void on_explore_close(const SessionArgs& args) {
  close_explore_session(args.session_id);
}

// The checks that need no browser come before the job, so a refused request leaves no job.
core::Result<RecordResult> on_record(const RecordArgs& args, CallContext& call) {
  // Resolved first because both the preparation and the job take this folder.
  auto project = commands::job_project_folder(args.project_dir);
  if (!project) {
    return std::unexpected(std::move(project.error()));
  }
  auto prepared = prepare_recording(*project, args.request);
  if (!prepared) {
    return std::unexpected(std::move(prepared.error()));
  }
  // The id maker is handed over as a function, not as a ready id, so or_new can call it just for a
  // request without a jobId.
  const auto job = commands::open_job(
      call.events(), commands::JobId::or_new(args.job_id, &new_recording_job_id), *project);
  if (!job) {
    // The job is const, so its error is copied here, where the two errors above are moved out.
    return std::unexpected(job.error());
  }
  // The context comes from the job, so the job must stay in scope until the recording returns;
  // don't move it into a narrower block.
  return record_prepared(*prepared, job->context());
}

}  // namespace

// The second template argument is the type of a successful reply. It is void both for handlers
// that return a core::Status and for on_explore_close, which returns nothing.
void register_screenrec_commands(commands::CommandRegistry& registry) {
  registry.add_long<NoArgs, web::BrowserStatus>("screenrec_status", on_status);
  registry.add_long<CheckUrlArgs, CheckedUrl>("screenrec_check_url", on_check_url);
  registry.add_long<LoginOpenArgs, void>("screenrec_login_open", on_login_open);
  registry.add_long<ProfileArgs, LoginState>("screenrec_login_state", on_login_state);
  registry.add_long<ProfileArgs, void>("screenrec_login_finish", on_login_finish);
  registry.add_long<ProfileArgs, void>("screenrec_profile_clear", on_profile_clear);
  registry.add_long<ExploreOpenArgs, ExploreOpened>("screenrec_explore_open", on_explore_open);
  registry.add_long<ExploreActArgs, ExploreStepReply>("screenrec_explore_act", on_explore_act);
  registry.add_long<SessionArgs, PageSnapshot>("screenrec_explore_snapshot", on_explore_snapshot);
  registry.add_long<SessionArgs, std::string>("screenrec_explore_screenshot",
                                              on_explore_screenshot);
  registry.add_long<SessionArgs, void>("screenrec_explore_close", on_explore_close);
  registry.add_long<RecordArgs, RecordResult>("screenrec_record", on_record);
}

}  // namespace zorvik::screenrec
