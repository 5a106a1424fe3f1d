/*
 * Connects the card, cover and animation features to the command table through thin handlers that
 * sit between decoded arguments and feature functions. Each argument struct pairs JSON keys with
 * its members in `fields()`, and the registration at the end ties a command name to that struct, a
 * reply type and a handler. Results and failures travel on in the result type the handler
 * declares, and no state is kept here. An encoding spans several calls joined by a session id,
 * which finish and cancel take as an argument and a push takes from a header. The cut-out is the
 * one command here that opens a job.
 */
#include "commands/card_commands.hpp"

#include "animation/cutout/cutout_files.hpp"
#include "animation/cutout/mascot_picture.hpp"
#include "animation/cutout/photo_cutout.hpp"
#include "cards/card_encode.hpp"
#include "cards/card_sessions.hpp"
#include "commands/args.hpp"
#include "commands/card_push.hpp"
#include "commands/project_job.hpp"
#include "core/jobs.hpp"
#include "cover/cover_files.hpp"
#include "cover/cover_frames.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::cards {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using storage::TextResult;

// Inherits the request so that the decoded struct goes to `cards_encode_begin` as it is, with no
// field-by-field copy to keep in step. The members named below belong to the base, so
// `&BeginArgs::fps` is a pointer to a base member and the `arg` helpers have to accept that. A key
// added here also needs its entry in the command's declaration.
struct BeginArgs : CardEncodeRequest {
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &BeginArgs::project_dir),
        arg::path("relPath", &BeginArgs::rel_path), arg::integer("width", &BeginArgs::width),
        arg::integer("height", &BeginArgs::height), arg::integer("fps", &BeginArgs::fps),
        arg::integer("frames", &BeginArgs::frames), arg::boolean("alpha", &BeginArgs::alpha),
        arg::defaulted(arg::boolean("force", &BeginArgs::force)));
  }
};

struct SessionArgs {
  std::string session;
  static constexpr auto fields() { return std::tuple(arg::path("session", &SessionArgs::session)); }
};

struct FrameArgs {
  std::string path;
  double t = 0;
  std::uint32_t max_side = 0;
  static constexpr auto fields() {
    return std::tuple(arg::path("path", &FrameArgs::path), arg::number("t", &FrameArgs::t),
                      arg::integer("maxSide", &FrameArgs::max_side));
  }
};

// The items are decoded by the cover feature's own reader, so a change to the shape of a frame
// request belongs there and not in this struct.
struct FramesArgs {
  std::vector<cover::FrameReq> items;
  std::uint32_t width = 0;
  static constexpr auto fields() {
    return std::tuple(arg::array("items", &FramesArgs::items, cover::read_frame_items),
                      arg::integer("width", &FramesArgs::width));
  }
};

struct SaveArgs {
  std::string project_dir;
  std::string rel_path;
  std::string data_url;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &SaveArgs::project_dir),
                      arg::path("relPath", &SaveArgs::rel_path),
                      arg::text("dataUrl", &SaveArgs::data_url));
  }
};

// Built on the feature's request for the same reason as `BeginArgs`: `on_cover_bake` passes it on
// whole.
struct BakeArgs : cover::BakeRequest {
  static constexpr auto fields() {
    return std::tuple(
        arg::path("projectDir", &BakeArgs::project_dir), arg::path("video", &BakeArgs::video),
        arg::path("cover", &BakeArgs::cover), arg::number("seconds", &BakeArgs::seconds),
        arg::integer("width", &BakeArgs::width), arg::integer("height", &BakeArgs::height),
        arg::path("outRel", &BakeArgs::out_rel));
  }
};

struct RevealArgs {
  std::string project_dir;
  std::string path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RevealArgs::project_dir),
                      arg::path("path", &RevealArgs::path));
  }
};

struct MascotArgs {
  std::string channel_id;
  std::string src;
  bool clear = false;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &MascotArgs::channel_id),
                      arg::path("src", &MascotArgs::src),
                      arg::boolean("clear", &MascotArgs::clear));
  }
};

// `job_id` may stay empty; `on_cutout` then relies on `JobId::or_new` for an id.
struct CutoutArgs {
  std::string channel_id;
  std::string src;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("channelId", &CutoutArgs::channel_id),
                      arg::path("src", &CutoutArgs::src), arg::path("jobId", &CutoutArgs::job_id));
  }
};

TextResult<CardEncodeStart> on_begin(const BeginArgs& args) {
  return cards_encode_begin(args);
}

TextResult<std::uint32_t> on_push(CallContext& call) {
  const auto headers = commands::read_card_push_headers(call.headers());
  if (!headers) {
    return std::unexpected(headers.error());
  }
  // The body's result goes on unopened, refusal included, because a push with a repeat count needs
  // no frames. With a repeat of 3 and JSON arguments, testing the body here would refuse a push
  // that is valid. The frames are a view into the call's own body, so they may be used only while
  // the call lasts.
  return cards_encode_push(headers->session, headers->repeat, commands::card_push_frames(call));
}

TextResult<CardEncodeDone> on_finish(const SessionArgs& args) {
  return cards_encode_finish(args.session);
}

// Returns nothing, so the caller cannot learn from the reply whether the session existed.
void on_cancel(const SessionArgs& args) {
  cards_cancel_session(args.session);
}

core::Result<std::string> on_cover_frame(const FrameArgs& args) {
  return cover::cover_frame(args.path, args.t, args.max_side);
}

core::Result<std::vector<cover::FrameResult>> on_cover_frames(const FramesArgs& args) {
  return cover::cover_frames(args.items, args.width);
}

TextResult<cover::SavedFile> on_cover_save(const SaveArgs& args) {
  return cover::cover_save(args.project_dir, args.rel_path, args.data_url);
}

core::Result<cover::SavedFile> on_cover_bake(const BakeArgs& args) {
  return cover::cover_bake(args);
}

TextResult<void> on_cover_reveal(const RevealArgs& args) {
  return cover::cover_reveal(args.project_dir, args.path);
}

core::Result<animation::MascotPictureReply> on_mascot(const MascotArgs& args) {
  return animation::animation_mascot_picture(args.channel_id, args.src, args.clear);
}

core::Result<animation::CutoutReply> on_cutout(const CutoutArgs& args, CallContext& call) {
  // Planning comes before the job is opened, so a refused plan returns without leaving a job
  // behind.
  auto plan = animation::plan_photo_cutout(args.channel_id, args.src);
  if (!plan) {
    return std::unexpected(std::move(plan.error()));
  }
  // The id source is passed as a callable, which leaves it to `or_new` whether a new "anim" id is
  // drawn. The job is tied to the canonical form of the plan's data path, so that different
  // spellings of one directory can match. `job` is a local and therefore lasts until
  // `run_photo_cutout` has returned.
  const auto job = commands::open_job(
      call.events(),
      commands::JobId::or_new(args.job_id, [] { return core::new_counted_id("anim"); }),
      core::canonical_or_self(plan->data));
  if (!job) {
    return std::unexpected(job.error());
  }
  return animation::run_photo_cutout(*plan, job->context());
}

}  // namespace

void register_card_commands(commands::CommandRegistry& registry) {
  registry.add_long<BeginArgs, CardEncodeStart>("cards_encode_begin", on_begin);
  // Registered with `NoArgs` because its input is in the headers and the raw body; the handler
  // takes the whole call instead of a struct.
  registry.add_long<commands::NoArgs, std::uint32_t>("cards_encode_push", on_push);
  registry.add_long<SessionArgs, CardEncodeDone>("cards_encode_finish", on_finish);
  registry.add_long<SessionArgs, void>("cards_encode_cancel", on_cancel);
  registry.add_long<FrameArgs, std::string>("cover_frame", on_cover_frame);
  registry.add_long<FramesArgs, std::vector<cover::FrameResult>>("cover_frames", on_cover_frames);
  registry.add_long<SaveArgs, cover::SavedFile>("cover_save", on_cover_save);
  registry.add_long<BakeArgs, cover::SavedFile>("cover_bake", on_cover_bake);
  registry.add_long<RevealArgs, void>("cover_reveal", on_cover_reveal);
  registry.add_long<MascotArgs, animation::MascotPictureReply>("animation_mascot_picture",
                                                               on_mascot);
  registry.add_long<CutoutArgs, animation::CutoutReply>("animation_cutout_photo", on_cutout);
}

}  // namespace zorvik::cards
