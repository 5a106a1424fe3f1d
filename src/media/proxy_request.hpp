// Answering a request for a source's playback proxy: a stored proxy that is still fresh for the
// imported file as it is now is answered at once; otherwise one is made behind the proxy queue,
// after which the quick tier a full proxy replaces is removed and the space is kept under the
// cap.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "media/media_info.hpp"
#include "media/proxy_files.hpp"
#include "media/proxy_make.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::media {

class ProxyQueue;

// The first 16 bytes of SHA-256 over "proxy-v2\n<path>\n<length>\n<modified ms>", as hex: any
// change of the imported file's path, size or time makes its proxies stale.
std::string proxy_source_key(std::string_view original_path, std::uint64_t length,
                             std::uint64_t modified_ms);

// Costly to decode for playback: a video (not a still) larger than 1920 on its long side, or
// AV1/VP9/ProRes/HEVC, a short side above 1080 or more than 31 frames a second.
bool is_heavy_source(const MediaInfo& info);

using ProxySize = std::pair<std::uint32_t, std::uint32_t>;

// The tier's stored proxy when its metadata is of this format, of `key` (any key when none) and
// of size `size`, and its video exists; `cached` true.
std::optional<ProxyReply> proxy_if_current(const std::filesystem::path& source_folder,
                                           ProxyTier tier, const std::optional<std::string>& key,
                                           ProxySize size);

// A fresh full proxy (the quick one then removed), else, unless full is required, a fresh quick
// one; the one found is marked used.
std::optional<ProxyReply> find_fresh_proxy(const std::filesystem::path& source_folder,
                                           const std::string& key, ProxySize full_size,
                                           ProxySize quick_size, bool full_required);

// Moves the record's `usedAt` to now when its last use is more than an hour old. Never fails.
void touch_proxy_used(const std::filesystem::path& source_folder, ProxyTier tier);

struct ProxyRequest {
  std::filesystem::path project;  // canonical, checked to lie in the projects root
  // The projects root, whose proxies are kept under the cap after a full proxy is made; empty
  // for none. Not the project's parent: a project may be a link to a folder elsewhere.
  std::filesystem::path projects_root;
  std::string hash;
  ProxyTier asked = ProxyTier::full;
  bool foreground = false;
  // Test hooks: the run limits of the encode.
  std::optional<ProxyLimits> limits;
};

// The command's body after the job is registered, reporting to and watching `job`. Failures:
// `invalid_request` (the id), `not_imported`, `no_video`, `not_found` (file gone and no stored
// proxy), `cancelled` and whatever `make_proxy` or the record upgrade fails with.
core::Result<ProxyReply> request_proxy(const ProxyRequest& request, const core::JobContext& job,
                                       ProxyQueue& queue);

}  // namespace zorvik::media
