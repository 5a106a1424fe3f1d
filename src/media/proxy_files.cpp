/*
 * Fixes the names, picture size, frame rate and keyframe spacing of a proxy from its tier, and
 * moves its metadata record to and from JSON. The sizing functions are pure arithmetic that bring
 * odd input such as zero sides or a NaN rate into a usable range. Metadata goes out through
 * proxy_meta_text into an atomic write and comes back through a size-limited read and
 * parse_proxy_meta, where a failure at either step gives nothing instead of an error. The field
 * tables drive both directions, and proxy_reply_from turns a record into the answer for the app.
 */
#include "media/proxy_files.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/write_atomic.hpp"
#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveProxyMetaContext = "บันทึกข้อมูลไฟล์ตัวอย่าง";
// The record is ten numbers and texts.
constexpr std::uint64_t kMaxProxyMetaBytes = 64 * 1024;

std::uint32_t short_side_target(ProxyTier tier) {
  return tier == ProxyTier::full ? 540 : 360;
}

// Rounding comes before the cut to an even number, so a product a hair under 640 stays 640 instead
// of dropping to 638; 640.5 becomes 641, then 640. The clamp keeps the cast within 32 bits, and 0
// becomes 2 because 4:2:0 video needs even, non-empty sides.
std::uint32_t even_side(double value) {
  const double rounded = std::round(value);
  const double clamped =
      std::clamp(rounded, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  const auto side = static_cast<std::uint32_t>(clamped) / 2 * 2;
  return side == 0 ? 2 : side;
}

// The order follows ProxyTier, whose values start at 1: proxy_tier_name subtracts 1, so quick
// reads index 0 and full index 1. A new tier needs its word at the matching place, or at() throws.
constexpr std::array<std::string_view, 2> kProxyTierWords = {"quick", "full"};

}  // namespace

std::string_view proxy_tier_name(ProxyTier tier) {
  return kProxyTierWords.at(static_cast<std::size_t>(tier) - 1);
}

core::record::Words record_words(ProxyTier) {
  return {kProxyTierWords, 1};
}

const core::record::Table& ProxyMeta::fields() {
  namespace record = core::record;
  // The array form is read by position, so moving a row or adding one in the middle changes what
  // stored arrays mean.
  static constexpr record::Field kFields[] = {
      record::required<&ProxyMeta::profile>("profile"),
      record::required<&ProxyMeta::key>("key"),
      record::required<&ProxyMeta::width>("width"),
      record::required<&ProxyMeta::height>("height"),
      record::required<&ProxyMeta::fps>("fps"),
      record::optional<&ProxyMeta::hwaccel>("hwaccel"),
      record::required<&ProxyMeta::elapsed_sec>("elapsedSec"),
      record::required<&ProxyMeta::size>("size"),
      record::required<&ProxyMeta::created_at>("createdAt"),
      record::defaulted<&ProxyMeta::used_at>("usedAt"),
  };
  static constexpr record::Table kTable{"ProxyMeta", kFields, record::Form::object_or_list};
  return kTable;
}

const core::record::Table& ProxyReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProxyReply::path>("path"),
      record::written<&ProxyReply::tier>("tier"),
      record::written<&ProxyReply::cached>("cached"),
      record::written<&ProxyReply::width>("width"),
      record::written<&ProxyReply::height>("height"),
      record::written<&ProxyReply::hwaccel>("hwaccel"),
      record::written<&ProxyReply::elapsed_sec>("elapsedSec"),
      record::written<&ProxyReply::size>("size"),
  };
  static constexpr record::Table kTable{"ProxyReply", kFields};
  return kTable;
}

ProxyFileNames proxy_file_names(ProxyTier tier) {
  if (tier == ProxyTier::quick) {
    return {"proxy360.mp4", "proxy360.json"};
  }
  return {"proxy.mp4", "proxy.json"};
}

std::pair<std::uint32_t, std::uint32_t> proxy_target_size(ProxyTier tier, std::uint32_t width,
                                                          std::uint32_t height) {
  // Display 1920×1080 in the quick tier has a short side of 1080, so both sides are multiplied by
  // 360/1080, giving 640×360. A 320×240 source keeps its size, as its factor stays 1.
  const double w = width < 3 ? 2.0 : width;
  const double h = height < 3 ? 2.0 : height;
  const double small = std::min(w, h);
  const double target = short_side_target(tier);
  const double factor = small > target ? target / small : 1.0;
  return {even_side(w * factor), even_side(h * factor)};
}

double proxy_fps(ProxyTier tier, double source_fps) {
  const double cap = tier == ProxyTier::full ? 30.0 : 15.0;
  // The finite test catches NaN and infinity, which would otherwise reach the "fps=" filter text.
  // Results lie between 1 and the cap: 24 stays 24 in the full tier and becomes 15 in the quick
  // one.
  if (!std::isfinite(source_fps) || source_fps < 1.0) {
    return cap;
  }
  return std::min(source_fps, cap);
}

std::uint32_t proxy_gop(double fps) {
  const double frames = std::round(fps * 0.5);
  // Written as a negation so that NaN also ends here. At 15 fps, 7.5 rounds to 8 frames; the upper
  // bound of 1e9 below keeps the cast in range.
  if (!(frames >= 1.0)) {
    return 1;
  }
  return static_cast<std::uint32_t>(std::min(frames, 1e9));
}

std::optional<std::string_view> hw_download_format(const std::optional<std::string>& pix_fmt) {
  if (!pix_fmt) {
    return std::nullopt;
  }
  if (*pix_fmt == "nv12" || *pix_fmt == "yuv420p" || *pix_fmt == "yuvj420p") {
    return "nv12";
  }
  if (*pix_fmt == "p010le" || *pix_fmt == "yuv420p10le" || *pix_fmt == "yuv420p10be") {
    return "p010le";
  }
  // With no format named, make_proxy does not keep frames on the card.
  return std::nullopt;
}

std::string proxy_meta_text(const ProxyMeta& meta) {
  return core::to_pretty(core::record::write(meta));
}

// Only the shape is checked here: profile and key are not compared with current values, so a
// parsed record is not yet proof that its proxy can be reused.
std::optional<ProxyMeta> parse_proxy_meta(std::string_view text) {
  const auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::nullopt;
  }
  auto meta = core::record::read<ProxyMeta>(*parsed);
  if (!meta) {
    return std::nullopt;
  }
  return std::move(*meta);
}

std::optional<ProxyMeta> read_proxy_meta(const fs::path& source_folder, ProxyTier tier) {
  const auto text =
      core::read_file(source_folder / proxy_file_names(tier).meta, kMaxProxyMetaBytes);
  if (!text) {
    return std::nullopt;
  }
  return parse_proxy_meta(*text);
}

core::Status write_proxy_meta(const fs::path& source_folder, ProxyTier tier,
                              const ProxyMeta& meta) {
  return core::write_atomic(source_folder / proxy_file_names(tier).meta, proxy_meta_text(meta),
                            kSaveProxyMetaContext);
}

// Describes the video from the record alone and does not look at the disk, so the caller must know
// that the video is there.
ProxyReply proxy_reply_from(const fs::path& source_folder, ProxyTier tier, const ProxyMeta& meta,
                            bool cached) {
  return ProxyReply{storage::path_text(source_folder / proxy_file_names(tier).video),
                    tier,
                    cached,
                    meta.width,
                    meta.height,
                    meta.hwaccel,
                    meta.elapsed_sec,
                    meta.size};
}

}  // namespace zorvik::media
