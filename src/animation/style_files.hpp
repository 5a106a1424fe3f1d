// A channel's animation styles shared as files, and the check that the animation render can run
// here. The back end only moves the style document's text between the page and a JSON file; the
// page judges the document. A style is written only where the user chose in a save dialog of
// this run, so the page cannot name any other file to overwrite.
#pragma once

#include "storage/text_result.hpp"
#include "web/browser.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::animation {

inline constexpr std::size_t kMaxStyleBytes = 2'097'152;

// None, or "ไฟล์สไตล์ต้องเป็น .json" unless the file name ends in ".json" (any case).
storage::TextStatus animation_style_check_ext(std::string_view path);

// Writes `text` over the file (through a temporary file beside it) when a save dialog returned
// that path during this run.
storage::TextStatus animation_style_export(std::string_view path, std::string_view text);

// The file's whole text.
storage::TextResult<std::string> animation_style_import(std::string_view path);

struct AnimationStatus {
  std::optional<web::BrowserInfo> browser;
  bool ffmpeg = false;
  static const core::record::Table& fields();
};
AnimationStatus animation_status();

}  // namespace zorvik::animation
