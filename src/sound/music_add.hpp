// `music_add`: one Openverse track chosen from a search, put into the music library of the data
// folder (`music` or `sfx` by its kind) with its licence sidecar. A stored copy with a readable
// sidecar whose licence the kind still accepts is answered at once, with no request. Otherwise
// the item is asked of Openverse again and the current rules applied (licence, kind, length,
// host) before anything is stored; the file is copied from the preview cache when the preview
// fetched the same address, else downloaded; then the sidecar is written and the file probed.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"
#include "sound/music_credit.hpp"
#include "sound/music_tracks.hpp"
#include "sound/openverse_audio.hpp"
#include "sound/openverse_client.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::sound {

struct AddedTrack {
  std::string path;
  std::string file;  // a display name made of the credit's title and creator
  std::optional<double> duration_sec;
  std::uint64_t size = 0;
  bool cached = false;
  bool license_changed = false;
  MusicCredit credit;
  static const core::record::Table& fields();
};

// The library folder of a kind: the data folder's `music` or `sfx`.
core::Result<std::filesystem::path> music_library_folder(MusicKind kind);

// The job's identifier when the call names none: "music-" and the result's id as received.
std::string music_add_job_id(const MusicResult& result);

// The add itself, in the registered job `job`, the library folder already found.
core::Result<AddedTrack> music_add(const MusicResult& selected,
                                   const std::filesystem::path& library,
                                   const core::JobContext& job, OpenverseAudioClient& client,
                                   const TrackRetryWait& wait = sleep_track_retry);

}  // namespace zorvik::sound
