// The request and reply of `animation_render`, with the checks made before anything is written:
// frame size, rate and length, the key that names the files, the stored source's size, and the
// lint of the page document, which refuses anything that names a place outside the page itself.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::animation {

inline constexpr std::size_t kMaxDocumentBytes = 6'291'456;
inline constexpr std::size_t kMaxSourceBytes = 204'800;

// Read from an object or from the list of its values in this order (7 or 8 of them).
struct RenderParams {
  std::string key;
  std::string document;
  std::string source;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  double duration_sec = 0;
  bool force = false;
  static const core::record::Table& fields();
};

struct RenderResult {
  std::string path;
  std::string rel_path;
  std::string html_rel_path;
  bool cached = false;
  std::uint32_t frames = 0;
  double duration_sec = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  std::uint64_t blocked = 0;
  std::uint64_t size = 0;
  std::uint64_t elapsed_ms = 0;
  static const core::record::Table& fields();
};

// Size, rate and duration (`invalid_request`).
core::Status check_render_params(const RenderParams& params);

// 4 to 64 bytes of ASCII letters, digits and "-".
bool valid_animation_key(std::string_view key);

// round(fps × duration), half away from zero, at least 1.
std::uint32_t frame_count(std::uint32_t fps, double duration_sec);

// The whole run's limit in seconds: min(45 + 0.6 × frames, 900).
double render_time_limit_secs(std::uint32_t frames);

// The problems of a page document, in the order they are looked for; none means it passes.
std::vector<std::string> lint_animation_document(std::string_view document);

// Every check of the request in order, as the command answers them.
core::Status check_render_request(const RenderParams& params);

}  // namespace zorvik::animation
