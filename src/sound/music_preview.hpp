// Playing audio in the page: `music_preview` keeps one local copy of a search hit's audio file in
// the preview cache (downloaded once, then reused) and opens it to the page; `music_allow` opens
// an existing local audio file to it, only a regular file of the six audio types the page's music
// picker offers, named by its real path (a link is resolved once and its target is what opens).
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "sound/music_tracks.hpp"
#include "sound/openverse_audio.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace zorvik::sound {

// A preview is listened to while the page waits: the whole download, its retries included, ends
// by this deadline.
inline constexpr std::chrono::milliseconds kPreviewDeadline = std::chrono::seconds(120);

struct PreviewRun {
  // The call's job: a set flag ends the wait for the track's lock and the download at once.
  core::CancelFlag cancel{};
  std::chrono::milliseconds deadline = kPreviewDeadline;
  TrackRetryWait wait = sleep_track_retry;
};

// The preview copy's path.
core::Result<std::string> music_preview(const MusicResult& result, const PreviewRun& run = {});

// `path` unchanged once its file is open to the page. `not_found` for a missing file or a folder,
// `invalid_request` "รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac" for any other file.
core::Result<std::string> music_allow(std::string_view path);

}  // namespace zorvik::sound
