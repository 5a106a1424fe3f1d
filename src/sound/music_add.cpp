/*
 * Puts one chosen track into a library folder and answers with its path, display name, size,
 * length and credit. `music_add` holds the track's lock from its first look in the library to its
 * return, so two adds of one track do not work on the same files together. A stored copy with a
 * usable credit goes straight to `finish_added_track`. Otherwise `recheck_music_result` gets the
 * item's present state, the file is copied or downloaded, and its credit is written before the
 * final probe. A new file that the probe finds silent is removed together with its credit.
 */
#include "sound/music_add.hpp"

#include "catalogue/licence.hpp"
#include "catalogue/openverse_result.hpp"
#include "core/ascii_text.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"
#include "media/probe.hpp"
#include "sound/sound_folders.hpp"
#include "sound/sound_texts.hpp"
#include "storage/path_text.hpp"

#include <fcntl.h>

#include <cmath>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxDisplayNameChars = 120;

// The error of an item the current rules refuse.
core::AppError refusal_error(AudioHitRefusal refusal, MusicKind kind, const RawAudio& fresh) {
  // Brought to the form the licence helpers are given: " BY-SA " becomes "by-sa". A missing
  // licence becomes an empty code, which is shown below as unknown.
  const std::string code =
      core::ascii_lower(core::trim_unicode(fresh.work.license.value_or(std::string())));
  switch (refusal) {
    case AudioHitRefusal::licence_not_allowed: {
      // A sound effect under a share-alike licence gets its own message, because that licence may
      // still be fine for music and "the licence is now ..." would not explain the refusal.
      if (kind == MusicKind::sfx && catalogue::license_is_share_alike(code)) {
        return core::app_error_new("license_changed", std::string(texts::kSfxShareAlike));
      }
      const std::string label =
          code.empty() ? std::string(texts::kUnknownLicence)
                       : catalogue::license_label(code, fresh.work.license_version.value_or(""));
      return core::app_error_new("license_changed", std::string(texts::kLicenceNowBefore) + label +
                                                        std::string(texts::kLicenceNowAfter));
    }
    case AudioHitRefusal::wrong_category:
      return kind == MusicKind::sfx
                 ? core::app_error_new("not_sfx", std::string(texts::kNotSfx))
                 : core::app_error_new("not_music", std::string(texts::kNotMusic));
    case AudioHitRefusal::too_long:
      return core::app_error_new("too_long", std::string(texts::kTooLongBefore) + "30" +
                                                 std::string(texts::kTooLongAfter));
    // These three share the general message after the switch. With no `default`, a compiler that
    // warns about unhandled enumerators can point here when a new refusal is added.
    case AudioHitRefusal::bad_id:
    case AudioHitRefusal::mature:
    case AudioHitRefusal::bad_audio_url:
      break;
  }
  return core::app_error_new("not_allowed", std::string(texts::kNoLongerAllowed));
}

struct Rechecked {
  MusicResult result;
  std::optional<std::string> attribution;
  bool license_changed = false;
};

// The item as Openverse gives it now, under the current rules.
core::Result<Rechecked> recheck_music_result(const MusicResult& selected,
                                             OpenverseAudioClient& client) {
  auto body = client.get(openverse_audio_url(core::ascii_lower(selected.id) + "/"));
  if (!body) {
    return std::unexpected(std::move(body.error()));
  }
  // Read by core's reader, whose nesting cap keeps a hostile reply from going deep.
  auto fresh = catalogue::read_openverse_result_text<RawAudio>(*body);
  if (!fresh) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("provider_error", std::string(texts::kUnreadableReply)),
        fresh.error().message()));
  }
  auto result = music_result_from_raw(*fresh, selected.kind);
  if (!result) {
    return std::unexpected(refusal_error(result.error(), selected.kind, *fresh));
  }
  // The reply must describe the very item that was chosen; otherwise another track would be stored
  // under this one's stem and credit.
  if (result->id != selected.id) {
    return std::unexpected(
        core::app_error_new("provider_error", std::string(texts::kItemMismatch)));
  }
  // Worked out before `result` is moved from below. A change is only reported, since the new
  // licence has already passed the rules: "by" 3.0 turned into "by" 4.0 is still added, with the
  // flag set.
  const bool changed =
      result->license != selected.license || result->license_version != selected.license_version;
  return Rechecked{std::move(*result), fresh->attribution, changed};
}

// The preview's copy of the track copied into the library.
core::Result<fs::path> copy_preview(const fs::path& preview, const fs::path& library,
                                    std::string_view stem) {
  std::error_code error;
  fs::create_directories(library, error);
  if (error) {
    return std::unexpected(core::app_error_io(texts::kCreateMusicFolder, error));
  }
  // The copy keeps the preview's file name, stem and extension included, so a later
  // `find_cached_track` with the same stem can find it in the library too.
  const fs::path target = library / preview.filename();
  auto temp = core::TempOutput::create(library / stem, "part", core::TempNaming::fixed);
  if (!temp) {
    return std::unexpected(core::app_error_io(texts::kCopyTrack, temp.error()));
  }
  const core::UniqueFd from(::open(preview.c_str(), O_RDONLY | O_CLOEXEC));
  if (!from) {
    return std::unexpected(core::app_error_io(texts::kCopyTrack, core::last_os_error()));
  }
  // The bytes go to the temporary file first and get the track's name only at the commit. A copy
  // that breaks off halfway therefore never passes for a stored track.
  auto copied = core::copy_into_file(from.get(), AT_FDCWD, temp->path(), {.replace = true});
  if (!copied) {
    return std::unexpected(core::app_error_io(texts::kCopyTrack, copied.error().error));
  }
  if (const auto moved = temp->commit_as(target)) {
    return std::unexpected(core::app_error_io(texts::kSaveTrack, moved));
  }
  return target;
}

// Makes a name to show, not the name on disk. Title "A/B" by "Ann" with a track ending in ".ogg"
// gives "A_B — Ann.ogg". Control characters and those that file names commonly forbid become "_".
// The limit of 120 counts code points, not bytes, and leaves out the extension.
std::string display_name(const MusicCredit& credit, const fs::path& track) {
  std::string name = credit.title;
  if (!credit.creator.empty()) {
    name += " — " + credit.creator;
  }
  std::string kept;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size() && chars < kMaxDisplayNameChars; ++chars) {
    const std::size_t start = i;
    // Moves `i` past the whole character, so the `append` below copies all its bytes and the cut
    // at the limit can't split one.
    const char32_t cp = core::next_code_point(name, i);
    const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
    if (control || std::u32string_view(U"\\/:*?\"<>|").find(cp) != std::u32string_view::npos) {
      kept += '_';
    } else {
      kept.append(name, start, i - start);
    }
  }
  const std::string ext = track.extension().string();
  // An extension that is missing, a lone dot or not valid UTF-8 is shown as "mp3".
  const bool text_ext = ext.size() > 1 && core::is_valid_utf8(ext);
  return core::trim_unicode(kept) + "." + (text_ext ? ext.substr(1) : std::string("mp3"));
}

core::Result<AddedTrack> finish_added_track(const fs::path& track, MusicCredit credit, bool cached,
                                            bool license_changed) {
  AddedTrack added;
  const auto info = media::probe_media(track, core::CancelFlag());
  // Only a probe that worked and found no audio refuses the track. When the probe itself fails,
  // the track is accepted and its length stays unset.
  if (info && !info->has_audio) {
    return std::unexpected(core::app_error_new("bad_media", std::string(texts::kTrackHasNoSound)));
  }
  added.path = storage::path_text(track);
  // Needs the credit's title and creator, so it has to run before `credit` is moved into the
  // answer at the end.
  added.file = display_name(credit, track);
  std::error_code error;
  const auto size = fs::file_size(track, error);
  // `file_size` returns the largest value of its type on failure, which must not reach the page as
  // a size; 0 stands for unknown.
  added.size = error ? 0 : size;
  if (info && std::isfinite(info->duration) && info->duration > 0) {
    added.duration_sec = info->duration;
  }
  added.cached = cached;
  added.license_changed = license_changed;
  added.credit = std::move(credit);
  return added;
}

}  // namespace

const core::record::Table& AddedTrack::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&AddedTrack::path>("path"),
      record::written<&AddedTrack::file>("file"),
      record::written<&AddedTrack::duration_sec>("durationSec"),
      record::written<&AddedTrack::size>("size"),
      record::written<&AddedTrack::cached>("cached"),
      record::written<&AddedTrack::license_changed>("licenseChanged"),
      record::written<&AddedTrack::credit>("credit"),
  };
  static constexpr record::Table kTable{"AddedTrack", kFields};
  return kTable;
}

core::Result<fs::path> music_library_folder(MusicKind kind) {
  auto data = sound_data_folder();
  if (!data) {
    return std::unexpected(std::move(data.error()));
  }
  return *data / (kind == MusicKind::music ? "music" : "sfx");
}

std::string music_add_job_id(const MusicResult& result) {
  return "music-" + result.id;
}

core::Result<AddedTrack> music_add(const MusicResult& selected, const fs::path& library,
                                   const core::JobContext& job, OpenverseAudioClient& client,
                                   const TrackRetryWait& wait) {
  // A failure here is not returned: without a preview folder the track is simply downloaded.
  const auto preview_folder = music_preview_dir();
  auto stem = openverse_file_stem(selected.id);
  if (!stem) {
    return std::unexpected(std::move(stem.error()));
  }
  // Taken before the library is searched. A second add of the same track waits here and then finds
  // the first one's copy instead of fetching it again.
  auto held = lock_track(library / *stem, job.cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  if (const auto copy = find_cached_track(library, *stem)) {
    auto credit = read_music_credit(*copy);
    // `read_music_credit` also accepts share-alike licences, so the kind's own rule is asked
    // separately. A copy without a usable credit does not count as added, and the item is checked
    // and fetched anew.
    if (credit && music_license_allowed(credit->license, selected.kind)) {
      job.progress.report("done", 100, std::string(texts::kAlreadyAdded));
      return finish_added_track(*copy, std::move(*credit), true, false);
    }
  }

  job.progress.report("check", 2, std::string(texts::kCheckingLicence));
  auto fresh = recheck_music_result(selected, client);
  if (!fresh) {
    return std::unexpected(std::move(fresh.error()));
  }
  job.progress.report("download", 5, std::string(texts::kDownloadingTrack));
  // A placeholder, since the result type needs a value or an error; one of the two branches below
  // replaces it.
  core::Result<fs::path> track = std::unexpected(core::AppError{});
  std::optional<fs::path> preview;
  // A preview fetched from another address may be another recording than the one just checked, so
  // it is passed over and the present address downloaded.
  if (preview_folder && fresh->result.audio_url == selected.audio_url) {
    preview = find_cached_track(*preview_folder, *stem);
  }
  if (preview) {
    track = copy_preview(*preview, library, *stem);
  } else {
    track =
        download_track(fresh->result.audio_url, library, *stem, job.cancel, &job.progress, wait);
  }
  if (!track) {
    return std::unexpected(std::move(track.error()));
  }

  job.progress.report("probe", 95, std::string(texts::kCheckingFile));
  MusicCredit credit = build_music_credit(fresh->result, fresh->attribution);
  // Written before the probe, so the later clean-up has to remove two files. The credit comes from
  // the fresh item, not from the caller's possibly outdated one.
  if (auto written = write_music_credit(*track, credit); !written) {
    return std::unexpected(std::move(written.error()));
  }
  auto added = finish_added_track(*track, std::move(credit), false, fresh->license_changed);
  if (!added) {
    core::remove_quietly(*track);
    core::remove_quietly(music_credit_path(*track));
    return added;
  }
  job.progress.report("done", 100, std::string(texts::kTrackAdded));
  return added;
}

}  // namespace zorvik::sound
