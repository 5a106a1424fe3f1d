// One Openverse track on disk: the file `openverse-<id>.<type>` in a folder of the caller's
// (the music library's or the preview cache's), found again by its first bytes, written by one
// task at a time (a process-wide lock per track and folder), and downloaded from the audio hosts
// with its checks: status, content type, the 120 MB cap, the announced length, the file's type
// by its first bytes (which names its extension), up to three attempts, cancellation and
// progress. Redirects are followed only to the audio hosts.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "core/keyed_lock.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::sound {

inline constexpr int kTrackDownloadAttempts = 3;
inline constexpr std::chrono::milliseconds kTrackRetryStep{500};

// "openverse-" and the identifier with A-Z lowered; `invalid_request` "รหัสเพลงไม่ถูกต้อง" for an
// identifier that is not a UUID.
core::Result<std::string> openverse_file_stem(std::string_view id);

// The first of `<stem>.mp3`, `.ogg`, `.wav`, `.flac`, `.m4a` in `folder` whose first 12 bytes
// are audio of any of those types; none otherwise.
std::optional<std::filesystem::path> find_cached_track(const std::filesystem::path& folder,
                                                       std::string_view stem);

// The lock of the track `<folder>/<stem>`, held until the guard goes; waiting watches `cancel`.
core::Result<core::KeyedLockGuard> lock_track(const std::filesystem::path& base,
                                              const core::CancelFlag& cancel);

// How a download waits before another attempt (500 ms, then 1000 ms); tests pass their own.
using TrackRetryWait = std::function<void(std::chrono::milliseconds)>;
void sleep_track_retry(std::chrono::milliseconds wait);

// Downloads the audio file at `url` into `folder` as `<stem>.<type>` through `<stem>.part`;
// answers the track file's path. Progress (phase "download", 5 to 95) goes to `progress` when
// one is given. A `deadline` above zero bounds the whole download, every attempt and redirect
// included: a host that sends a byte now and then ends it with `timeout` once it passes.
core::Result<std::filesystem::path> download_track(
    std::string_view url, const std::filesystem::path& folder, std::string_view stem,
    const core::CancelFlag& cancel, const core::JobProgress* progress,
    const TrackRetryWait& wait = sleep_track_retry,
    std::chrono::milliseconds deadline = std::chrono::milliseconds(0));

}  // namespace zorvik::sound
