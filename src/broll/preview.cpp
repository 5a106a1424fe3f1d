/*
 * Turns a stock hit and a kind into the path of a local file, downloading it when no usable copy
 * is on disk. broll_preview picks the folder and hands over to fetch_broll_preview, which refuses
 * bad requests first and then takes the lock of the target path. The reuse check, the deletion,
 * the download and its retries run while that lock is held, so calls for the same path follow one
 * another within the process. media_head_matches judges an old copy and a fresh download alike.
 * The web view gets access last, once the file has passed.
 */
#include "broll/preview.hpp"

#include "broll/broll_texts.hpp"
#include "broll/stock_fetch.hpp"
#include "broll/stock_sources.hpp"
#include "core/ascii_text.hpp"
#include "core/asset_scope.hpp"
#include "core/core_errors.hpp"
#include "core/data_folder.hpp"
#include "core/http_redirect.hpp"
#include "core/jobs.hpp"
#include "core/keyed_lock.hpp"
#include "core/quiet_fs.hpp"
#include "core/read_file.hpp"
#include "files/beneath.hpp"
#include "files/project_files.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <thread>

namespace zorvik::broll {
namespace {

// Counts the first try as well, so a fetch waits at most twice.
constexpr int kPreviewAttempts = 3;
constexpr std::chrono::milliseconds kPreviewRetryStep{400};

// What a kind fetches: the hit's link, the file's name and the size cap.
struct PreviewTarget {
  std::string link;
  std::string file_name;
  std::uint64_t cap_bytes = 0;
};

// An unknown kind, or "video" for a hit without a clip link, is refused here. As an example of the
// naming, provider "pexels", id "Ab12" and a clip link ending in ".WEBM" give
// "pexels-ab12-preview.webm".
core::Result<PreviewTarget> preview_target(const BrollResult& hit, std::string_view kind) {
  const std::string stem = fmt::format("{}-{}", hit.provider, core::ascii_lower(hit.id));
  if (kind == "thumb") {
    return PreviewTarget{hit.thumb_url, stem + "-thumb.jpg", kThumbMaxBytes};
  }
  if (kind == "video") {
    if (hit.preview_url.empty()) {
      return std::unexpected(
          core::app_error_new("invalid_request", std::string(texts::kStillHasNoPreview)));
    }
    const std::string lower = core::ascii_lower(hit.preview_url);
    // The test looks at the end of the whole link, so a link with a query after ".webm" is named
    // .mp4. Reuse goes by the first bytes of the file, not by this extension.
    const bool webm = lower.size() > 4 && lower.ends_with(".webm");
    return PreviewTarget{hit.preview_url, stem + (webm ? "-preview.webm" : "-preview.mp4"),
                         kPreviewClipMaxBytes};
  }
  return std::unexpected(
      core::app_error_new("invalid_request", std::string(texts::kBadPreviewKind)));
}

// Sorts failures that may pass from those another attempt would only repeat: "HTTP 429" and "HTTP
// 503" are tried again, "HTTP 404" is not. The match is on the exact detail text, so it depends on
// how the download words its status.
bool worth_retrying(const core::AppError& error) {
  const std::string_view code = error.code;
  if (code == "network" || code == "timeout" || code == "bad_media" ||
      code == "download_incomplete") {
    return true;
  }
  if (code == "download_failed" && error.detail) {
    return *error.detail == "HTTP 429" || error.detail->starts_with("HTTP 5");
  }
  return false;
}

// One table for the whole process, built on first use; a table per call would lock nothing against
// other calls.
core::KeyedLocks& preview_locks() {
  static core::KeyedLocks locks;
  return locks;
}

}  // namespace

bool media_head_matches(const std::filesystem::path& file, std::string_view kind) {
  // Through core's reader: the file may be anything a project holds, and a named pipe of that
  // name must answer "no" at once rather than hold the download's lock for ever.
  constexpr std::size_t kHeadBytes = 12;
  const auto head = core::read_file_head(file, kHeadBytes);
  if (!head || head->size() < kHeadBytes) {
    return false;
  }
  // The head is known to hold 12 bytes by now, so no offset used below can run past its end and
  // make substr throw.
  const auto at = [&](std::size_t offset, std::string_view bytes) {
    return std::string_view(*head).substr(offset, bytes.size()) == bytes;
  };
  // The first four bytes of an ISO media file are the size of its first box, so the type name
  // starts at offset 4. Still formats built on the same container, such as AVIF, pass for "thumb"
  // this way.
  if (at(4, "ftyp")) {
    return true;
  }
  if (kind == "thumb") {
    // RIFF alone would also admit WAV and AVI files; the WEBP tag after the four size bytes tells
    // them apart.
    return at(0, "\xFF\xD8\xFF") || at(0, "\x89PNG") || (at(0, "RIFF") && at(8, "WEBP"));
  }
  // The four bytes that open an EBML document, the container format under Matroska and WebM.
  return at(0, "\x1A\x45\xDF\xA3");
}

void sleep_preview_wait(std::chrono::milliseconds wait) {
  std::this_thread::sleep_for(wait);
}

core::Result<std::filesystem::path> fetch_broll_preview(const std::filesystem::path& folder,
                                                        const BrollResult& hit,
                                                        std::string_view kind, bool refresh,
                                                        const PreviewWait& wait,
                                                        std::chrono::milliseconds deadline,
                                                        const core::CancelFlag& cancel) {
  // The kind, the provider, the link's host and the id are all checked before the lock is taken,
  // so a refused request neither waits nor deletes an existing file.
  auto target_of = preview_target(hit, kind);
  if (!target_of) {
    return std::unexpected(std::move(target_of.error()));
  }
  auto domains = broll_source_hosts(hit.provider);
  if (!domains) {
    return std::unexpected(std::move(domains.error()));
  }
  if (!core::http::https_host_allowed(target_of->link, *domains)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kPreviewLinkNotAllowed)));
  }
  // The file name comes from the hit: an id that could name another folder never gets here
  // from a checked hit, and is refused rather than trusted when it does.
  if (hit.id.empty() || hit.id.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
      hit.id == "..") {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kBadId)));
  }
  const std::filesystem::path target = folder / target_of->file_name;
  // Held until the function returns. A second caller for the same file waits here, then normally
  // finds the finished copy in the check below instead of downloading again.
  auto held = preview_locks().lock_path(target, cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  if (!refresh && core::is_file(target) && media_head_matches(target, kind)) {
    return target;
  }
  // Reached on a refresh or when the old copy is absent or does not look like the kind. Deleting
  // before the fetch means a failed refresh does not leave the old preview behind.
  core::remove_quietly(target);

  // The time starts once the lock is held, and all attempts share this one end point rather than
  // getting a fresh allowance each.
  const auto until = std::chrono::steady_clock::now() + deadline;
  const StockFetch fetch{.domains = *domains,
                         .refusal_message = texts::kPreviewLinkNotAllowed,
                         .cap_bytes = target_of->cap_bytes,
                         .cancel = cancel,
                         .deadline = until};
  for (int attempt = 1;; ++attempt) {
    auto fetched = fetch_stock_file(target_of->link, target, fetch);
    // A completed download can still be something else, such as an error page. It is deleted and
    // turned into bad_media, which worth_retrying accepts, so it uses up an attempt like a network
    // failure.
    if (fetched && !media_head_matches(target, kind)) {
      core::remove_quietly(target);
      fetched =
          std::unexpected(core::app_error_new("bad_media", std::string(texts::kPreviewNotMedia)));
    }
    if (fetched) {
      return target;
    }
    // A deadline already spent is no reason for another attempt.
    if (attempt == kPreviewAttempts || !worth_retrying(fetched.error()) ||
        std::chrono::steady_clock::now() >= until) {
      return std::unexpected(std::move(fetched.error()));
    }
    wait(kPreviewRetryStep * attempt);
    // The default wait is a plain sleep that does not watch the flag, so a cancel during it is
    // noticed here, before another request goes out.
    if (auto running = core::check_cancelled(cancel); !running) {
      return std::unexpected(std::move(running.error()));
    }
  }
}

core::Result<std::string> broll_preview(const BrollResult& hit, std::string_view kind, bool refresh,
                                        const std::optional<std::string>& project_dir,
                                        const core::CancelFlag& cancel) {
  if (auto checked = check_broll_source(hit); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  std::filesystem::path folder;
  if (project_dir && !core::is_blank(*project_dir)) {
    auto project = files::require_project_dir(*project_dir);
    if (!project) {
      return std::unexpected(std::move(project.error()));
    }
    // A request the fetch would refuse leaves no folder behind in the project.
    if (auto target = preview_target(hit, kind); !target) {
      return std::unexpected(std::move(target.error()));
    }
    // Reached (and made) without leaving the project before anything is written in it.
    auto inside = files::checked_folder_beneath(*project, "broll/preview", true,
                                                core::errors::kCreateDownloadFolder);
    if (!inside) {
      return std::unexpected(std::move(inside.error()));
    }
    folder = std::move(*inside);
  } else {
    // A missing or blank project folder means the shared cache, where previews of the same hit are
    // reused across projects.
    const auto cache = core::app_cache_folder();
    if (!cache) {
      return std::unexpected(core::error_with_detail(
          core::app_error_new("internal", std::string(texts::kNoCacheFolder)),
          "no cache folder: neither XDG_CACHE_HOME nor HOME is set"));
    }
    folder = *cache / "broll-preview";
  }
  auto fetched = fetch_broll_preview(folder, hit, kind, refresh, sleep_preview_wait,
                                     kPreviewFetchDeadline, cancel);
  if (!fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  core::asset_scope_allow_file(*fetched);
  return storage::path_text(*fetched);
}

}  // namespace zorvik::broll
