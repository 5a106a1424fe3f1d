/*
 * Exposes sound effects and music as commands, each through an argument struct and a small handler
 * that calls into sound/. Most handlers only forward; music_preview and music_add also open a job,
 * whose context links the running work to a job id. Neither job belongs to a project, so both pass
 * std::nullopt as the project folder. Searches share one MusicSearch object and additions one
 * OpenverseAudioClient, so whatever those objects hold is common to all calls.
 */
#include "commands/sound_commands.hpp"

#include "commands/project_job.hpp"
#include "sound/beats.hpp"
#include "sound/builtin_sounds.hpp"
#include "sound/local_prepare.hpp"
#include "sound/local_scan.hpp"
#include "sound/local_settings.hpp"
#include "sound/music_add.hpp"
#include "sound/music_preview.hpp"
#include "sound/music_search.hpp"
#include "sound/sound_pack.hpp"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::sound {
namespace {

namespace arg = commands::arg;
using commands::CallContext;
using commands::NoArgs;

struct LocalSetArgs {
  LocalSfxSettings settings;
  static constexpr auto fields() {
    return std::tuple(arg::object("settings", &LocalSetArgs::settings));
  }
};

struct SoundArgs {
  std::string sound;
  static constexpr auto fields() { return std::tuple(arg::path("sound", &SoundArgs::sound)); }
};

struct SoundPathArgs {
  std::string path;
  static constexpr auto fields() { return std::tuple(arg::path("path", &SoundPathArgs::path)); }
};

// The query is decoded as one nested object, so a new search option is added to MusicQuery and
// needs no change here.
struct MusicSearchArgs {
  MusicQuery query;
  static constexpr auto fields() {
    return std::tuple(arg::object("query", &MusicSearchArgs::query));
  }
};

// A hit and the job that fetches it (`music_add`, `music_preview`).
struct MusicJobArgs {
  MusicResult result;
  // Its absence means different things: on_music_preview then runs without a job, while
  // on_music_add makes up an id and opens one anyway.
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::object("result", &MusicJobArgs::result),
                      arg::path("jobId", &MusicJobArgs::job_id));
  }
};

std::vector<BundledSound> on_bundled_list(const NoArgs&) {
  return sfx_bundled_list();
}

core::Result<LocalSfxSettings> on_local_get(const NoArgs&) {
  return sfx_local_get();
}

core::Result<LocalSfxSettings> on_local_set(const LocalSetArgs& args) {
  return sfx_local_set(args.settings);
}

core::Result<std::string> on_builtin(const SoundArgs& args) {
  return sfx_builtin(args.sound);
}

core::Result<LocalScanResult> on_local_scan(const NoArgs&) {
  return sfx_local_scan();
}

core::Result<std::string> on_local_prepare(const SoundPathArgs& args) {
  return sfx_local_prepare(args.path);
}

core::Result<MusicSearchPage> on_music_search(const MusicSearchArgs& args) {
  // Uses the shared instance and not a local one, so anything the search keeps between calls
  // survives this handler.
  return MusicSearch::shared().search(args.query);
}

core::Result<std::string> on_music_preview(const MusicJobArgs& args, CallContext& call) {
  // A page that names the preview's job may stop it with `media_cancel`; one that names none
  // gets a preview bounded by its deadline alone (two previews of one track share a download).
  if (!args.job_id) {
    return music_preview(args.result);
  }
  // The id is used as given, with no fallback, because the branch above has dealt with its
  // absence.
  const auto job =
      commands::open_job(call.events(), commands::JobId::as_given(*args.job_id), std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  // Only the cancel handle of the job is passed on; other fields of PreviewRun keep their
  // defaults. The job stays open until the preview has returned.
  return music_preview(args.result, PreviewRun{.cancel = job->context().cancel});
}

core::Result<std::string> on_music_allow(const SoundPathArgs& args) {
  return music_allow(args.path);
}

core::Result<AddedTrack> on_music_add(const MusicJobArgs& args, CallContext& call) {
  // The folder depends on the kind of the hit. It is resolved before the job opens, so a failure
  // here leaves no job behind.
  auto library = music_library_folder(args.result.kind);
  if (!library) {
    return std::unexpected(std::move(library.error()));
  }
  // Named after the hit, as received, unless the call names the job.
  const auto job = commands::open_job(
      call.events(),
      commands::JobId::or_new(args.job_id, [&] { return music_add_job_id(args.result); }),
      std::nullopt);
  if (!job) {
    return std::unexpected(job.error());
  }
  // The library is borrowed from this frame and the context from the job, so both must outlive the
  // call. The result is the added track, not a job id: the caller's reply waits for the whole
  // addition.
  return music_add(args.result, *library, job->context(), OpenverseAudioClient::shared());
}

core::Result<BeatGrid> on_music_beats(const SoundPathArgs& args) {
  return music_beats(args.path);
}

}  // namespace

// The listing and the settings are quick commands. Scans, searches, downloads and beat analysis
// are long ones, which keeps their waiting off the quick path.
void register_sound_commands(commands::CommandRegistry& registry) {
  registry.add_quick<NoArgs, std::vector<BundledSound>>("sfx_bundled_list", on_bundled_list);
  registry.add_quick<NoArgs, LocalSfxSettings>("sfx_local_get", on_local_get);
  registry.add_quick<LocalSetArgs, LocalSfxSettings>("sfx_local_set", on_local_set);
  registry.add_long<SoundArgs, std::string>("sfx_builtin", on_builtin);
  registry.add_long<NoArgs, LocalScanResult>("sfx_local_scan", on_local_scan);
  registry.add_long<SoundPathArgs, std::string>("sfx_local_prepare", on_local_prepare);
  registry.add_long<MusicSearchArgs, MusicSearchPage>("music_search", on_music_search);
  registry.add_long<MusicJobArgs, std::string>("music_preview", on_music_preview);
  registry.add_long<SoundPathArgs, std::string>("music_allow", on_music_allow);
  registry.add_long<MusicJobArgs, AddedTrack>("music_add", on_music_add);
  registry.add_long<SoundPathArgs, BeatGrid>("music_beats", on_music_beats);
}

}  // namespace zorvik::sound
