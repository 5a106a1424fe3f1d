#include "media/proxy_files.hpp"

#include "core/json.hpp"
#include "core/write_atomic.hpp"
#include "storage/path_text.hpp"
#include "storage/read_file.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSaveProxyMetaContext = "บันทึกข้อมูลไฟล์ตัวอย่าง";

std::uint32_t short_side_target(ProxyTier tier) {
  return tier == ProxyTier::full ? 540 : 360;
}

std::uint32_t even_side(double value) {
  const double rounded = std::round(value);
  const double clamped =
      std::clamp(rounded, 0.0, static_cast<double>(std::numeric_limits<std::uint32_t>::max()));
  const auto side = static_cast<std::uint32_t>(clamped) / 2 * 2;
  return side == 0 ? 2 : side;
}

std::optional<std::uint64_t> as_u64(const nlohmann::json& value) {
  if (!value.is_number_unsigned()) {
    return std::nullopt;
  }
  return value.get<std::uint64_t>();
}

std::optional<std::uint32_t> as_u32(const nlohmann::json& value) {
  const auto number = as_u64(value);
  if (!number || *number > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*number);
}

std::optional<double> as_number(const nlohmann::json& value) {
  if (!value.is_number()) {
    return std::nullopt;
  }
  return value.get<double>();
}

// The values in key order, each present or not; a record needs all but the last two.
struct MetaValues {
  const nlohmann::json* items[10] = {};
};

std::optional<ProxyMeta> meta_from(const MetaValues& values) {
  for (int i = 0; i < 9; ++i) {
    if (i != 5 && values.items[i] == nullptr) {
      return std::nullopt;
    }
  }
  ProxyMeta meta;
  const auto profile = as_u32(*values.items[0]);
  if (!profile || !values.items[1]->is_string()) {
    return std::nullopt;
  }
  const auto width = as_u32(*values.items[2]);
  const auto height = as_u32(*values.items[3]);
  const auto fps = as_number(*values.items[4]);
  const auto elapsed = as_number(*values.items[6]);
  const auto size = as_u64(*values.items[7]);
  const auto created = as_u64(*values.items[8]);
  if (!width || !height || !fps || !elapsed || !size || !created) {
    return std::nullopt;
  }
  if (const auto* hw = values.items[5]; hw != nullptr && !hw->is_null()) {
    if (!hw->is_string()) {
      return std::nullopt;
    }
    meta.hwaccel = hw->get<std::string>();
  }
  if (const auto* used = values.items[9]; used != nullptr) {
    const auto number = as_u64(*used);
    if (!number) {
      return std::nullopt;
    }
    meta.used_at = *number;
  }
  meta.profile = *profile;
  meta.key = values.items[1]->get<std::string>();
  meta.width = *width;
  meta.height = *height;
  meta.fps = *fps;
  meta.elapsed_sec = *elapsed;
  meta.size = *size;
  meta.created_at = *created;
  return meta;
}

constexpr const char* kMetaKeys[10] = {"profile", "key",        "width", "height",    "fps",
                                       "hwaccel", "elapsedSec", "size",  "createdAt", "usedAt"};

}  // namespace

std::string_view proxy_tier_name(ProxyTier tier) {
  return tier == ProxyTier::quick ? "quick" : "full";
}

ProxyFileNames proxy_file_names(ProxyTier tier) {
  if (tier == ProxyTier::quick) {
    return {"proxy360.mp4", "proxy360.json", "proxy360.part.mp4"};
  }
  return {"proxy.mp4", "proxy.json", "proxy.part.mp4"};
}

std::pair<std::uint32_t, std::uint32_t> proxy_target_size(ProxyTier tier, std::uint32_t width,
                                                          std::uint32_t height) {
  const double w = width < 3 ? 2.0 : width;
  const double h = height < 3 ? 2.0 : height;
  const double small = std::min(w, h);
  const double target = short_side_target(tier);
  const double factor = small > target ? target / small : 1.0;
  return {even_side(w * factor), even_side(h * factor)};
}

double proxy_fps(ProxyTier tier, double source_fps) {
  const double cap = tier == ProxyTier::full ? 30.0 : 15.0;
  if (!std::isfinite(source_fps) || source_fps < 1.0) {
    return cap;
  }
  return std::min(source_fps, cap);
}

std::uint32_t proxy_gop(double fps) {
  const double frames = std::round(fps * 0.5);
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
  return std::nullopt;
}

std::string proxy_meta_text(const ProxyMeta& meta) {
  nlohmann::ordered_json value;
  value["profile"] = meta.profile;
  value["key"] = meta.key;
  value["width"] = meta.width;
  value["height"] = meta.height;
  value["fps"] = meta.fps;
  value["hwaccel"] = meta.hwaccel ? nlohmann::ordered_json(*meta.hwaccel) : nullptr;
  value["elapsedSec"] = meta.elapsed_sec;
  value["size"] = meta.size;
  value["createdAt"] = meta.created_at;
  value["usedAt"] = meta.used_at;
  return core::to_pretty(value);
}

std::optional<ProxyMeta> parse_proxy_meta(std::string_view text) {
  const auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::nullopt;
  }
  MetaValues values;
  if (parsed->is_object()) {
    for (int i = 0; i < 10; ++i) {
      if (const auto found = parsed->find(kMetaKeys[i]); found != parsed->end()) {
        values.items[i] = &*found;
      }
    }
    return meta_from(values);
  }
  if (parsed->is_array()) {
    if (parsed->size() < 9 || parsed->size() > 10) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < parsed->size(); ++i) {
      values.items[i] = &(*parsed)[i];
    }
    return meta_from(values);
  }
  return std::nullopt;
}

std::optional<ProxyMeta> read_proxy_meta(const fs::path& source_folder, ProxyTier tier) {
  const auto text = storage::read_whole_file(source_folder / proxy_file_names(tier).meta);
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

nlohmann::ordered_json to_json(const ProxyReply& reply) {
  nlohmann::ordered_json value;
  value["path"] = reply.path;
  value["tier"] = proxy_tier_name(reply.tier);
  value["cached"] = reply.cached;
  value["width"] = reply.width;
  value["height"] = reply.height;
  value["hwaccel"] = reply.hwaccel ? nlohmann::ordered_json(*reply.hwaccel) : nullptr;
  value["elapsedSec"] = reply.elapsed_sec;
  value["size"] = reply.size;
  return value;
}

}  // namespace zorvik::media
