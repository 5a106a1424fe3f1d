/*
 * Finds or makes the proxy for one source. request_proxy works out the target sizes and a key from
 * the imported file's present state, looks for a stored proxy that matches both, and encodes only
 * when none is found before the queue or after it. proxy_if_current does the matching without
 * changing anything, while find_fresh_proxy puts the full tier first and also updates use times
 * and drops a replaced quick proxy.
 */
#include "media/proxy_request.hpp"

#include "core/clock.hpp"
#include "core/sha256.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "media/analysis_source.hpp"
#include "media/image_checks.hpp"
#include "media/media_errors.hpp"
#include "media/proxy_queue.hpp"
#include "media/proxy_store.hpp"
#include "media/source_upgrade.hpp"
#include "media/still.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

// One hour: a proxy asked for again and again has its metadata rewritten at most about once in
// that time.
constexpr std::uint64_t kTouchIntervalMs = 3'600'000;

bool is_video_file(const fs::path& path) {
  std::error_code error;
  // symlink_status does not follow links, so a link under the video's name does not count as a
  // stored proxy.
  return fs::symlink_status(path, error).type() == fs::file_type::regular && !error;
}

}  // namespace

std::string proxy_source_key(std::string_view original_path, std::uint64_t length,
                             std::uint64_t modified_ms) {
  core::Sha256 digest;
  // The line breaks keep neighbouring fields apart: length 12 with time 3 and length 1 with time
  // 23 would otherwise give the same text.
  digest.update(
      fmt::format("proxy-v{}\n{}\n{}\n{}", kProxyProfile, original_path, length, modified_ms));
  return digest.hex().substr(0, 32);
}

bool is_heavy_source(const MediaInfo& info) {
  // Sorting the sides makes the limits independent of orientation: 1080x1920 gives 1920 and 1080,
  // and neither exceeds its limit.
  const auto big = std::max(info.coded_width, info.coded_height);
  const auto small = std::min(info.coded_width, info.coded_height);
  const bool image = is_image_path(info.path);
  if (big > 1920) {
    return !image;
  }
  if (image) {
    return false;
  }
  const auto& codec = info.video_codec;
  if (codec && (*codec == "av1" || *codec == "vp9" || *codec == "prores" || *codec == "hevc" ||
                *codec == "h265")) {
    return true;
  }
  // The short side catches squarish videos such as 1440x1440, whose long side passes the first
  // test. At 1920x1080, 30 frames a second is not heavy but 60 is.
  return small > 1080 || info.fps > 31;
}

std::optional<ProxyReply> proxy_if_current(const fs::path& source_folder, ProxyTier tier,
                                           const std::optional<std::string>& key, ProxySize size) {
  const auto meta = read_proxy_meta(source_folder, tier);
  if (!meta || meta->profile != kProxyProfile || (key && meta->key != *key) ||
      meta->width != size.first || meta->height != size.second) {
    return std::nullopt;
  }
  // The metadata can outlive its video, so the file itself is looked for before the proxy is
  // answered.
  if (!is_video_file(source_folder / proxy_file_names(tier).video)) {
    return std::nullopt;
  }
  return proxy_reply_from(source_folder, tier, *meta, true);
}

std::optional<ProxyReply> find_fresh_proxy(const fs::path& source_folder, const std::string& key,
                                           ProxySize full_size, ProxySize quick_size,
                                           bool full_required) {
  // A full proxy serves requests for either tier, so the quick one beside it only takes up space.
  if (auto full = proxy_if_current(source_folder, ProxyTier::full, key, full_size)) {
    remove_proxy(source_folder, ProxyTier::quick);
    touch_proxy_used(source_folder, ProxyTier::full);
    return full;
  }
  if (!full_required) {
    if (auto quick = proxy_if_current(source_folder, ProxyTier::quick, key, quick_size)) {
      touch_proxy_used(source_folder, ProxyTier::quick);
      return quick;
    }
  }
  return std::nullopt;
}

void touch_proxy_used(const fs::path& source_folder, ProxyTier tier) {
  auto meta = read_proxy_meta(source_folder, tier);
  if (!meta) {
    return;
  }
  const auto now = core::unix_millis_now();
  // A proxy that was never used counts from its creation.
  const auto last = std::max(meta->created_at, meta->used_at);
  // If the clock was set back, the last use can lie ahead of now; the age is then 0 and the record
  // stays as it is.
  if ((now > last ? now - last : 0) > kTouchIntervalMs) {
    // The write's result is dropped because a lost use time only makes the proxy look older to the
    // eviction order.
    meta->used_at = now;
    (void)write_proxy_meta(source_folder, tier, *meta);
  }
}

core::Result<ProxyReply> request_proxy(const ProxyRequest& request, const core::JobContext& job,
                                       ProxyQueue& queue) {
  auto folder = TRY(analysis_source_folder(request.project, request.hash));
  auto upgraded = TRY(upgrade_source_manifest(folder, job.cancel));
  if (!upgraded) {
    return std::unexpected(not_imported_error());
  }
  const Manifest& manifest = upgraded->manifest;
  const MediaInfo& info = manifest.info;
  if (!info.has_video) {
    return std::unexpected(core::app_error_new("no_video", "ไฟล์นี้ไม่มีภาพ ไม่ต้องทำไฟล์ตัวอย่าง"));
  }
  const fs::path input = source_input_path(folder, manifest);
  const ProxySize full_size = proxy_target_size(ProxyTier::full, info.width, info.height);
  const ProxySize quick_size = proxy_target_size(ProxyTier::quick, info.width, info.height);

  // Without the imported file no key can be made: a stored proxy of the right size still plays.
  std::error_code error;
  const auto status = fs::symlink_status(manifest.original_path, error);
  if (error || status.type() != fs::file_type::regular) {
    // Both tiers are tried whichever was asked for, the full one first, since this branch does not
    // encode. The use time is left alone here.
    if (auto full = proxy_if_current(folder, ProxyTier::full, std::nullopt, full_size)) {
      return std::move(*full);
    }
    if (auto quick = proxy_if_current(folder, ProxyTier::quick, std::nullopt, quick_size)) {
      return std::move(*quick);
    }
    return std::unexpected(files::file_missing_error(manifest.original_path));
  }
  const auto length = fs::file_size(manifest.original_path, error);
  // The same error variable serves both calls, so each outcome is read before the next call
  // overwrites it. A value that cannot be read enters the key as 0.
  const auto length_value = error ? 0 : length;
  const auto modified = fs::last_write_time(manifest.original_path, error);
  const auto modified_ms = error ? 0 : core::unix_millis(modified);
  const std::string key = proxy_source_key(manifest.original_path, length_value, modified_ms);

  if (auto fresh =
          find_fresh_proxy(folder, key, full_size, quick_size, request.asked == ProxyTier::full)) {
    return std::move(*fresh);
  }
  // Quick is made only when it was asked for and the source is heavy: a 1280x720 h264 video at 30
  // frames a second gets a full proxy even for a quick request. The search after the queue follows
  // this choice, so such a request then accepts only a full one.
  const ProxyTier make = request.asked == ProxyTier::full || !is_heavy_source(info)
                             ? ProxyTier::full
                             : ProxyTier::quick;
  job.progress.report("proxy", 0, "รอคิวทำไฟล์ตัวอย่าง");
  // The source's turn first, then a permit: a request behind another for the same source holds
  // no permit while it waits, and takes that request's proxy once it is made.
  auto turn = queue.enter_source(folder, job.cancel);
  if (!turn) {
    return std::unexpected(core::cancelled_error());
  }
  // Declared after the turn, the permit is given back before it on every way out. Both are held
  // through the encode and the cleanup below, so the next request for this folder finds the
  // finished state.
  auto permit = queue.acquire(job.cancel);
  if (!permit) {
    return std::unexpected(core::cancelled_error());
  }
  // A request that waited behind another one for this source takes its result.
  if (auto fresh = find_fresh_proxy(folder, key, full_size, quick_size, make == ProxyTier::full)) {
    return std::move(*fresh);
  }
  auto made = TRY(make_proxy(ProxyJob{.source_folder = folder,
                                      .input = input,
                                      .key = key,
                                      .info = info,
                                      .tier = make,
                                      .background = !request.foreground,
                                      .progress = &job.progress,
                                      .cancel = job.cancel,
                                      .limits = request.limits}));
  // Reached only when the encode succeeded, so a failed one leaves the quick proxy in place.
  // Removing the quick tier first keeps its size out of the eviction's total, and passing the
  // folder as current protects the new proxy from being evicted.
  if (make == ProxyTier::full) {
    remove_proxy(folder, ProxyTier::quick);
    if (!request.projects_root.empty()) {
      evict_proxies(request.projects_root, folder);
    }
  }
  return made;
}

}  // namespace zorvik::media
