// The asset scope over loopback HTTP, for audio and video: WebKitGTK's media player reads only
// HTTP(S) and blob URLs, not custom schemes. Bound to 127.0.0.1 on a free port; every path
// starts with a random token that only the main page is given, so other local programs cannot
// read through it. The same resolution, scope and reading of byte ranges as the asset scheme
// apply: one range is served (206), so media can seek; several are answered with the whole file.
#pragma once

#include "core/asset_scope_set.hpp"

#include <expected>
#include <memory>
#include <string>

namespace zorvik::shell {

class MediaServer {
 public:
  static std::expected<std::unique_ptr<MediaServer>, std::string> start(
      std::shared_ptr<const core::AssetScopeSet> scope);
  ~MediaServer();
  MediaServer(const MediaServer&) = delete;
  MediaServer& operator=(const MediaServer&) = delete;

  // "http://127.0.0.1:<port>": what the page's policy allows for images and media.
  const std::string& origin() const { return origin_; }
  // origin + "/<token>/": a file's URL is this followed by its percent-encoded path.
  std::string base_url() const { return origin_ + "/" + token_ + "/"; }

 private:
  struct Impl;
  MediaServer() = default;
  std::unique_ptr<Impl> impl_;
  std::string origin_;
  std::string token_;
};

// The media type served for a local file, by its extension.
std::string_view local_media_type(std::string_view path);

}  // namespace zorvik::shell
