// Thumbnails and preview clips of stock hits fetched into a cache folder: one file per hit and
// kind, reused while its first bytes look like media of the kind, one fetch of a file at a time
// (a process-wide keyed lock per target), up to three attempts. The `broll_preview` command
// chooses the folder: the project's broll/preview, or broll-preview in the cache folder.
#pragma once

#include "broll/stock_records.hpp"
#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::broll {

inline constexpr std::uint64_t kThumbMaxBytes = 3'000'000;
inline constexpr std::uint64_t kPreviewClipMaxBytes = 30'000'000;

// True when the first 12 bytes of the file look like media of the kind: an ISO media "ftyp" box
// for any kind; JPEG, PNG or WebP for "thumb"; Matroska/WebM for any other kind. False for a
// file that cannot be opened or is shorter.
bool media_head_matches(const std::filesystem::path& file, std::string_view kind);

// How the fetch waits between attempts (400 ms, then 800 ms); tests pass their own.
using PreviewWait = std::function<void(std::chrono::milliseconds)>;
void sleep_preview_wait(std::chrono::milliseconds wait);

// A preview is looked at while the page waits: the fetch, its attempts included, ends by then.
inline constexpr std::chrono::milliseconds kPreviewFetchDeadline = std::chrono::seconds(120);

// The file of `kind` ("thumb" or "video") of the hit in `folder`, fetched unless a good copy is
// there and `refresh` is off. The folder is made when missing. A host that has not sent the
// whole file by `deadline` ends the fetch with `timeout`, and `cancel` ends it (its wait for the
// file's lock and between attempts included) with `cancelled`, either way leaving no file.
core::Result<std::filesystem::path> fetch_broll_preview(
    const std::filesystem::path& folder, const BrollResult& hit, std::string_view kind,
    bool refresh, const PreviewWait& wait = sleep_preview_wait,
    std::chrono::milliseconds deadline = kPreviewFetchDeadline,
    const core::CancelFlag& cancel = {});

// The command: the hit checked, the folder chosen (`project_dir` given and not blank: the
// project's broll/preview, reached without leaving the project; else the cache folder's
// broll-preview), the file fetched and opened to the web view. Answers its path. `cancel` is the
// job's the page named, which it stops with `media_cancel` when the preview is abandoned.
core::Result<std::string> broll_preview(const BrollResult& hit, std::string_view kind, bool refresh,
                                        const std::optional<std::string>& project_dir,
                                        const core::CancelFlag& cancel = {});

}  // namespace zorvik::broll
