// The playback proxy of a source: the small H.264/AAC copy the preview plays instead of a heavy
// source file. This header holds what the proxy files are (two tiers, their names in the source
// folder, their size and frame rate) and the metadata record written beside each video, which
// decides whether a proxy may be reused.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::media {

// The proxy format version; a record with another value is never reused.
inline constexpr std::uint32_t kProxyProfile = 2;

enum class ProxyTier {
  quick = 1,  // 360-pixel short side, at most 15 fps: made first for heavy sources
  full,       // 540-pixel short side, at most 30 fps
};

// "quick" or "full".
std::string_view proxy_tier_name(ProxyTier tier);
core::record::Words record_words(ProxyTier);

// The tier's file names: the finished video and its metadata. While it is encoded the video is
// a temporary output beside it ("proxy.<pid>-<n>.part.mp4"), which the start-up sweep removes
// when a killed run left it.
struct ProxyFileNames {
  std::string_view video;
  std::string_view meta;
};
ProxyFileNames proxy_file_names(ProxyTier tier);

// (W, H) of the tier's proxy for a display size: the short side brought down to 540 or 360
// (never enlarged), rounded half away from zero, each made even and at least 2.
std::pair<std::uint32_t, std::uint32_t> proxy_target_size(ProxyTier tier, std::uint32_t width,
                                                          std::uint32_t height);

// The tier's frame rate: the source's capped at 30 or 15, the cap when the source's is not
// finite or below 1.
double proxy_fps(ProxyTier tier, double source_fps);

// Half a second of frames, rounded half away from zero, at least 1.
std::uint32_t proxy_gop(double fps);

// The CPU format frames copied back from the graphics card come in: "nv12" for 8-bit 4:2:0,
// "p010le" for 10-bit 4:2:0, none for everything else.
std::optional<std::string_view> hw_download_format(const std::optional<std::string>& pix_fmt);

struct ProxyMeta {
  std::uint32_t profile = kProxyProfile;
  std::string key;  // the source's freshness key when it was encoded
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  std::optional<std::string> hwaccel;  // the hardware decoder of the attempt that succeeded
  double elapsed_sec = 0;
  std::uint64_t size = 0;
  std::uint64_t created_at = 0;  // milliseconds since 1970
  std::uint64_t used_at = 0;     // milliseconds since 1970; moved forward on reuse

  bool operator==(const ProxyMeta&) const = default;
  // Written with every key; read from an object (every key required but `hwaccel`, absent null,
  // and `usedAt`, absent 0; unknown keys ignored) or from an array of the values in key order.
  static const core::record::Table& fields();
};

// Pretty JSON (two-space indent), keys profile, key, width, height, fps, hwaccel, elapsedSec,
// size, createdAt, usedAt.
std::string proxy_meta_text(const ProxyMeta& meta);

// The record from a text: an object (every key required but `hwaccel`, absent null, and
// `usedAt`, absent 0; unknown keys ignored) or an array of the values in key order (`usedAt`
// optional at its end). Nothing for anything else.
std::optional<ProxyMeta> parse_proxy_meta(std::string_view text);

// The tier's metadata file in `source_folder`, or nothing when it is missing or unreadable.
std::optional<ProxyMeta> read_proxy_meta(const std::filesystem::path& source_folder,
                                         ProxyTier tier);

// Stored through the whole-file writer; `io` "บันทึกข้อมูลไฟล์ตัวอย่าง" when that fails.
core::Status write_proxy_meta(const std::filesystem::path& source_folder, ProxyTier tier,
                              const ProxyMeta& meta);

// The answer about one proxy.
struct ProxyReply {
  std::string path;  // the proxy video
  ProxyTier tier = ProxyTier::full;
  bool cached = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::optional<std::string> hwaccel;
  double elapsed_sec = 0;
  std::uint64_t size = 0;

  bool operator==(const ProxyReply&) const = default;
  // {path, tier, cached, width, height, hwaccel, elapsedSec, size}.
  static const core::record::Table& fields();
};

// The reply about the tier's video in `source_folder` as its metadata describes it.
ProxyReply proxy_reply_from(const std::filesystem::path& source_folder, ProxyTier tier,
                            const ProxyMeta& meta, bool cached);

}  // namespace zorvik::media
