/*
 * Moves style text between the page and a JSON file, and reports which outside programs the
 * animation render can find. Export and import both trim the path first and then use that one
 * trimmed string for the extension check and the file access, so what was checked is what gets
 * opened. Each stops at its first failure and returns the message text as the error.
 */
#include "animation/style_files.hpp"

#include "animation/animation_texts.hpp"
#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "core/write_target.hpp"
#include "media/tool_location.hpp"

#include <sys/stat.h>

#include <filesystem>

namespace zorvik::animation {
storage::TextStatus animation_style_check_ext(std::string_view path) {
  const std::string name = std::filesystem::path(path).filename().string();
  const auto dot = name.rfind('.');
  // A name that only starts with a dot (".json") has no extension.
  if (dot == std::string::npos || dot == 0) {
    return std::unexpected(std::string(texts::kStyleNotJson));
  }
  // Only the part after the last dot counts: "walk.JSON" gives "JSON" and passes, "walk.json.txt"
  // gives "txt" and is refused, and "walk." gives an empty extension, also refused.
  const std::string_view ext = std::string_view(name).substr(dot + 1);
  if (!core::is_valid_utf8(ext) || !core::ascii_equal_nocase(ext, "json")) {
    return std::unexpected(std::string(texts::kStyleNotJson));
  }
  return {};
}

storage::TextStatus animation_style_export(std::string_view path, std::string_view text) {
  const std::string trimmed = core::trim_unicode(path);
  if (auto ext = animation_style_check_ext(trimmed); !ext) {
    return ext;
  }
  // Counts bytes, not characters, and a text of exactly 2,097,152 bytes still passes. Import has
  // the same limit, so an exported file is never too large to read back.
  if (text.size() > kMaxStyleBytes) {
    return std::unexpected(std::string(texts::kStyleTooLarge));
  }
  if (!core::write_target_allowed(trimmed)) {
    return std::unexpected(std::string(texts::kOnlySaveDialogPick));
  }
  if (auto written = core::write_file_replace(trimmed, text); !written) {
    return std::unexpected(std::string(texts::kSaveFailed) + written.error().os_text());
  }
  return {};
}

storage::TextResult<std::string> animation_style_import(std::string_view path) {
  const std::string trimmed = core::trim_unicode(path);
  TRY(animation_style_check_ext(trimmed));
  struct stat info {};
  // stat follows links, as the read below does, so the size belongs to the file that is read.
  if (::stat(trimmed.c_str(), &info) != 0) {
    return std::unexpected(std::string(texts::kFileMissing));
  }
  if (static_cast<std::uint64_t>(info.st_size) > kMaxStyleBytes) {
    return std::unexpected(std::string(texts::kStyleFileTooLarge));
  }
  // The limit is given again because the file can grow between the stat and this read.
  auto text = core::read_file(trimmed, kMaxStyleBytes, core::LastLink::follow);
  if (!text || !core::is_valid_utf8(*text)) {
    return std::unexpected(std::string(texts::kReadFailed));
  }
  return std::move(*text);
}

const core::record::Table& AnimationStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&AnimationStatus::browser>("browser"),
      record::written<&AnimationStatus::ffmpeg>("ffmpeg"),
  };
  static constexpr record::Table kTable{"AnimationStatus", kFields};
  return kTable;
}

// Looks both programs up anew on each call. For ffmpeg only its presence is kept, not its path.
AnimationStatus animation_status() {
  return AnimationStatus{web::find_browser(), media::ffmpeg_path().has_value()};
}

}  // namespace zorvik::animation
